// What the function type (function.cpp) and the nested function type
// (nested.cpp) share: the function's object layout, the way into a `Call`,
// the recursion guard and the entry where C++ exceptions stop.
#pragma once

#include <cstddef>

#include "runtime/boundary.hpp"
#include "runtime/function.hpp"
#include "runtime/stack.hpp"

namespace py {

constexpr size_t max_params = 16;

// The layout of a function's parameters, by kind.
struct ParamLayout {
    size_t positional = 0;  // positional-or-keyword parameters, all first
    int varargs = -1;       // index of *args, or -1
    int varkw = -1;         // index of **kwargs, or -1
    bool keyword_only = false;
    // Only positional-or-keyword parameters: most calls bind without owning
    // a reference (see run_plain).
    bool plain() const { return varargs < 0 && varkw < 0 && !keyword_only; }
};

// The object layout. Fields are plain pointers managed by the GC slots
// (function.cpp), as the interpreter's own objects are.
struct FunctionObject {
    PyObject_HEAD
    vectorcallfunc vectorcall;
    const FunctionSpec* spec;
    PyObject* module;       // defining module, for its state
    PyObject* globals;      // its namespace (__globals__), held as a def holds it
    PyObject* builtins;     // builtins dict at definition, as a def captures it
    PyObject* name;         // __name__, never null (empty once cleared)
    PyObject* qualname;     // __qualname__, likewise
    PyObject* module_name;  // __module__
    PyObject* doc;          // __doc__
    PyObject* annotations;  // __annotations__ (dict)
    PyObject* defaults;     // __defaults__ (tuple or null for None)
    PyObject* kwdefaults;   // __kwdefaults__ (dict or null for None)
    PyObject* dict;         // __dict__
    PyObject* weakrefs;
    PyObject* signature;    // an assigned __signature__, or null: built at each request
    PyObject* captures;     // tuple of closed-over values, or null
    // Fixed by the declaration, worked out once when the function is made.
    ParamLayout layout;
    PyObject* param_names[max_params];  // interned: immortal
    bool globals_watched;               // lookups in `globals` may be remembered (see namespaces.hpp)
};

inline FunctionObject* as_function(PyObject* self) { return reinterpret_cast<FunctionObject*>(self); }

// Lets the call entries make a Call without making its fields public.
struct CallAccess {
    // Runs `function` on `values`, its bound arguments.
    static Ref run(PyObject* function, PyObject* const* values) {
        FunctionObject* fn = as_function(function);
        const Ref captures = Ref::borrow(fn->captures);
        PyObject* const* captured = captures ? &PyTuple_GET_ITEM(captures.get(), 0) : nullptr;
        Call call(function, &fn->globals, values, captured);
        return fn->spec->impl(call);
    }
    // Runs `impl` as a function nested in `function`, on values it captured.
    static Ref run_nested(PyObject* function, Impl impl, PyObject* const* captured) {
        Call call(function, &as_function(function)->globals, nullptr, captured);
        return impl(call);
    }
    static PyObject* function(const Call& call) { return call.function_; }
    static PyObject* const* globals(const Call& call) { return call.globals_; }
};

[[noreturn]] inline void raise_cleared(const FunctionSpec& spec) {
    PyErr_Format(PyExc_RuntimeError, "%s() was cleared by the garbage collector", spec.name);
    throw Error{};
}

// The interpreter's recursion limit, entered and left as its own calls do,
// and the C stack that is left: a recursion through C functions raises
// RecursionError instead of overflowing the C stack.
class RecursionGuard {
  public:
    RecursionGuard() {
        if (!stack_has_room())
            raise(PyExc_RecursionError, "maximum recursion depth exceeded while calling a Python object");
        if (Py_EnterRecursiveCall(" while calling a Python object")) throw Error{};
    }
    ~RecursionGuard() {
        if (holds_objects()) Py_LeaveRecursiveCall();
    }
    RecursionGuard(const RecursionGuard&) = delete;
    RecursionGuard& operator=(const RecursionGuard&) = delete;
};

// C++ exceptions stop here: the interpreter sees a null return with an error
// set. `qualname` names the function in the error of a C++ failure.
template <class Body>
PyObject* entry(PyObject* const& qualname, Body&& body) {
    try {
        return body().release();
    } catch (const Error&) {
        return nullptr;
    } catch (...) {
        set_error_of_cpp_exception(qualname);
        return nullptr;
    }
}

// As the interpreter shows a function, by its qualified name.
inline PyObject* function_repr(PyObject* self, PyObject* qualname) {
    return PyUnicode_FromFormat("<function %U at %p>", qualname, self);
}

}  // namespace py
