// user32 functions for ctypes: simdesk.install() makes ctypes.windll.user32 (and
// kernel32) a ctypes.PyDLL of this very library, so they run with the GIL held
// and touch the desktop without a lock. Without argtypes ctypes passes plain
// ints as C int, hence the signatures. Nothing may unwind into ctypes: each
// catches everything and answers as the Windows call does on failure.
#include <map>
#include <utility>

#include "desktop.hpp"
#include "win32.hpp"

#define SIMDESK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// A window the desktop does not know belongs to a real toolkit (the overlay's
// own window under X). It is its own frame, and its extended style is kept
// here so that what a program sets can be read back. Toolkit window ids are
// reused, so a frame starts afresh when asked for, as a new window is first.
std::map<int, int>& foreign_exstyles() {
    static std::map<int, int> exstyles;
    return exstyles;
}

template <class Fn>
int guarded(Fn&& fn) noexcept {
    try {
        return fn();
    } catch (...) {
        return 0;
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
        foreign_exstyles()[hwnd] = 0;
        return hwnd;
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
