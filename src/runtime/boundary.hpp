// Where C++ meets the interpreter: C++ exceptions never cross into it. Every
// entry point from the interpreter (a function's call, the module's start-up)
// catches what its body throws and returns the failure value the interpreter
// expects (null, -1), with the Python error this one translator sets.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "runtime/handles.hpp"

namespace py {

// Sets the Python error for the C++ exception being handled; call it only
// from a catch block. A `py::Error` already has its Python error; running
// out of memory is MemoryError; anything else is a SystemError naming
// `qualname()` (a function) or else `what` ("brelvo start-up"). A thread that
// the interpreter ends at exit goes on unwinding (see exit.hpp).
void set_error_of_cpp_exception(PyObject* qualname, const char* what = nullptr);

}  // namespace py
