// kernel32's functions for ctypes (see export.hpp): the last error, global
// memory and the process, each the core's (api.hpp).
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "../boundary.hpp"
#include "api.hpp"
#include "errors.hpp"
#include "export.hpp"

namespace {

namespace api = simdesk::api;
using simdesk::Handle;
using simdesk::exports::guarded;

// Global memory handles are the core's Handle type, not the long long of windows and GDI objects,
// hence a pair of casts of their own.
Handle handle_of(const void* p) { return reinterpret_cast<Handle>(p); }
void* as_pointer(Handle h) { return reinterpret_cast<void*>(h); }

}  // namespace

// Runs in guarded's catch block: the desktop lock is already released by unwinding, while the GIL,
// taken outside the try, is still held for the Python calls below.
void simdesk::exports::exception_escaped(bool raising, const char* function) noexcept {
    set_python_error();
    // The error stays set, and ctypes.PyDLL raises it once the call has returned.
    if (raising) return;
    // Takes the error off the thread and owns it, so that PyObject_Str runs with none set.
    PyObject* raised = PyErr_GetRaisedException();
    PyObject* text = PyObject_Str(raised);
    const char* utf8 = text == nullptr ? nullptr : PyUnicode_AsUTF8(text);
    // str() of an exception can fail too; its type's name then stands in. utf8 points into text,
    // so text is released only after the print.
    std::fprintf(stderr, "simdesk: %s: %s\n", function, utf8 == nullptr ? Py_TYPE(raised)->tp_name : utf8);
    Py_XDECREF(text);
    Py_DECREF(raised);
    // Drops an error that PyObject_Str or PyUnicode_AsUTF8 may have left.
    PyErr_Clear();
}

// kernel32's own pair. Plain thread-local data: no GIL needed.
SIMDESK_EXPORT unsigned GetLastError() noexcept { return simdesk::last_error(); }
SIMDESK_EXPORT void SetLastError(unsigned code) noexcept { simdesk::set_last_error(code); }

SIMDESK_EXPORT void* GlobalAlloc(unsigned flags, std::size_t bytes) {
    return guarded([=] { return as_pointer(api::GlobalAlloc(flags, bytes)); });
}

SIMDESK_EXPORT void* GlobalLock(void* handle) {
    return guarded([handle] { return api::GlobalLock(handle_of(handle)); });
}

SIMDESK_EXPORT int GlobalUnlock(void* handle) {
    return guarded([handle] { return api::GlobalUnlock(handle_of(handle)); });
}

SIMDESK_EXPORT void* GlobalFree(void* handle) {
    return guarded([handle] { return as_pointer(api::GlobalFree(handle_of(handle))); });
}

SIMDESK_EXPORT std::size_t GlobalSize(void* handle) {
    return guarded([handle] { return api::GlobalSize(handle_of(handle)); });
}

SIMDESK_EXPORT std::uint32_t GetCurrentThreadId() {
    return guarded([] { return api::GetCurrentThreadId(); });
}

SIMDESK_EXPORT std::uint32_t GetCurrentProcessId() {
    return guarded([] { return api::GetCurrentProcessId(); });
}

// The program's own module (NULL) only: a named one is not modelled (ERROR_MOD_NOT_FOUND).
SIMDESK_EXPORT void* GetModuleHandleW(const wchar_t* name) {
    return guarded([=] {
        return reinterpret_cast<void*>(api::GetModuleHandleW(name == nullptr ? nullptr : u""));
    });
}
