// The interpreter-exit protocol.
//
// At exit the interpreter ends its daemon threads: a thread that waits for
// the interpreter lock while the interpreter finalises is ended by unwinding
// its stack (glibc) without the lock, so its C++ frames run their destructors
// while another thread is tearing the interpreter down. Such a thread must not
// touch objects: its references are left to the dying process. So
//   - `Ref`'s destructor releases its object only while `holds_objects()`;
//   - the function type's recursion guard leaves the recursion count only then;
//   - `try_finally` and `with_cleanups` (finally.hpp) run their cleanups only
//     for errors, never for that unwinding;
//   - asking the interpreter costs a call, so it is asked only once an
//     interpreter has begun to exit: `watch_exit` registers an exit function
//     (atexit), which runs before the daemon threads are ended, and sets
//     `exit_begun`.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <atomic>

#include "runtime/inlining.hpp"

namespace py {

inline std::atomic<bool> exit_begun{false};
inline bool holds_objects_at_exit() { return !_Py_IsFinalizing() || PyGILState_Check(); }
inline bool holds_objects() { return !exit_begun.load(std::memory_order_relaxed) || holds_objects_at_exit(); }

// A release once exit has begun: only by a thread that still holds objects.
PY_RARE inline void release_at_exit(PyObject* p) {
    if (holds_objects_at_exit()) Py_DECREF(p);
}

// Sets `exit_begun` from the interpreter's exit functions; called once per
// module instance, at start-up.
void watch_exit();

}  // namespace py
