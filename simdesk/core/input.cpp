// Real input: the cursor, mouse buttons and double clicks, the wheel, and
// the keyboard with its key state and the characters keys translate to.
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "desktop.hpp"
#include "layout.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

namespace {

constexpr auto kDoubleClickTime = std::chrono::milliseconds(Desktop::kDoubleClickMilliseconds);

// The messages of one mouse button, in its client area and on the frame,
// and its flag and virtual key.
struct ButtonMessages {
    unsigned down, up, dblclk, nc_down, nc_up, nc_dblclk, mk, vk;
};
constexpr ButtonMessages kButtonMessages[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP,
     WM_NCLBUTTONDBLCLK, MK_LBUTTON, VK_LBUTTON},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN, WM_NCRBUTTONUP,
     WM_NCRBUTTONDBLCLK, MK_RBUTTON, VK_RBUTTON},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_NCMBUTTONDOWN, WM_NCMBUTTONUP,
     WM_NCMBUTTONDBLCLK, MK_MBUTTON, VK_MBUTTON},
};

}  // namespace

void Desktop::set_cursor(Point p) {
    const Rect box = virtual_screen();
    cursor_ = {std::clamp(p.x, box.left, box.right - 1), std::clamp(p.y, box.top, box.bottom - 1)};
}

void Desktop::mouse_event(unsigned flags, long long dx, long long dy, long long data) {
    // Without MOVE the coordinates mean nothing, even with ABSOLUTE: buttons
    // act wherever the cursor already is.
    if (flags & MOUSEEVENTF_MOVE) {
        if (flags & MOUSEEVENTF_ABSOLUTE) {
            // 0..65535 spans the primary monitor, or the whole virtual screen,
            // and the pixel is the truncated scaling: callers that normalise
            // with a plain floor land a pixel short, as they do on Windows.
            const Rect area = (flags & MOUSEEVENTF_VIRTUALDESK) ? virtual_screen() : monitors_.front();
            auto map = [](long long normalised, long long origin, long long extent) {
                return origin + std::clamp(normalised, 0LL, 65535LL) * extent / 65536;
            };
            set_cursor({map(dx, area.left, area.width()), map(dy, area.top, area.height())});
        } else {
            set_cursor({cursor_.x + dx, cursor_.y + dy});
        }
    }
    // Several buttons in one call act in the order of their flag bits.
    static constexpr struct {
        unsigned flag;
        Button button;
        bool down;
    } kButtons[] = {
        {MOUSEEVENTF_LEFTDOWN, Button::left, true},     {MOUSEEVENTF_LEFTUP, Button::left, false},
        {MOUSEEVENTF_RIGHTDOWN, Button::right, true},   {MOUSEEVENTF_RIGHTUP, Button::right, false},
        {MOUSEEVENTF_MIDDLEDOWN, Button::middle, true}, {MOUSEEVENTF_MIDDLEUP, Button::middle, false},
    };
    for (const auto& b : kButtons) {
        if (flags & b.flag) press(b.button, b.down);
    }
    if (flags & MOUSEEVENTF_WHEEL) wheel(as_int32(data));
}

void Desktop::press(Button button, bool down) {
    const ButtonMessages& m = kButtonMessages[static_cast<int>(button)];
    held_ = down ? (held_ | m.mk) : (held_ & ~m.mk);
    set_key(m.vk, !down);  // the buttons are keys too: GetAsyncKeyState(VK_LBUTTON)
    input_since_activation_ = true;
    const Hwnd target = window_from_point(cursor_);
    const Window* w = find(target);
    const bool in_client = w != nullptr && client_rect(*w).contains(cursor_);
    // A window gets double clicks in its client area only if its class has
    // CS_DBLCLKS; on the frame, always. A scene window's class is taken to have it.
    const WindowClass* cls = w == nullptr ? nullptr : find_class({}, w->atom);
    const bool wants_double = !in_client || cls == nullptr || (cls->style & CS_DBLCLKS) != 0;
    const bool dblclk = down && double_click(button, target, wants_double);
    if (w == nullptr) return;  // the bare desktop takes the click
    if (!enabled(*w)) return;  // a disabled window takes no input
    // A press activates the window it lands on; "a top-level window created
    // with [WS_EX_NOACTIVATE] does not become the foreground window when the
    // user clicks it".
    const Window* top = find(root(target));
    if (down && root(target) != foreground_ && (top == nullptr || (top->exstyle & WS_EX_NOACTIVATE) == 0))
        activate(target, true);
    w = find(target);
    if (w == nullptr) return;
    const Rect client = client_rect(*w);
    if (in_client) {
        const unsigned msg = down ? (dblclk ? m.dblclk : m.down) : m.up;
        const unsigned mk = held_ | (key_down(VK_SHIFT) ? MK_SHIFT : 0) | (key_down(VK_CONTROL) ? MK_CONTROL : 0);
        queue_input(target, {msg, mk, make_long(static_cast<unsigned long long>(cursor_.x - client.left),
                                                static_cast<unsigned long long>(cursor_.y - client.top))});
    } else {
        const unsigned msg = down ? (dblclk ? m.nc_dblclk : m.nc_down) : m.nc_up;
        // The menu bar's band, between the caption and the client area, is HTMENU.
        const bool on_bar = w->parent == 0 && menus_.bar(target) != 0 && cursor_.x >= client.left &&
                            cursor_.x < client.right && cursor_.y >= client.top - kMenuBar && cursor_.y < client.top;
        queue_input(target, {msg, on_bar ? HTMENU : HTCAPTION, make_long(static_cast<unsigned long long>(cursor_.x),
                                                       static_cast<unsigned long long>(cursor_.y))});
    }
}

// Whether this press completes a double click: the same button on the same
// window, in time, inside the double-click rectangle centred on the first
// press, to a window that takes double clicks. A completed pair starts over.
bool Desktop::double_click(Button button, Hwnd target, bool wants_double_clicks) {
    const auto t = now();
    const bool pair = last_down_.armed && target != 0 && last_down_.button == button && last_down_.hwnd == target &&
                      std::llabs(cursor_.x - last_down_.at.x) <= kDoubleClickWidth / 2 &&
                      std::llabs(cursor_.y - last_down_.at.y) <= kDoubleClickHeight / 2 &&
                      t - last_down_.time <= kDoubleClickTime;
    last_down_ = pair ? LastDown{} : LastDown{true, button, target, cursor_, t};
    return pair && wants_double_clicks;
}

// The wheel turns the window under the cursor (Windows 10's "scroll inactive
// windows when I hover over them", on by default).
void Desktop::wheel(long long delta) {
    const Hwnd target = window_from_point(cursor_);
    const Window* w = find(target);
    if (w == nullptr || !enabled(*w)) return;
    queue_input(target, {WM_MOUSEWHEEL, make_long(held_, static_cast<unsigned long long>(delta)),
                         make_long(static_cast<unsigned long long>(cursor_.x), static_cast<unsigned long long>(cursor_.y))});
}

// --- keyboard ----------------------------------------------------------------

namespace {

// GetKeyState's SHORT, widened: the high bit while down, the low bit toggled.
int key_short(std::uint8_t state) { return ((state & 0x80) ? -0x8000 : 0) | (state & 0x01); }

}  // namespace

void Desktop::keybd_event(unsigned vk, unsigned scan, unsigned flags) {
    vk &= 0xFF;
    const bool up = (flags & KEYEVENTF_KEYUP) != 0;
    const bool extended = (flags & KEYEVENTF_EXTENDEDKEY) != 0;
    // A modifier has a left and a right key and a generic code for either:
    // the event moves one side (the generic code picks by the extended flag),
    // and the generic state follows the two sides. Messages carry the generic code.
    unsigned side = vk, generic = vk;
    static constexpr struct {
        unsigned generic, left, right;
    } kModifiers[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                      {VK_MENU, VK_LMENU, VK_RMENU}};
    for (const auto& m : kModifiers) {
        if (vk == m.generic) side = extended && m.generic != VK_SHIFT ? m.right : m.left;
        if (vk == m.generic || vk == m.left || vk == m.right) generic = m.generic;
    }
    const bool was_down = key_down(side);
    set_key(side, up);
    for (const auto& m : kModifiers) {
        if (generic == m.generic && side != generic) {
            const bool either = key_down(m.left) || key_down(m.right);
            keys_[generic] = static_cast<std::uint8_t>((keys_[generic] & 0x01) | (either ? 0x80 : 0));
        }
    }

    input_since_activation_ = true;
    bool focused = false;
    const Hwnd target = keyboard_target(focused);
    if (target == 0) return;
    // Alt (without Ctrl) and F10 make system keys, for the menu. The key
    // itself counts as held: Alt's release is WM_SYSKEYUP, Ctrl's while Alt
    // is down WM_KEYUP (the table on WM_SYSKEYUP's page).
    const bool alt = key_down(VK_MENU);
    const bool sys =
        ((alt || generic == VK_MENU || generic == VK_F10) && !key_down(VK_CONTROL) && generic != VK_CONTROL) || !focused;
    const long long lparam = as_int32(1 | static_cast<long long>(scan & 0xFF) << 16 |
                                      static_cast<long long>(extended) << 24 |
                                      static_cast<long long>(alt && sys) << 29 |
                                      static_cast<long long>(up || was_down) << 30 | static_cast<long long>(up) << 31);
    const unsigned msg = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
    // The character the key makes comes of TranslateMessage, in the message loop.
    queue_input(target, {msg, generic, lparam});
}

int Desktop::async_key_state(int vk) const { return (keys_[static_cast<unsigned>(vk) & 0xFF] & 0x80) ? -0x8000 : 0; }

void Desktop::set_key(unsigned vk, bool up) {
    std::uint8_t& state = keys_[vk & 0xFF];
    const bool was_down = (state & 0x80) != 0;
    state = static_cast<std::uint8_t>(up ? state & ~0x80 : (state | 0x80) ^ (was_down ? 0 : 1));
}

// Keys go to the focus; with nothing focused, to the active window as
// system keys ("when no window currently has the keyboard focus, the
// WM_SYSKEYDOWN message is sent to the active window"). 0: nowhere.
Hwnd Desktop::keyboard_target(bool& focused) const {
    focused = focus_ != 0 && root(focus_) == foreground_;
    const Hwnd target = focused ? focus_ : foreground_;
    const Window* w = find(target);
    return w == nullptr || !enabled(*w) ? 0 : target;
}

// KEYEVENTF_UNICODE: VK_PACKET, which TranslateMessage turns into a
// character message of the UTF-16 unit (WM_SYSCHAR unfocused, as WM_SYSKEYDOWN
// makes); the key state does not change.
void Desktop::unicode_key(char16_t unit, bool up) {
    input_since_activation_ = true;
    bool focused = false;
    const Hwnd target = keyboard_target(focused);
    if (target == 0) return;
    Queued key{target,
               {up ? (focused ? WM_KEYUP : WM_SYSKEYUP) : (focused ? WM_KEYDOWN : WM_SYSKEYDOWN), VK_PACKET,
                as_int32(up ? 0xC0000001LL : 1)},
               keys_};
    key.packet = unit;
    queue_.push_back(key);
    desktop_lock().notify_all();
}

// The script's thread reads no input: its key state never follows the
// keyboard (GetKeyState reflects the messages a thread has retrieved). A
// window procedure reads the state that came with the input it handles, or,
// outside input, the state now: its application is taken to have caught up.
int Desktop::key_state(int vk) const {
    const auto& handled = handling();
    const auto& moment = handled.empty() ? std::nullopt : handled.back();
    static constexpr KeyState kNothingRead{};
    // A thread that retrieved input reads the state of the last it retrieved.
    const auto thread = threads_.find(current_thread());
    const std::optional<KeyState>& read = thread == threads_.end() ? std::nullopt : thread->second.keys;
    const KeyState& keys = moment ? *moment : read ? *read : task() == 0 ? kNothingRead : keys_;
    return key_short(keys[static_cast<unsigned>(vk) & 0xFF]);
}

}  // namespace simdesk
