// What the plain C functions for ctypes share (a file per DLL in this
// folder): simdesk.install() makes ctypes' DLLs a ctypes.PyDLL of this very
// library, so they run with the GIL held, and each takes the desktop lock
// (lock.hpp) for its length. Nothing may unwind into ctypes: each catches
// everything and answers as the Windows call does on failure.
#pragma once

#include <cstdint>

#include "lock.hpp"
#include "runtime/py.hpp"

#define SIMDESK_EXPORT extern "C" __attribute__((visibility("default")))

namespace simdesk::exports {

// The GIL comes first (lock.hpp). A call through ctypes.PyDLL holds it
// already; one through a prototype of ctypes' own (CFUNCTYPE) has let it go.
class Gil {
  public:
    Gil() : state_(PyGILState_Ensure()) {}
    ~Gil() { PyGILState_Release(state_); }
    Gil(const Gil&) = delete;
    Gil& operator=(const Gil&) = delete;
    bool was_held() const { return state_ == PyGILState_LOCKED; }

  private:
    PyGILState_STATE state_;
};

// What an export does with an exception its body let out (C++ may not
// unwind into ctypes): the caller gets it as a Python error, as ctypes on
// Windows raises an exception a call met, when it checks for one on return
// (a call through ctypes.PyDLL, made with the GIL held); else it is reported
// on stderr, after the function's name, and cleared.
void exception_escaped(bool raising, const char* function) noexcept;

// Runs an export's body with the GIL and the desktop lock; a failure answers
// 0 (null), as Windows does.
template <class Fn>
auto guarded(Fn&& fn, const char* function = "a call through ctypes") noexcept -> decltype(fn()) {
    // Whether the caller held the GIL: PyGILState_Check answers 1 for every
    // thread once the process has had a subinterpreter.
    const Gil gil;
    const bool raising = gil.was_held();
    try {
        const simdesk::Entered entered;
        return fn();
    } catch (...) {
        exception_escaped(raising, function);
        return {};
    }
}

// Window and GDI handles are pointer-sized, as in the Windows headers: a
// caller that leaves ctypes' default int result in place loses their upper
// half, as it would on 64-bit Windows.
inline long long handle_value(const void* p) { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(p)); }
inline void* handle_pointer(long long h) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)); }

}  // namespace simdesk::exports
