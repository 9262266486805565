// user32 functions for ctypes: simdesk.install() makes ctypes.windll.user32 (and
// kernel32) a ctypes.PyDLL of this very library, so they run with the GIL held
// and touch the desktop without a lock. Without argtypes ctypes passes plain
// ints as C int, hence the signatures. Nothing may unwind into ctypes: each
// catches everything and answers as the Windows call does on failure.
#include "desktop.hpp"

#define SIMDESK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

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

// Only top-level windows exist here.
SIMDESK_EXPORT int GetParent(int) { return 0; }

SIMDESK_EXPORT int GetWindowLongW(int hwnd, int index) {
    return guarded([=] {
        const simdesk::Window* w = simdesk::desktop().find(hwnd);
        return w == nullptr ? 0 : static_cast<int>(simdesk::desktop().window_long(*w, index));
    });
}

SIMDESK_EXPORT int SetWindowLongW(int hwnd, int index, int value) {
    return guarded([=] {
        simdesk::Window* w = simdesk::desktop().find(hwnd);
        return w == nullptr ? 0 : static_cast<int>(simdesk::desktop().set_window_long(*w, index, value));
    });
}

SIMDESK_EXPORT int IsWindow(int hwnd) {
    return guarded([hwnd] { return simdesk::desktop().find(hwnd) != nullptr ? 1 : 0; });
}
