// user32, kernel32 and C run-time functions for ctypes: simdesk.install()
// makes ctypes.windll.user32 (and kernel32) a ctypes.PyDLL of this very
// library, so they run with the GIL held, the desktop's one lock. Without argtypes ctypes passes plain
// ints as C int, hence the signatures. Nothing may unwind into ctypes: each
// catches everything and answers as the Windows call does on failure.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "desktop.hpp"
#include "runtime/py.hpp"
#include "toolkit.hpp"
#include "win32.hpp"

#define SIMDESK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A window the desktop does not know belongs to a real toolkit (the overlay's
// own window under X). Its frame is the window the toolkit wraps it in once
// mapped (toolkit.hpp), and the frame's extended style is kept here so that
// what a program sets can be read back. Toolkit window ids are reused, so a
// frame starts afresh when asked for, as a new window is first.
std::map<int, int>& foreign_exstyles() {
    static std::map<int, int> exstyles;
    return exstyles;
}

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

// Runs an export's body with the GIL; a failure answers 0 (null), as Windows does.
template <class Fn>
auto guarded(Fn&& fn) noexcept -> decltype(fn()) {
    Gil gil;
    try {
        return fn();
    } catch (...) {
        return {};
    }
}

}  // namespace

SIMDESK_EXPORT int SetProcessDPIAware() {
    return guarded([] {
        simdesk::desktop().set_dpi_aware();
        return 1;
    });
}

SIMDESK_EXPORT int GetSystemMetrics(int index) {
    return guarded([index] { return static_cast<int>(simdesk::desktop().metric(index)); });
}

SIMDESK_EXPORT int PostMessageW(int hwnd, unsigned msg, int wparam, int lparam) {
    return guarded([=] { return simdesk::desktop().post(hwnd, {msg, wparam, lparam}) ? 1 : 0; });
}

// Simulated windows are all top-level.
SIMDESK_EXPORT int GetParent(int hwnd) {
    return guarded([=] {
        if (hwnd == 0 || simdesk::desktop().find(hwnd) != nullptr) return 0;
        const int frame = simdesk::toolkit_frame(hwnd);
        if (frame != 0) foreign_exstyles()[frame] = 0;
        return frame;
    });
}

SIMDESK_EXPORT int GetWindowLongW(int hwnd, int index) {
    return guarded([=] {
        const simdesk::Window* w = simdesk::desktop().find(hwnd);
        if (w != nullptr) return static_cast<int>(simdesk::desktop().window_long(*w, index));
        auto foreign = foreign_exstyles().find(hwnd);
        return foreign != foreign_exstyles().end() && index == simdesk::win32::GWL_EXSTYLE ? foreign->second : 0;
    });
}

SIMDESK_EXPORT int SetWindowLongW(int hwnd, int index, int value) {
    return guarded([=] {
        simdesk::Window* w = simdesk::desktop().find(hwnd);
        if (w != nullptr) return static_cast<int>(simdesk::desktop().set_window_long(*w, index, value));
        auto foreign = foreign_exstyles().find(hwnd);
        if (foreign == foreign_exstyles().end() || index != simdesk::win32::GWL_EXSTYLE) return 0;
        return std::exchange(foreign->second, value);
    });
}

SIMDESK_EXPORT int IsWindow(int hwnd) {
    return guarded([hwnd] { return simdesk::desktop().find(hwnd) != nullptr ? 1 : 0; });
}

// --- clipboard and global memory ---------------------------------------------
// Handles and pointers are pointer-sized, as in the Windows headers: a caller
// that leaves ctypes' default int result in place loses their upper half, as
// it would on 64-bit Windows.

namespace {

using simdesk::Handle;

Handle handle_of(const void* p) { return reinterpret_cast<Handle>(p); }
void* as_pointer(Handle h) { return reinterpret_cast<void*>(h); }
simdesk::Desktop& d() { return simdesk::desktop(); }

}  // namespace

SIMDESK_EXPORT int OpenClipboard(void* owner) {
    return guarded([owner] { return d().clipboard().open(d().task(), static_cast<long long>(handle_of(owner))) ? 1 : 0; });
}

SIMDESK_EXPORT int CloseClipboard() {
    return guarded([] { return d().clipboard().close(d().task()) ? 1 : 0; });
}

SIMDESK_EXPORT int EmptyClipboard() {
    return guarded([] { return d().clipboard().empty(d().task(), d().memory()) ? 1 : 0; });
}

SIMDESK_EXPORT void* SetClipboardData(unsigned format, void* data) {
    return guarded([=] { return as_pointer(d().clipboard().set(d().task(), format, handle_of(data), d().memory())); });
}

SIMDESK_EXPORT void* GetClipboardData(unsigned format) {
    return guarded([format] { return as_pointer(d().clipboard().get(d().task(), format)); });
}

SIMDESK_EXPORT int IsClipboardFormatAvailable(unsigned format) {
    return guarded([format] { return d().clipboard().available(format) ? 1 : 0; });
}

SIMDESK_EXPORT void* GlobalAlloc(unsigned flags, std::size_t bytes) {
    return guarded([=] { return as_pointer(d().memory().alloc(flags, bytes)); });
}

SIMDESK_EXPORT void* GlobalLock(void* handle) {
    return guarded([handle] { return d().memory().lock(handle_of(handle)); });
}

SIMDESK_EXPORT int GlobalUnlock(void* handle) {
    return guarded([handle] { return d().memory().unlock(handle_of(handle)) ? 1 : 0; });
}

SIMDESK_EXPORT void* GlobalFree(void* handle) {
    return guarded([handle] { return as_pointer(d().memory().free(handle_of(handle))); });
}

SIMDESK_EXPORT std::size_t GlobalSize(void* handle) {
    return guarded([handle] { return d().memory().size(handle_of(handle)); });
}

// The C run time's wcsncpy with the platform's 16-bit wide characters. The
// source is a wide string of this host (what ctypes makes of a str), the
// destination and the count are in UTF-16 code units: characters beyond the
// Basic Multilingual Plane become surrogate pairs, a pair the count cuts keeps
// its first half, and the rest of the count is NUL. A destination outside
// every global block and lent buffer is an access violation: raised as ctypes
// raises one on Windows when the caller holds the GIL (ctypes.PyDLL checks
// for an error on return), else reported on stderr, with nothing written.
SIMDESK_EXPORT void* simdesk_wcsncpy(void* dest, const wchar_t* src, std::size_t count) {
    const bool raising = PyGILState_Check() != 0;
    return guarded([=]() -> void* {
        const auto address = handle_of(dest);
        const bool writable = count <= SIZE_MAX / 2 && d().memory().accessible(address, count * 2, true);
        if (!writable || (src == nullptr && count > 0)) {
            char what[96];
            std::snprintf(what, sizeof what, "exception: access violation %s 0x%016llX", writable ? "reading" : "writing",
                          static_cast<unsigned long long>(writable ? 0 : address));
            if (raising) {
                PyErr_SetString(PyExc_OSError, what);
            } else {
                std::fprintf(stderr, "simdesk: wcsncpy: %s\n", what);
            }
            return nullptr;
        }
        auto* out = static_cast<std::byte*>(dest);
        std::size_t written = 0;
        auto put = [&](char16_t unit) {
            std::memcpy(out + 2 * written, &unit, 2);
            ++written;
        };
        for (const wchar_t* p = src; written < count && *p != 0; ++p) {
            // A 16-bit host's units pass as they are; a 32-bit host's are code points.
            for (char16_t unit : simdesk::to_utf16(std::u32string(1, static_cast<char32_t>(*p)))) {
                if (written < count) put(unit);
            }
        }
        while (written < count) put(0);
        return dest;
    });
}

// --- keyboard and foreground -------------------------------------------------

SIMDESK_EXPORT void keybd_event(unsigned char vk, unsigned char scan, unsigned flags, std::uintptr_t) {
    guarded([=] {
        d().keybd_event(vk, scan, flags);
        return 0;
    });
}

// SHORT results, widened to int with their sign, as the C return value is.
SIMDESK_EXPORT int GetKeyState(int vk) {
    return guarded([vk] { return d().key_state(vk); });
}

SIMDESK_EXPORT int GetAsyncKeyState(int vk) {
    return guarded([vk] { return d().async_key_state(vk); });
}

SIMDESK_EXPORT void* GetForegroundWindow() {
    return guarded([] { return as_pointer(static_cast<Handle>(d().foreground())); });
}

SIMDESK_EXPORT int SetForegroundWindow(void* hwnd) {
    return guarded([hwnd] { return d().set_foreground(static_cast<long long>(handle_of(hwnd))) ? 1 : 0; });
}

// --- capture -----------------------------------------------------------------

SIMDESK_EXPORT int PrintWindow(void* hwnd, void* hdc, unsigned flags) {
    return guarded([=] {
        return d().print_window(static_cast<long long>(handle_of(hwnd)), static_cast<long long>(handle_of(hdc)), flags)
                   ? 1
                   : 0;
    });
}
