// What decides what a Python function does, besides the names it reads: its
// code, its defaults, its keyword defaults and what its closure's cells hold
// (functions among them, with their own parts). Each may change in place
// while the function stays the same object (`f.__code__ = ...`,
// `f.__defaults__ = ...`), so a shortcut that skips calling a function it
// knows stands on a snapshot of these parts, compared at every use: a few
// loads, where a call would run the function's code.
#pragma once

#include "runtime/py.hpp"

namespace py::snapshot {

// The parts of each Python function in `functions`, and of the functions
// their cells hold, as they are now.
Ref take(std::initializer_list<PyObject*> functions);

// Whether every function of `parts` (from `take`) still has those parts.
bool holds(PyObject* parts);

// The names each function of `parts` reads (its code's names), with what its
// module's namespace and its builtins give each now; null when a namespace
// cannot be watched. Each namespace is watched (see namespaces.hpp): while
// `namespaces::version` stands, none of them changed.
Ref take_names(PyObject* parts);

// Whether each name of `names` (from `take_names`) still finds the same in
// its namespace and its builtins.
bool names_hold(PyObject* names);

}  // namespace py::snapshot
