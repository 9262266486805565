// Nested functions made at every call of their parent, as `def _(): ...`
// is: work items and callbacks (make_nested in function.hpp).
#include <structmember.h>

#include <cstddef>

#include "runtime/function_object.hpp"

namespace py {

namespace {

// Its captured values follow the fixed fields, as a tuple's items follow its
// header: one allocation per nested function.
struct NestedObject {
    // The size in this header is the number of captures. Traversing, clearing and calling all loop
    // up to it, so it must match the slots make_nested fills.
    PyObject_VAR_HEAD
    vectorcallfunc vectorcall;
    const FunctionSpec* spec;
    PyObject* function;  // the parent, for its module and namespace; null once cleared
    PyObject* qualname;  // interned: immortal
};
// Sizes the stack arrays in call_nested, whose loop does no check of its own; make_nested refuses
// a larger count, and its message spells the number out.
constexpr Py_ssize_t max_captures = 8;

NestedObject* as_nested(PyObject* self) { return reinterpret_cast<NestedObject*>(self); }
// The slots begin right after the struct, so nested_spec must keep sizeof(NestedObject) as the
// basic size and one pointer as the item size: 3 captures add three pointers.
PyObject** captures_of(PyObject* self) {
    return reinterpret_cast<PyObject**>(reinterpret_cast<char*>(self) + sizeof(NestedObject));
}

// What a def without parameters says when given arguments; keywords first, as
// the interpreter binds them first.
void take_no_arguments(PyObject* qualname, Py_ssize_t nargs, PyObject* kwnames) {
    if (kwnames && PyTuple_GET_SIZE(kwnames) > 0) {
        PyErr_Format(PyExc_TypeError, "%U() got an unexpected keyword argument '%S'", qualname,
                     PyTuple_GET_ITEM(kwnames, 0));
        throw Error{};
    }
    if (nargs > 0) {
        PyErr_Format(PyExc_TypeError, "%U() takes 0 positional arguments but %zd %s given", qualname, nargs,
                     nargs == 1 ? "was" : "were");
        throw Error{};
    }
}

PyObject* call_nested(PyObject* self, PyObject* const*, size_t nargsf, PyObject* kwnames) {
    NestedObject* nested = as_nested(self);
    const Ref held_self = Ref::borrow(self);  // as call_function holds its function
    return entry(nested->qualname, [&] {
        take_no_arguments(nested->qualname, PyVectorcall_NARGS(nargsf), kwnames);
        // Held while the call runs: the collector may clear the object meanwhile.
        const Ref function = Ref::borrow(nested->function);
        // nested_clear drops the parent before the captures, so a null parent also stops a call
        // that would read emptied slots. A parent that was itself cleared is recognised by its
        // null globals.
        if (!function || as_function(function)->globals == nullptr) raise_cleared(*nested->spec);
        Py_ssize_t count = Py_SIZE(self);
        // `held` keeps each value alive until the call returns, even if the slots are cleared
        // during it; `captured` passes the same pointers on without owning them.
        Ref held[max_captures];
        PyObject* captured[max_captures];
        for (Py_ssize_t i = 0; i < count; ++i) captured[i] = (held[i] = Ref::borrow(captures_of(self)[i])).get();
        RecursionGuard guard;
        return CallAccess::run_nested(function, nested->spec->impl, captured);
    });
}

// The type is visited because each instance owns a reference to it, given back in nested_dealloc;
// `qualname` is not owned and is left out.
int nested_traverse(PyObject* self, visitproc visit, void* arg) {
    Py_VISIT(Py_TYPE(self));
    Py_VISIT(as_nested(self)->function);
    for (Py_ssize_t i = 0; i < Py_SIZE(self); ++i) Py_VISIT(captures_of(self)[i]);
    return 0;
}

// Py_CLEAR nulls a slot before dropping its reference, so code run by that drop sees null and a
// second pass does nothing. `qualname` stays, as repr still reads it.
int nested_clear(PyObject* self) {
    Py_CLEAR(as_nested(self)->function);
    for (Py_ssize_t i = 0; i < Py_SIZE(self); ++i) Py_CLEAR(captures_of(self)[i]);
    return 0;
}

void nested_dealloc(PyObject* self) {
    // Read first, since the object's memory is gone after tp_free; the type's own reference is
    // dropped last, once nothing here needs the type.
    PyTypeObject* type = Py_TYPE(self);
    PyObject_GC_UnTrack(self);
    nested_clear(self);
    type->tp_free(self);
    Py_DECREF(type);
}

PyObject* nested_repr(PyObject* self) { return function_repr(self, as_nested(self)->qualname); }

PyObject* nested_name(PyObject* self, void*) {
    // The interpreter calls this getter from C, so an Error has to end here as null, with the
    // Python error still set.
    try {
        return Py_NewRef(name(as_nested(self)->spec->name));
    } catch (const Error&) {
        return nullptr;
    }
}
PyObject* nested_qualname(PyObject* self, void*) { return Py_NewRef(as_nested(self)->qualname); }
PyObject* nested_module(PyObject* self, void*) {
    PyObject* function = as_nested(self)->function;
    PyObject* module_name = function ? as_function(function)->module_name : nullptr;
    return Py_NewRef(module_name ? module_name : Py_None);
}

PyGetSetDef nested_getset[] = {
    {"__name__", nested_name, nullptr, nullptr, nullptr},
    {"__qualname__", nested_qualname, nullptr, nullptr, nullptr},
    {"__module__", nested_module, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// Tells the type where each object keeps its vectorcall pointer; both the vectorcall flag and
// PyVectorcall_Call in tp_call depend on this offset.
PyMemberDef nested_members[] = {
    {"__vectorcalloffset__", T_PYSSIZET, offsetof(NestedObject, vectorcall), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyType_Slot nested_slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(nested_dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(nested_traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(nested_clear)},
    {Py_tp_call, reinterpret_cast<void*>(PyVectorcall_Call)},
    {Py_tp_repr, reinterpret_cast<void*>(nested_repr)},
    {Py_tp_getset, nested_getset},
    {Py_tp_members, nested_members},
    {0, nullptr},
};

// Python code cannot instantiate the type, since only make_nested fills in the spec, parent and
// captures that a call reads.
PyType_Spec nested_spec = {
    "brelvo.nested_function",
    sizeof(NestedObject),
    sizeof(PyObject*),
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL | Py_TPFLAGS_IMMUTABLETYPE |
        Py_TPFLAGS_DISALLOW_INSTANTIATION,
    nested_slots,
};

}  // namespace

Ref make_nested_type(PyObject* module) { return Ref::steal(PyType_FromModuleAndSpec(module, &nested_spec, nullptr)); }

Ref make_nested(PyObject* nested_type, const Call& parent, const FunctionSpec& spec, Name qualname, Args captures) {
    auto count = static_cast<Py_ssize_t>(captures.size());
    if (count > max_captures) raise(PyExc_SystemError, "a nested function captures at most 8 values");
    PyObject* interned = qualname.get();
    // Every field is set before the collector may see the object.
    auto* nested = PyObject_GC_NewVar(NestedObject, reinterpret_cast<PyTypeObject*>(nested_type), count);
    Ref object = Ref::steal(reinterpret_cast<PyObject*>(nested));
    nested->vectorcall = call_nested;
    nested->spec = &spec;
    nested->function = Py_NewRef(CallAccess::function(parent));
    nested->qualname = interned;
    PyObject** slot = captures_of(object);
    // Each slot takes over one owned reference, which nested_clear later drops.
    for (const Arg& item : captures) *slot++ = item.take().release();
    PyObject_GC_Track(object);
    return object;
}

}  // namespace py
