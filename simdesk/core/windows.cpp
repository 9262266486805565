// Windows: creation and destruction, their rectangles and show state, the
// Z-order, the window longs, hit testing and lookup by class and title.
#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "desktop.hpp"
#include "text.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

namespace {

constexpr Hwnd kHwndStep = 2;

// Where Windows parks minimized top-level windows, and their iconic size.
constexpr Rect kMinimizedRect{-32000, -32000, -32000 + 160, -32000 + 28};

constexpr long long kStyleStateBits = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE;

}  // namespace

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

namespace {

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

}  // namespace simdesk
