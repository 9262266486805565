// The function type: C++ behaviour behind an object that introspects like a
// Python `def`.
//
// A function is declared as static data, a `FunctionSpec`: its name, docstring,
// parameter list (names, kinds, and the Python expressions of their defaults and
// annotations) and the C++ `Impl` that runs it. `make_function` evaluates the
// expressions in the module's namespace, as a `def` statement would, and builds
// the object. At call time, the vectorcall entry binds the arguments to the
// parameters exactly as CPython binds a Python function's (same TypeError
// messages), then runs the Impl with a `Call` that gives access to the bound
// values and to the module's globals.
#pragma once

#include <initializer_list>

#include "runtime/py.hpp"

namespace py {

enum class Kind { PositionalOrKeyword, VarPositional, KeywordOnly, VarKeyword };

struct Param {
    const char* name;
    const char* annotation = nullptr;  // Python expression, or none
    const char* default_value = nullptr;  // Python expression, or none
    Kind kind = Kind::PositionalOrKeyword;
};

class Call;
using Impl = Ref (*)(Call&);

struct FunctionSpec {
    const char* name;
    const char* doc;  // exactly the docstring, or nullptr for none
    std::initializer_list<Param> params;
    Impl impl;
    const char* returns = nullptr;  // return annotation expression, or none
};

// What an Impl sees of its call.
class Call {
  public:
    // The value bound to parameter `index`, in declaration order (the tuple
    // for *args, the dict for **kwargs).
    Borrowed operator[](size_t index) const { return Borrowed(values_[index]); }
    // A module-level name, looked up at each use: the module's namespace, then
    // the builtins; NameError when neither has it.
    PY_INLINE Ref global(Name name) const {
        PyObject* key = name.get();
        if (PyObject* globals = *globals_)
            if (PyObject* value = namespaces::find(globals, key)) return Ref::borrow(value);
        return find_global(key);
    }
    // The defining module, for its state: read the state at once, through
    // `state_value`. RuntimeError when the collector has cleared the function.
    PyObject* module() const;
    // A value captured when a nested function was made (see make_closure and
    // make_nested); the call holds the captured values until it returns.
    Borrowed captured(size_t index) const { return Borrowed(captured_[index]); }

  private:
    friend struct CallAccess;
    Call(PyObject* function, PyObject* const* globals, PyObject* const* values, PyObject* const* captured)
        : function_(function), globals_(globals), values_(values), captured_(captured) {}
    Ref find_global(PyObject* key) const;

    PyObject* function_;
    PyObject* const* globals_;   // the function's namespace, read at each use: the collector may clear it
    PyObject* const* values_;    // owned by the caller, or by the entry that bound them
    PyObject* const* captured_;  // held by the entry
};

// A value a module keeps in its state (`state.os`), owned for one use: Python
// code run during the use cannot free it. The collector's clear of the module
// empties the state; the use then raises RuntimeError instead.
Ref state_value(PyObject* value);

// Evaluates a declared default or annotation in the module namespace, as a def does.
Ref evaluate(PyObject* module, const char* expression);

// Creates the function type for `module`; store it in the module state.
Ref make_function_type(PyObject* module);

// Whether `callable` is a function made from `spec`, not cleared, and of
// the namespace `caller` runs in. A caller about to call it may run the
// behaviour in place instead, without entering the function a second time,
// on the values the call would bind: its own defaults (`defaults_of`) where
// arguments are left out.
bool is_function_of(PyObject* callable, const FunctionSpec& spec, const Call& caller);

// The __defaults__ of a function of the module, held; empty for None.
Ref defaults_of(PyObject* function);

// Builds a function of `module` from its declaration. `qualname` defaults to
// the spec's name (methods get "Class.name" from the class builder).
Ref make_function(PyObject* function_type, PyObject* module, const FunctionSpec& spec,
                  const char* qualname = nullptr);

// A nested function: `captures` are the values it closes over, read back
// through Call::captured.
Ref make_closure(PyObject* function_type, PyObject* module, const FunctionSpec& spec,
                 const char* qualname, Ref captures);

// Creates the type of nested functions made by make_nested; store it in the
// module state.
Ref make_nested_type(PyObject* module);

// A nested function without parameters, made at every call of its parent, as
// `def _(): ...` is: a work item to post, a callback. A small object that
// reports the nested function's __name__ and __qualname__ and, called with no
// arguments, runs `spec` with its parent's module-level names and the
// `captures`. Lighter than make_closure's function, which looks like a def
// in every other respect too; making one interns and looks up nothing.
Ref make_nested(PyObject* nested_type, const Call& parent, const FunctionSpec& spec, Name qualname, Args captures);

}  // namespace py
