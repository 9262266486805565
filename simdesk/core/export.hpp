// What the plain C functions for ctypes share (exports.cpp and the files
// named after their DLL): simdesk.install() makes ctypes' DLLs a
// ctypes.PyDLL of this very library, so they run with the GIL held, the
// desktop's one lock. Nothing may unwind into ctypes: each catches everything
// and answers as the Windows call does on failure.
#pragma once

#include <cstdint>

#include "errors.hpp"
#include "runtime/py.hpp"

#define SIMDESK_EXPORT extern "C" __attribute__((visibility("default")))

namespace simdesk::exports {

// The GIL is the desktop's lock. A call through ctypes.PyDLL holds it
// already; one through a prototype of ctypes' own (CFUNCTYPE) has let it go.
class Gil {
  public:
    Gil() : state_(PyGILState_Ensure()) {}
    ~Gil() { PyGILState_Release(state_); }
    Gil(const Gil&) = delete;
    Gil& operator=(const Gil&) = delete;

  private:
    PyGILState_STATE state_;
};

// Runs an export's body with the GIL; a failure answers 0 (null), as Windows
// does. What is not modelled answers 0 with NotImplementedError set, which
// ctypes raises after a call through a PyDLL.
template <class Fn>
auto guarded(Fn&& fn) noexcept -> decltype(fn()) {
    Gil gil;
    try {
        return fn();
    } catch (const NotModelled& e) {
        PyErr_SetString(PyExc_NotImplementedError, e.what());
        return {};
    } catch (...) {
        return {};
    }
}

// Window and GDI handles are pointer-sized, as in the Windows headers: a
// caller that leaves ctypes' default int result in place loses their upper
// half, as it would on 64-bit Windows.
inline long long handle_value(const void* p) { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(p)); }
inline void* handle_pointer(long long h) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)); }

}  // namespace simdesk::exports
