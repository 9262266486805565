// The runtime's words for feature code: owned and borrowed references to Python
// objects and the few operations that make C++ read like the Python it stands for.
//
// Error model: every operation that can fail checks the C API result and, on
// failure, throws `py::Error` with the Python error still set. The exception
// never leaves C++: the function type's vectorcall (function.cpp) and the module
// exec slot catch it and return the null/-1 the interpreter expects, with the
// error boundary.hpp sets for any other C++ exception.
//
// Layers, lowest first: handles.hpp (references, errors, values, containers;
// no caches), names.hpp (interned names, attribute reads through the
// namespaces' cache), call.hpp (argument lists, calls, methods), ints.hpp
// (arithmetic). exit.hpp holds the interpreter-exit protocol they follow.
#pragma once

#include "runtime/call.hpp"
#include "runtime/handles.hpp"
#include "runtime/ints.hpp"
#include "runtime/names.hpp"
