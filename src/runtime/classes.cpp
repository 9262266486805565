#include "runtime/classes.hpp"

namespace py {

ClassBuilder::ClassBuilder(PyObject* function_type, PyObject* module, const char* name, const char* doc)
    : function_type_(function_type), module_(module), name_(name), namespace_(dict()) {
    set_item(namespace_, "__module__", Ref::steal(PyModule_GetNameObject(module)));
    set_item(namespace_, "__qualname__", string(name));
    if (doc) set_item(namespace_, "__doc__", string(doc));
}

Ref ClassBuilder::function(const FunctionSpec& spec) {
    std::string qualname = name_ + "." + spec.name;
    return make_function(function_type_, module_, spec, qualname.c_str());
}

ClassBuilder& ClassBuilder::method(const FunctionSpec& spec) { return value(spec.name, function(spec)); }

ClassBuilder& ClassBuilder::classmethod(const FunctionSpec& spec) {
    return value(spec.name, Ref::steal(PyClassMethod_New(function(spec))));
}

ClassBuilder& ClassBuilder::property(const FunctionSpec& spec) {
    Ref property_type = Ref::borrow(reinterpret_cast<PyObject*>(&PyProperty_Type));
    return value(spec.name, property_type({function(spec)}));
}

ClassBuilder& ClassBuilder::value(const char* name, Ref value) {
    set_item(namespace_, name, value);
    return *this;
}

ClassBuilder& ClassBuilder::annotation(const char* name, const char* expression) {
    if (!annotations_) {
        annotations_ = dict();
        set_item(namespace_, "__annotations__", annotations_);
    }
    set_item(annotations_, name, evaluate(module_, expression));
    return *this;
}

Ref ClassBuilder::build(Ref bases) {
    Ref type = Ref::borrow(reinterpret_cast<PyObject*>(&PyType_Type));
    return type({string(name_), std::move(bases), std::move(namespace_)});
}

void define_function(PyObject* function_type, PyObject* module, const FunctionSpec& spec) {
    check(PyModule_AddObjectRef(module, spec.name, make_function(function_type, module, spec)));
}

}  // namespace py
