// user32, kernel32 and C run-time functions for ctypes (see export.hpp).
// Without argtypes ctypes passes plain ints as C int, hence the signatures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "desktop.hpp"
#include "errors.hpp"
#include "export.hpp"
#include "text.hpp"
#include "toolkit.hpp"
#include "win32.hpp"

namespace {

using simdesk::exports::guarded;

// A window the desktop does not know belongs to a real toolkit (the overlay's
// own window under X). Its frame is the window the toolkit wraps it in once
// mapped (toolkit.hpp), and the frame's extended style is kept here so that
// what a program sets can be read back. Toolkit window ids are reused, so a
// frame starts afresh when asked for, as a new window is first.
std::map<int, int>& foreign_exstyles() {
    static std::map<int, int> exstyles;
    return exstyles;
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

// A child's parent, a pop-up's owner.
SIMDESK_EXPORT int GetParent(int hwnd) {
    return guarded([=] {
        if (const simdesk::Window* w = simdesk::desktop().find(hwnd); w != nullptr) {
            if (w->parent != 0) return static_cast<int>(w->parent);
            return (w->style & simdesk::win32::WS_POPUP) ? static_cast<int>(w->owner) : 0;
        }
        if (hwnd == 0) return 0;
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

SIMDESK_EXPORT int IsZoomed(void* hwnd) {
    return guarded([hwnd] {
        const simdesk::Window* w = simdesk::desktop().find(static_cast<long long>(reinterpret_cast<std::uintptr_t>(hwnd)));
        return w != nullptr && w->show == simdesk::Show::maximized ? 1 : 0;
    });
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

// A failed clipboard call leaves its reason in the last error.
template <class T>
T or_error(T result, unsigned error) {
    if (!result) simdesk::set_last_error(error);
    return result;
}

bool opened_by_caller() { return d().clipboard().holder() == d().task(); }

}  // namespace

SIMDESK_EXPORT int OpenClipboard(void* owner) {
    return guarded([owner] {
        return or_error(d().clipboard().open(d().task(), static_cast<long long>(handle_of(owner))) ? 1 : 0,
                        simdesk::ERROR_ACCESS_DENIED);
    });
}

SIMDESK_EXPORT int CloseClipboard() {
    return guarded([] { return or_error(d().clipboard().close(d().task()) ? 1 : 0, simdesk::ERROR_CLIPBOARD_NOT_OPEN); });
}

SIMDESK_EXPORT int EmptyClipboard() {
    return guarded([] {
        return or_error(d().clipboard().empty(d().task(), d().memory()) ? 1 : 0, simdesk::ERROR_CLIPBOARD_NOT_OPEN);
    });
}

SIMDESK_EXPORT void* SetClipboardData(unsigned format, void* data) {
    return guarded([=] {
        const Handle set = d().clipboard().set(d().task(), format, handle_of(data), d().memory());
        return as_pointer(or_error(set, opened_by_caller() ? simdesk::ERROR_INVALID_HANDLE : simdesk::ERROR_CLIPBOARD_NOT_OPEN));
    });
}

SIMDESK_EXPORT void* GetClipboardData(unsigned format) {
    return guarded([format] {
        const Handle data = d().clipboard().get(d().task(), format, d().memory());
        return as_pointer(or_error(data, opened_by_caller() ? simdesk::ERROR_NOT_FOUND : simdesk::ERROR_CLIPBOARD_NOT_OPEN));
    });
}

SIMDESK_EXPORT int IsClipboardFormatAvailable(unsigned format) {
    return guarded([format] { return d().clipboard().available(format) ? 1 : 0; });
}

// 0 after the last format, with the last error 0; 0 with an error when the caller has not opened the clipboard.
SIMDESK_EXPORT unsigned EnumClipboardFormats(unsigned format) {
    return guarded([format] {
        const std::optional<unsigned> next = d().clipboard().next_format(d().task(), format);
        simdesk::set_last_error(next ? 0 : simdesk::ERROR_CLIPBOARD_NOT_OPEN);
        return next.value_or(0);
    });
}

SIMDESK_EXPORT int CountClipboardFormats() {
    return guarded([] { return static_cast<int>(d().clipboard().count()); });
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
    // Whether the caller held the GIL: PyGILState_Check answers 1 for every
    // thread once the process has had a subinterpreter.
    const simdesk::exports::Gil gil;
    const bool raising = gil.was_held();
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
