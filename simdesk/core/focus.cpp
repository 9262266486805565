// Activation: which window is in the foreground (and has the keyboard).
#include "desktop.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

void Desktop::activate_next() {
    foreground_ = 0;
    for (Hwnd h : z_order_) {
        const Window& w = windows_.at(h);
        if (w.visible && w.show != Show::minimized) {
            foreground_ = h;
            return;
        }
    }
}

bool Desktop::set_foreground(Hwnd hwnd) {
    Window* w = find(hwnd);
    if (w == nullptr || !w->visible) return false;
    unlink(hwnd);
    z_order_.insert(z_order_.begin() + static_cast<std::ptrdiff_t>(top_of_band(w->topmost)), hwnd);
    foreground_ = hwnd;
    return true;
}

}  // namespace simdesk
