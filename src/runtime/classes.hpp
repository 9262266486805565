// Classes made the way a `class` statement makes them: a namespace filled in
// definition order, then `type(name, bases, namespace)`. The result is an
// ordinary heap class: instances take attributes and callers may subclass it.
#pragma once

#include <string>

#include "runtime/function.hpp"

namespace py {

class ClassBuilder {
  public:
    // `doc` is exactly the docstring, or nullptr for none.
    ClassBuilder(PyObject* function_type, PyObject* module, const char* name, const char* doc);

    ClassBuilder& method(const FunctionSpec& spec);
    ClassBuilder& classmethod(const FunctionSpec& spec);
    // A read-only property whose getter is `spec`.
    ClassBuilder& property(const FunctionSpec& spec);
    ClassBuilder& value(const char* name, Ref value);
    // A class-level annotation, `expression` evaluated in the module namespace.
    ClassBuilder& annotation(const char* name, const char* expression);

    // Creates the class; `bases` is a tuple (empty for plain object).
    Ref build(Ref bases);

  private:
    Ref function(const FunctionSpec& spec);

    PyObject* function_type_;
    PyObject* module_;
    std::string name_;
    Ref namespace_;
    Ref annotations_;
};

// Binds `spec` as a module-level function.
void define_function(PyObject* function_type, PyObject* module, const FunctionSpec& spec);

}  // namespace py
