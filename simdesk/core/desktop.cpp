#include "desktop.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "win32.hpp"

namespace simdesk {

using namespace win32;

namespace {

constexpr Hwnd kFirstHwnd = 0x10010;
constexpr Hwnd kHwndStep = 2;

// Where Windows parks minimized top-level windows, and their iconic size.
constexpr Rect kMinimizedRect{-32000, -32000, -32000 + 160, -32000 + 28};

constexpr auto kDoubleClickTime = std::chrono::milliseconds(500);
constexpr long long kDoubleClickWidth = 4;  // SM_CXDOUBLECLK
constexpr long long kDoubleClickHeight = 4;  // SM_CYDOUBLECLK

constexpr long long kStyleStateBits = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE;

long long as_int32(long long value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The messages of one mouse button, in its client area and on the frame.
struct ButtonMessages {
    unsigned down, up, dblclk, nc_down, nc_up, nc_dblclk, mk;
};
constexpr ButtonMessages kButtonMessages[] = {
    {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_NCLBUTTONDOWN, WM_NCLBUTTONUP,
     WM_NCLBUTTONDBLCLK, MK_LBUTTON},
    {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_NCRBUTTONDOWN, WM_NCRBUTTONUP,
     WM_NCRBUTTONDBLCLK, MK_RBUTTON},
    {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, WM_NCMBUTTONDOWN, WM_NCMBUTTONUP,
     WM_NCMBUTTONDBLCLK, MK_MBUTTON},
};

// In double: far-off windows would overflow the square of a 64-bit distance.
double distance_squared(Point p, const Rect& r) {
    const auto dx = static_cast<double>(p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0));
    const auto dy = static_cast<double>(p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0));
    return dx * dx + dy * dy;
}

}  // namespace

long long make_long(unsigned long long low, unsigned long long high) {
    const auto packed = static_cast<std::uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
    return static_cast<std::int32_t>(packed);
}

Desktop::Desktop() { reset(); }

void Desktop::reset() {
    monitors_ = {Rect{0, 0, 1920, 1080}};
    scale_ = 1.0;
    dpi_aware_ = false;
    windows_.clear();
    z_order_.clear();
    next_hwnd_ = kFirstHwnd;
    queue_.clear();
    cursor_ = {};
    held_ = 0;
    keys_ = {};
    foreground_ = 0;
    last_down_ = {};
    clock_skew_ = {};
    clipboard_.reset(memory_);
    memory_.reset();
    gdi_.reset();
}

// --- monitors and metrics ----------------------------------------------------

void Desktop::set_monitors(std::vector<Rect> monitors, double scale) {
    if (monitors.empty()) throw std::invalid_argument("at least one monitor is needed");
    if (monitors[0].left != 0 || monitors[0].top != 0)
        throw std::invalid_argument("the primary (first) monitor must sit at (0, 0)");
    if (!(scale >= 1.0 && scale <= 5.0))
        throw std::invalid_argument("the scale factor must be between 1.0 and 5.0 (100 % to 500 %)");
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Rect& m = monitors[i];
        if (m.width() <= 0 || m.height() <= 0)
            throw std::invalid_argument("monitor width and height must be positive");
        for (std::size_t j = 0; j < i; ++j) {
            const Rect& o = monitors[j];
            if (m.left < o.right && o.left < m.right && m.top < o.bottom && o.top < m.bottom)
                throw std::invalid_argument("monitors must not overlap");
        }
    }
    monitors_ = std::move(monitors);
    scale_ = scale;
    set_cursor(cursor_);
}

Rect Desktop::virtual_screen() const {
    Rect box = monitors_.front();
    for (const Rect& m : monitors_) {
        box.left = std::min(box.left, m.left);
        box.top = std::min(box.top, m.top);
        box.right = std::max(box.right, m.right);
        box.bottom = std::max(box.bottom, m.bottom);
    }
    return box;
}

// A DPI-unaware process is shown a desktop scaled down to 96 DPI.
long long Desktop::to_process_units(long long physical) const {
    if (dpi_aware_) return physical;
    return std::llround(static_cast<double>(physical) / scale_);
}

Point Desktop::to_physical(Point seen) const {
    if (dpi_aware_) return seen;
    return {std::llround(static_cast<double>(seen.x) * scale_), std::llround(static_cast<double>(seen.y) * scale_)};
}

long long Desktop::metric(int index) const {
    const Rect& primary = monitors_.front();
    const Rect box = virtual_screen();
    switch (index) {
        case SM_CXSCREEN: return to_process_units(primary.width());
        case SM_CYSCREEN: return to_process_units(primary.height());
        case SM_XVIRTUALSCREEN: return to_process_units(box.left);
        case SM_YVIRTUALSCREEN: return to_process_units(box.top);
        case SM_CXVIRTUALSCREEN: return to_process_units(box.width());
        case SM_CYVIRTUALSCREEN: return to_process_units(box.height());
        case SM_CMONITORS: return static_cast<long long>(monitors_.size());
        case SM_CXDOUBLECLK: return kDoubleClickWidth;
        case SM_CYDOUBLECLK: return kDoubleClickHeight;
        default: return 0;
    }
}

const Rect& Desktop::monitor_near(Point p) const {
    const Rect* best = &monitors_.front();
    double best_distance = distance_squared(p, *best);
    for (const Rect& m : monitors_) {
        const double d = distance_squared(p, m);
        if (d < best_distance) {
            best = &m;
            best_distance = d;
        }
    }
    return *best;
}

// --- windows -----------------------------------------------------------------

Hwnd Desktop::create(std::string title, std::string class_name, Rect rect, Insets insets,
                     Show show, bool topmost, bool visible) {
    if (rect.width() < 0 || rect.height() < 0)
        throw std::invalid_argument("window rect must have right >= left and bottom >= top");
    if (insets.left < 0 || insets.top < 0 || insets.right < 0 || insets.bottom < 0)
        throw std::invalid_argument("client insets must not be negative");
    Window w;
    w.hwnd = next_hwnd_;
    w.title = std::move(title);
    w.class_name = std::move(class_name);
    w.normal = rect;
    w.insets = insets;
    w.show = show;
    w.topmost = topmost;
    w.visible = visible;
    w.style = WS_OVERLAPPEDWINDOW;
    const auto at = static_cast<std::ptrdiff_t>(top_of_band(topmost));
    z_order_.insert(z_order_.begin() + at, w.hwnd);
    // A new application's window comes up in the foreground.
    if (visible && show != Show::minimized) foreground_ = w.hwnd;
    windows_.emplace(w.hwnd, std::move(w));
    next_hwnd_ += kHwndStep;
    return next_hwnd_ - kHwndStep;
}

bool Desktop::destroy(Hwnd hwnd) {
    if (windows_.erase(hwnd) == 0) return false;
    unlink(hwnd);
    if (last_down_.hwnd == hwnd) last_down_ = {};
    if (foreground_ == hwnd) activate_next();
    return true;
}

Window* Desktop::find(Hwnd hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

const Window* Desktop::find(Hwnd hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
}

Rect Desktop::window_rect(const Window& w) const {
    switch (w.show) {
        case Show::minimized: return kMinimizedRect;
        case Show::maximized: {
            const Point centre{w.normal.left + w.normal.width() / 2, w.normal.top + w.normal.height() / 2};
            return monitor_near(centre);
        }
        case Show::normal: break;
    }
    return w.normal;
}

Rect Desktop::client_rect(const Window& w) const {
    const Rect r = window_rect(w);
    if (w.show == Show::minimized) return {r.left, r.top, r.left, r.top};  // an icon has no client area
    const long long left = r.left + w.insets.left;
    const long long top = r.top + w.insets.top;
    return {left, top, std::max(left, r.right - w.insets.right), std::max(top, r.bottom - w.insets.bottom)};
}

bool Desktop::show_window(Window& w, int cmd) {
    const bool was_visible = w.visible;
    switch (cmd) {
        case SW_HIDE: w.visible = false; break;
        case SW_SHOWNORMAL:
        case SW_SHOWNOACTIVATE:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            w.show = Show::normal;
            w.visible = true;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            w.show = Show::minimized;
            w.visible = true;
            break;
        case SW_SHOWMAXIMIZED:
            w.show = Show::maximized;
            w.visible = true;
            break;
        case SW_SHOW:
        case SW_SHOWNA: w.visible = true; break;
        default: break;  // not a command: nothing happens
    }
    // No Z-order or foreground change: a background process may not bring a
    // window forward. Hiding or minimizing the foreground window passes the
    // foreground on.
    if (w.hwnd == foreground_ && (!w.visible || w.show == Show::minimized)) activate_next();
    return was_visible;
}

std::size_t Desktop::top_of_band(bool topmost) const {
    if (topmost) return 0;
    auto first_plain = std::find_if(z_order_.begin(), z_order_.end(),
                                    [this](Hwnd h) { return !windows_.at(h).topmost; });
    return static_cast<std::size_t>(first_plain - z_order_.begin());
}

void Desktop::unlink(Hwnd hwnd) { std::erase(z_order_, hwnd); }

bool Desktop::set_window_pos(Window& w, Hwnd insert_after, long long x, long long y, long long cx,
                             long long cy, unsigned flags) {
    const bool reorder = (flags & SWP_NOZORDER) == 0;
    const bool pseudo_handle = insert_after == HWND_TOP || insert_after == HWND_BOTTOM ||
                         insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST;
    if (reorder && !pseudo_handle && find(insert_after) == nullptr) return false;

    if ((flags & SWP_NOMOVE) == 0) {
        w.normal = {x, y, x + w.normal.width(), y + w.normal.height()};
    }
    if ((flags & SWP_NOSIZE) == 0) {
        w.normal.right = w.normal.left + std::max(0LL, cx);
        w.normal.bottom = w.normal.top + std::max(0LL, cy);
    }
    if (flags & SWP_SHOWWINDOW) {
        w.visible = true;
    } else if (flags & SWP_HIDEWINDOW) {
        w.visible = false;
        if (w.hwnd == foreground_) activate_next();
    }
    if (!reorder || insert_after == w.hwnd) return true;

    auto place = [this, &w](std::size_t at) {
        z_order_.insert(z_order_.begin() + static_cast<std::ptrdiff_t>(at), w.hwnd);
    };
    switch (insert_after) {
        case HWND_TOP:
            unlink(w.hwnd);
            place(top_of_band(w.topmost));
            break;
        case HWND_BOTTOM:
            w.topmost = false;
            unlink(w.hwnd);
            z_order_.push_back(w.hwnd);
            break;
        case HWND_TOPMOST:
            w.topmost = true;
            unlink(w.hwnd);
            place(0);
            break;
        case HWND_NOTOPMOST:
            if (w.topmost) {
                w.topmost = false;
                unlink(w.hwnd);
                place(top_of_band(false));
            }
            break;
        default: {
            // Just below another window, in that window's band.
            w.topmost = windows_.at(insert_after).topmost;
            unlink(w.hwnd);
            auto below = std::find(z_order_.begin(), z_order_.end(), insert_after);
            place(static_cast<std::size_t>(below - z_order_.begin()) + 1);
            break;
        }
    }
    return true;
}

long long Desktop::window_long(const Window& w, int index) const {
    switch (index) {
        case GWL_STYLE:
            return as_int32(w.style | (w.visible ? WS_VISIBLE : 0) |
                            (w.show == Show::minimized ? WS_MINIMIZE : 0) |
                            (w.show == Show::maximized ? WS_MAXIMIZE : 0));
        case GWL_EXSTYLE: return as_int32(w.exstyle | (w.topmost ? WS_EX_TOPMOST : 0));
        default: return 0;
    }
}

long long Desktop::set_window_long(Window& w, int index, long long value) {
    const long long previous = window_long(w, index);
    // The show state and the topmost band have calls of their own; their
    // mirror bits cannot be written.
    switch (index) {
        case GWL_STYLE: w.style = as_int32(value) & ~kStyleStateBits; break;
        case GWL_EXSTYLE: w.exstyle = as_int32(value) & ~WS_EX_TOPMOST; break;
        default: break;
    }
    return previous;
}

Hwnd Desktop::window_from_point(Point p) const {
    for (Hwnd h : z_order_) {
        const Window& w = windows_.at(h);
        if (w.visible && w.show != Show::minimized && window_rect(w).contains(p)) return h;
    }
    return 0;
}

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

namespace {

// Code points of UTF-8 text (the core's strings come from Python: valid UTF-8).
std::u32string code_points(std::string_view text) {
    std::u32string result;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        result.push_back(c);
        i += length;
    }
    return result;
}

// The simple upper-case mapping window lookups compare by, for the Latin,
// Greek and Cyrillic letters.
char32_t upper(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (c == 0xFF) return 0x178;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs: the capital is even up to U+0137 and after U+0178, odd between.
        const bool odd_capitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (odd_capitals ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
    }
    return c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    const std::u32string x = code_points(a), y = code_points(b);
    return std::equal(x.begin(), x.end(), y.begin(), y.end(),
                      [](char32_t p, char32_t q) { return upper(p) == upper(q); });
}

}  // namespace

// Class names and titles match without regard to case, as on Windows.
Hwnd Desktop::find_window(const std::optional<std::string>& class_name,
                          const std::optional<std::string>& title) const {
    for (Hwnd h : z_order_) {
        const Window& w = windows_.at(h);
        if ((!class_name || same_ignoring_case(*class_name, w.class_name)) &&
            (!title || same_ignoring_case(*title, w.title)))
            return h;
    }
    return 0;
}

// --- queue and input ---------------------------------------------------------

bool Desktop::post(Hwnd hwnd, Message message) {
    if (find(hwnd) == nullptr) return false;
    queue_.push_back({hwnd, message, std::nullopt});
    return true;
}

std::optional<Queued> Desktop::take_queued() {
    if (queue_.empty()) return std::nullopt;
    Queued next = queue_.front();
    queue_.pop_front();
    return next;
}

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
    const Hwnd target = window_from_point(cursor_);
    const bool dblclk = down && double_click(button, target);
    if (target == 0) return;  // the bare desktop takes the click
    // A press activates the window it lands on.
    if (down && target != foreground_) set_foreground(target);

    const Rect client = client_rect(windows_.at(target));
    if (client.contains(cursor_)) {
        const unsigned msg = down ? (dblclk ? m.dblclk : m.down) : m.up;
        const unsigned mk = held_ | (key_down(VK_SHIFT) ? MK_SHIFT : 0) | (key_down(VK_CONTROL) ? MK_CONTROL : 0);
        queue_input(target, {msg, mk, make_long(static_cast<unsigned long long>(cursor_.x - client.left),
                                                static_cast<unsigned long long>(cursor_.y - client.top))});
    } else {
        const unsigned msg = down ? (dblclk ? m.nc_dblclk : m.nc_down) : m.nc_up;
        queue_input(target, {msg, HTCAPTION, make_long(static_cast<unsigned long long>(cursor_.x),
                                                       static_cast<unsigned long long>(cursor_.y))});
    }
}

// Whether this press completes a double click: the same button on the same
// window, in time, inside the double-click rectangle centred on the first
// press. A completed pair starts over.
bool Desktop::double_click(Button button, Hwnd target) {
    const auto t = now();
    const bool pair = last_down_.armed && target != 0 && last_down_.button == button && last_down_.hwnd == target &&
                      std::llabs(cursor_.x - last_down_.at.x) <= kDoubleClickWidth / 2 &&
                      std::llabs(cursor_.y - last_down_.at.y) <= kDoubleClickHeight / 2 &&
                      t - last_down_.time <= kDoubleClickTime;
    last_down_ = pair ? LastDown{} : LastDown{true, button, target, cursor_, t};
    return pair;
}

void Desktop::wheel(long long delta) {
    const Hwnd target = window_from_point(cursor_);
    if (target == 0) return;
    queue_input(target, {WM_MOUSEWHEEL, make_long(held_, static_cast<unsigned long long>(delta)),
                         make_long(static_cast<unsigned long long>(cursor_.x), static_cast<unsigned long long>(cursor_.y))});
}

// --- keyboard ----------------------------------------------------------------

namespace {

bool is_letter(unsigned vk) { return vk >= 'A' && vk <= 'Z'; }

// The character TranslateMessage makes of a key press on a US layout, or 0.
char16_t translate(unsigned vk, const KeyState& keys) {
    auto down = [&keys](unsigned k) { return (keys[k] & 0x80) != 0; };
    if (down(VK_CONTROL) && !down(VK_MENU)) {
        if (is_letter(vk)) return static_cast<char16_t>(vk - 'A' + 1);
        switch (vk) {
            case VK_RETURN: return u'\n';
            case VK_BACK: return 0x7F;
            case VK_SPACE: return u' ';
            case VK_OEM_4: return 0x1B;
            case VK_OEM_5: return 0x1C;
            case VK_OEM_6: return 0x1D;
            default: return 0;
        }
    }
    const bool shift = down(VK_SHIFT);
    if (is_letter(vk)) {
        const bool upper = shift != ((keys[VK_CAPITAL] & 0x01) != 0);
        return static_cast<char16_t>(upper ? vk : vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9') return static_cast<char16_t>(shift ? u")!@#$%^&*("[vk - '0'] : vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char16_t>('0' + vk - VK_NUMPAD0);
    static constexpr struct {
        unsigned vk;
        char16_t plain, shifted;
    } kKeys[] = {
        {VK_SPACE, u' ', u' '},     {VK_RETURN, u'\r', u'\r'}, {VK_TAB, u'\t', u'\t'},   {VK_BACK, 8, 8},
        {VK_ESCAPE, 0x1B, 0x1B},    {VK_MULTIPLY, u'*', u'*'},  {VK_ADD, u'+', u'+'},     {VK_SUBTRACT, u'-', u'-'},
        {VK_DECIMAL, u'.', u'.'},   {VK_DIVIDE, u'/', u'/'},    {VK_OEM_1, u';', u':'},   {VK_OEM_PLUS, u'=', u'+'},
        {VK_OEM_COMMA, u',', u'<'}, {VK_OEM_MINUS, u'-', u'_'}, {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},
        {VK_OEM_3, u'`', u'~'},     {VK_OEM_4, u'[', u'{'},     {VK_OEM_5, u'\\', u'|'},  {VK_OEM_6, u']', u'}'},
        {VK_OEM_7, u'\'', u'"'},
    };
    for (const auto& k : kKeys) {
        if (k.vk == vk) return shift ? k.shifted : k.plain;
    }
    return 0;
}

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
    keys_[side] = static_cast<std::uint8_t>(up ? keys_[side] & ~0x80 : (keys_[side] | 0x80) ^ (was_down ? 0 : 1));
    for (const auto& m : kModifiers) {
        if (generic == m.generic && side != generic) {
            const bool either = key_down(m.left) || key_down(m.right);
            keys_[generic] = static_cast<std::uint8_t>((keys_[generic] & 0x01) | (either ? 0x80 : 0));
        }
    }

    const Hwnd target = foreground_;
    if (target == 0) return;
    // Alt (without Ctrl) and F10 make system keys, for the menu.
    const bool alt = key_down(VK_MENU);
    const bool sys = (alt || generic == VK_MENU || generic == VK_F10) && !key_down(VK_CONTROL);
    const long long lparam = as_int32(1 | static_cast<long long>(scan & 0xFF) << 16 |
                                      static_cast<long long>(extended) << 24 |
                                      static_cast<long long>(alt && sys) << 29 |
                                      static_cast<long long>(up || was_down) << 30 | static_cast<long long>(up) << 31);
    const unsigned msg = up ? (sys ? WM_SYSKEYUP : WM_KEYUP) : (sys ? WM_SYSKEYDOWN : WM_KEYDOWN);
    queue_input(target, {msg, generic, lparam});
    if (up) return;
    KeyState translated = keys_;
    if (sys) translated[VK_MENU] = translated[VK_CONTROL] = 0;  // Alt+key types the key, as WM_SYSCHAR
    if (const char16_t ch = translate(generic, translated); ch != 0)
        queue_input(target, {sys ? WM_SYSCHAR : WM_CHAR, ch, lparam});
}

int Desktop::async_key_state(int vk) const { return (keys_[static_cast<unsigned>(vk) & 0xFF] & 0x80) ? -0x8000 : 0; }

int Desktop::key_state(int vk) const {
    const auto& moment = handling_.empty() ? std::nullopt : handling_.back();
    return key_short((moment ? *moment : keys_)[static_cast<unsigned>(vk) & 0xFF]);
}

// --- painting ----------------------------------------------------------------

std::vector<std::uint32_t> Desktop::render(const Window& w, bool client_only, long long max_width,
                                           long long max_height, long long& width, long long& height) const {
    const Rect outer = window_rect(w);
    const Rect client = client_rect(w);
    const Rect area = client_only ? client : outer;
    width = std::clamp(area.width(), 0LL, max_width);
    height = std::clamp(area.height(), 0LL, max_height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width * height));
    const long long surface_height =
        w.surface_width == 0 ? 0 : static_cast<long long>(w.surface.size()) / w.surface_width;
    for (long long y = 0; y < height; ++y) {
        for (long long x = 0; x < width; ++x) {
            const Point p{area.left + x, area.top + y};
            std::uint32_t colour = kFrameColor;
            if (client.contains(p)) {
                const long long cx = p.x - client.left, cy = p.y - client.top;
                colour = cx < w.surface_width && cy < surface_height
                             ? w.surface[static_cast<std::size_t>(cy * w.surface_width + cx)]
                             : kClientColor;
            }
            pixels[static_cast<std::size_t>(y * width + x)] = colour;
        }
    }
    return pixels;
}

bool Desktop::print_window(Hwnd hwnd, GdiHandle hdc, unsigned flags) {
    const Window* w = find(hwnd);
    const DeviceContext* dc = gdi_.dc(hdc);
    if (w == nullptr || dc == nullptr || !dc->memory) return false;
    Bitmap* drawn = gdi_.drawn_into(*dc);
    if (drawn == nullptr) return true;  // the stock bitmap: nothing to see
    Bitmap& target = *drawn;
    long long width = 0, height = 0;
    const std::vector<std::uint32_t> pixels =
        render(*w, (flags & PW_CLIENTONLY) != 0, target.width, target.height, width, height);
    for (long long y = 0; y < height; ++y) {
        for (long long x = 0; x < width; ++x) {
            target.pixels[static_cast<std::size_t>(y * target.width + x)] =
                pixels[static_cast<std::size_t>(y * width + x)];
        }
    }
    return true;
}

Desktop& desktop() {
    static Desktop instance;
    return instance;
}

}  // namespace simdesk
