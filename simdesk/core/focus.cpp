// Activation and the keyboard focus, and enabling windows.
//
// One top-level window is active, in the foreground; the focus is it or one
// of its descendants (or nothing, and keys go to the active window as
// system keys). Built windows are told: WM_ACTIVATE to the windows losing
// and gaining activation, WM_KILLFOCUS and WM_SETFOCUS to those losing and
// gaining the focus; DefWindowProc gives an activated window the focus.
#include <algorithm>

#include "desktop.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

// A window "must be enabled before it can be activated".
bool Desktop::activate(Hwnd hwnd, bool by_click) {
    const Hwnd top = root(hwnd);
    Window* w = find(top);
    if (w == nullptr || !w->visible || !w->enabled) return false;
    input_since_activation_ = false;
    const Hwnd previous = foreground_;
    unlink(top);
    z_order_.insert(z_order_.begin() + static_cast<std::ptrdiff_t>(top_of_band(w->topmost)), top);
    raise_owned(top);
    if (top == previous) return true;
    // The focus leaves with the window that loses activation, to come back
    // when it is activated again.
    if (Window* old = find(previous); old != nullptr) {
        old->last_focus = focus_ != 0 && root(focus_) == previous ? focus_ : 0;
        foreground_ = top;
        move_focus(0);
        notify(previous, {WM_ACTIVATE, WA_INACTIVE, top});
    }
    foreground_ = top;
    w = find(top);
    if (w == nullptr || foreground_ != top) return true;
    if (!w->built) {
        // DefWindowProc's answer to WM_ACTIVATE, for a window that gets none.
        move_focus(w->show == Show::minimized ? 0 : top);
        return true;
    }
    const Hwnd restore = w->last_focus;
    notify(top, {WM_ACTIVATE, by_click ? WA_CLICKACTIVE : WA_ACTIVE, previous});
    // The focus it had when it was deactivated comes back (as a dialog's does).
    if (const Window* r = find(restore); r != nullptr && foreground_ == top && root(restore) == top && focus_ != restore)
        move_focus(restore);
    return true;
}

void Desktop::activate_next() {
    const Hwnd gone = foreground_;
    foreground_ = 0;
    if (focus_ != 0 && root(focus_) == gone) move_focus(0);
    for (Hwnd h : z_order_) {
        const Window& w = windows_.at(h);
        if (h != gone && w.visible && w.show != Show::minimized && w.enabled) {
            activate(h);
            return;
        }
    }
}

// SetForegroundWindow: while the foreground is locked, only a process that
// "received the last input event" may set it: here the script, when it sent
// input since the foreground last changed.
bool Desktop::set_foreground(Hwnd hwnd) {
    const Window* w = find(hwnd);
    if (w == nullptr || !w->visible) return false;
    if (foreground_locked_ && !input_since_activation_ && root(hwnd) != foreground_) return false;
    return activate(hwnd);
}

// BringWindowToTop: a child goes to the top of its siblings; a top-level
// window is activated.
bool Desktop::bring_to_top(Hwnd hwnd) {
    Window* w = find(hwnd);
    if (w == nullptr) return false;
    if (w->parent == 0) {
        activate(hwnd);
        return true;
    }
    std::vector<Hwnd>& row = siblings_of(*w);
    std::erase(row, hwnd);
    row.insert(row.begin(), hwnd);
    return true;
}

void Desktop::move_focus(Hwnd to) {
    const Hwnd from = focus_;
    if (from == to) return;
    focus_ = to;
    if (from != 0 && find(from) != nullptr) notify(from, {WM_KILLFOCUS, to, 0});
    if (to != 0 && focus_ == to && find(to) != nullptr) notify(to, {WM_SETFOCUS, from, 0});
}

// SetFocus: a window of the calling thread; its top-level window is
// activated first. SetFocus(0) leaves nothing with the focus.
bool Desktop::set_focus(Hwnd hwnd, long long thread_id) {
    if (hwnd == 0) {
        move_focus(0);
        return true;
    }
    const Window* w = find(hwnd);
    if (w == nullptr || w->thread_id != thread_id || !enabled(*w)) return false;
    if (root(hwnd) != foreground_ && !activate(hwnd)) return false;
    move_focus(hwnd);
    return true;
}

void Desktop::deactivate_focus_of(Hwnd gone) {
    if (focus_ == 0 || (focus_ != gone && !is_child(gone, focus_))) return;
    const Hwnd top = root(gone);
    move_focus(top != gone && top == foreground_ ? top : 0);
}

// EnableWindow: a disabled window takes no input and "can't have the focus".
bool Desktop::enable_window(Hwnd hwnd, bool enable) {
    Window* w = find(hwnd);
    if (w == nullptr) return false;
    const bool was_disabled = !w->enabled;
    if (w->enabled == enable) return was_disabled;
    w->enabled = enable;
    if (!enable) deactivate_focus_of(hwnd);
    invalidate(hwnd);
    notify(hwnd, {WM_ENABLE, enable ? 1 : 0, 0});
    return was_disabled;
}

bool Desktop::enabled(const Window& w) const {
    if (!w.enabled) return false;
    return w.parent == 0 || enabled(windows_.at(w.parent));
}

}  // namespace simdesk
