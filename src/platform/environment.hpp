// Environment variables, read through the module's `os` at each use as
// Python code reads them: whatever a caller does to os.environ, to its class
// or to os.getenv takes effect at the next read.
//
// A variable that is not set is the common case, and the standard library's
// mapping answers it by raising and catching a KeyError in Python code, which
// costs more than the rest of a click. While everything that read would
// involve is as it was at start-up, a read finds the encoded name missing
// from the mapping's data dict itself, and answers None as the mapping would:
// os.environ's class (its version tag), its own `get` and key encoding, the
// code, defaults and closures of os.getenv, the class's get and __getitem__
// and the encoding (py::snapshot), and the names these read in os and the
// builtins (checked again whenever a namespace changes). Anything else, a
// set variable included, is read the ordinary way.
#pragma once

#include "runtime/function.hpp"

namespace brelvo::environment {

// Notes, at start-up, what an ordinary read involves.
void capture(PyObject* module);

// os.environ.get(name)
py::Ref get(py::Call& call, py::Name name);

// os.getenv(name): None when unset.
py::Ref getenv(py::Call& call, py::Name name);

}  // namespace brelvo::environment
