// The ScrollBar control: a horizontal or vertical (SBS_VERT) bar with two
// arrows, a track and a thumb, whose range, page and position the program
// sets (SBM_SETRANGE, SBM_SETPOS, SBM_SETSCROLLINFO). A scroll bar moves
// nothing itself: a click on an arrow or the track, a drag of the thumb, or
// the arrow keys, Page Up/Down, Home and End while it has the focus tell its
// parent with WM_HSCROLL or WM_VSCROLL (the code in the low word of wParam,
// the thumb's position in the high word, the bar in lParam), ending with
// SB_ENDSCROLL; the parent sets the new position.
//
// Not modelled: the size box styles (SBS_SIZEBOX, SBS_SIZEGRIP: the parent's
// resizing), refused when the window is made; the repeat of a held arrow
// (one press, one SB_LINEUP or SB_LINEDOWN). The desktop's input makes no
// WM_MOUSEMOVE, so a dragged thumb is let go where the button comes up
// (SB_THUMBTRACK follows a WM_MOUSEMOVE sent to the bar).
#include <algorithm>
#include <cstring>

#include "controls.hpp"
#include "errors.hpp"

namespace simdesk::controls {

using namespace win32;

namespace {

constexpr long long kMinThumb = 8;
constexpr Colour kTrack = 0xF0F0F0;
constexpr Colour kThumb = 0xCDCDCD;
constexpr Colour kArrow = 0x606060;
constexpr Colour kDisabledArrow = 0xBFBFBF;

// The parts of a bar, in order along it.
enum class Part { none, up, page_up, thumb, page_down, down };

class ScrollBar final : public Control {
  public:
    explicit ScrollBar(const Window& w) : vertical((w.style & SBS_VERT) != 0) {}
    bool vertical;
    // "The default range for a scroll bar control is empty (both the
    // minimum and maximum values are zero)."
    long long min = 0, max = 0, page = 0, pos = 0, track = 0;
    unsigned arrows_disabled = 0;  // ESB_DISABLE_LTUP | ESB_DISABLE_RTDN
    bool tracking = false;
    Part pressed = Part::none;

    // The highest position: the last page starts there.
    long long top_position() const { return std::max(min, max - std::max(0LL, page - 1)); }
    void paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const override;
};

ScrollBar* bar_of(Desktop& d, Hwnd hwnd) { return state_of<ScrollBar>(d, hwnd); }

struct Geometry {
    long long length = 0;     // along the bar
    long long thickness = 0;  // across it
    long long arrow = 0;      // each arrow's length
    long long thumb_start = 0, thumb_end = 0;
};

Geometry geometry(const Desktop& d, const Window& w, const ScrollBar& b) {
    const Rect c = d.client_rect(w);
    Geometry g;
    g.length = b.vertical ? c.height() : c.width();
    g.thickness = b.vertical ? c.width() : c.height();
    g.arrow = std::min(g.thickness, g.length / 2);
    const long long track = std::max(0LL, g.length - 2 * g.arrow);
    const long long span = b.max - b.min + 1;
    long long thumb = b.page > 0 && span > 0 ? track * b.page / span : g.arrow;
    thumb = std::clamp(thumb, std::min(kMinThumb, track), track);
    const long long room = track - thumb, steps = b.top_position() - b.min;
    g.thumb_start = g.arrow + (steps > 0 ? room * (b.pos - b.min) / steps : 0);
    g.thumb_end = g.thumb_start + thumb;
    return g;
}

Part part_at(const Geometry& g, long long along) {
    if (along < 0 || along >= g.length) return Part::none;
    if (along < g.arrow) return Part::up;
    if (along >= g.length - g.arrow) return Part::down;
    if (along < g.thumb_start) return Part::page_up;
    if (along < g.thumb_end) return Part::thumb;
    return Part::page_down;
}

// A position set by the program, kept within the range.
long long clamp_position(const ScrollBar& b, long long pos) { return std::clamp(pos, b.min, b.top_position()); }

void tell_parent(Desktop& d, Hwnd hwnd, const ScrollBar& b, long long code, long long pos = 0) {
    const Window* w = d.find(hwnd);
    if (w == nullptr) return;
    const Hwnd to = w->parent != 0 ? w->parent : w->owner;
    if (to == 0) return;
    d.send(to, {b.vertical ? WM_VSCROLL : WM_HSCROLL, make_long(static_cast<unsigned long long>(code), static_cast<unsigned long long>(pos) & 0xFFFF), hwnd});
}

// The position a point along the track stands for while the thumb is dragged.
long long position_at(const Geometry& g, const ScrollBar& b, long long along, long long grip) {
    const long long room = std::max(0LL, g.length - 2 * g.arrow - (g.thumb_end - g.thumb_start));
    if (room == 0) return b.min;
    const long long offset = std::clamp(along - grip - g.arrow, 0LL, room);
    return b.min + (offset * (b.top_position() - b.min) + room / 2) / room;
}

void ScrollBar::paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const {
    canvas.fill(client, kTrack);
    const Geometry g = geometry(desktop, w, *this);
    auto span = [&](long long from, long long to) {
        return vertical ? Rect{0, from, g.thickness, to} : Rect{from, 0, to, g.thickness};
    };
    const bool enabled = desktop.enabled(w);
    if (enabled && max > min) canvas.fill(span(g.thumb_start, g.thumb_end), kThumb);
    // The arrows: small triangles pointing away from the track.
    auto arrow = [&](long long start, bool towards_start, bool disabled) {
        const long long centre = start + g.arrow / 2, middle = g.thickness / 2;
        const Colour ink = disabled || !enabled ? kDisabledArrow : kArrow;
        for (long long i = 0; i < 4; ++i) {
            const long long at = towards_start ? centre - 2 + i : centre + 1 - i;
            const Rect r = vertical ? Rect{middle - i, at, middle + i + 1, at + 1} : Rect{at, middle - i, at + 1, middle + i + 1};
            canvas.fill(r, ink);
        }
    };
    arrow(0, true, (arrows_disabled & ESB_DISABLE_LTUP) != 0);
    arrow(g.length - g.arrow, false, (arrows_disabled & ESB_DISABLE_RTDN) != 0);
}

// SCROLLINFO: cbSize, fMask, nMin, nMax, nPage, nPos, nTrackPos.
constexpr std::size_t kScrollInfoSize = 28;

bool read_scroll_info(Desktop& d, long long address, std::int32_t (&info)[7]) {
    const auto at = static_cast<std::uintptr_t>(address);
    d.memory().check(at, 8, false);
    std::memcpy(info, reinterpret_cast<const void*>(at), 8);
    // "cbSize: the size, in bytes, of this structure"; the one without
    // nTrackPos is taken too, as Windows takes it.
    if (info[0] != kScrollInfoSize && info[0] != kScrollInfoSize - 4) return false;
    d.memory().check(at, static_cast<std::size_t>(info[0]), false);
    std::memcpy(info, reinterpret_cast<const void*>(at), static_cast<std::size_t>(info[0]));
    return true;
}

// SBM_SETSCROLLINFO: the fields fMask names; the position afterwards.
long long set_scroll_info(Desktop& d, Hwnd hwnd, ScrollBar& b, const Message& m) {
    std::int32_t info[7] = {};
    if (!read_scroll_info(d, m.lparam, info)) return 0;
    const auto mask = static_cast<unsigned>(info[1]);
    if (mask & SIF_RANGE) {
        b.min = info[2];
        b.max = std::max<long long>(info[2], info[3]);
    }
    if (mask & SIF_PAGE) b.page = std::clamp<long long>(static_cast<std::uint32_t>(info[4]), 0, b.max - b.min + 1);
    if (mask & SIF_POS) b.pos = info[5];
    b.pos = clamp_position(b, b.pos);
    if (m.wparam != 0) d.invalidate(hwnd);
    return b.pos;
}

long long get_scroll_info(Desktop& d, const ScrollBar& b, const Message& m) {
    std::int32_t info[7] = {};
    if (!read_scroll_info(d, m.lparam, info)) return 0;
    const auto mask = static_cast<unsigned>(info[1]);
    if (mask & SIF_RANGE) {
        info[2] = static_cast<std::int32_t>(b.min);
        info[3] = static_cast<std::int32_t>(b.max);
    }
    if (mask & SIF_PAGE) info[4] = static_cast<std::int32_t>(b.page);
    if (mask & SIF_POS) info[5] = static_cast<std::int32_t>(b.pos);
    if ((mask & SIF_TRACKPOS) && info[0] == kScrollInfoSize) info[6] = static_cast<std::int32_t>(b.tracking ? b.track : b.pos);
    d.memory().write(static_cast<std::uintptr_t>(m.lparam), info, static_cast<std::size_t>(info[0]));
    return (mask & (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)) != 0 ? 1 : 0;
}

// SCROLLBARINFO: cbSize, rcScrollBar, dxyLineButton, xyThumbTop,
// xyThumbBottom, reserved, rgstate[6] (the bar, the up arrow, the page up
// area, the thumb, the page down area, the down arrow).
long long get_scroll_bar_info(Desktop& d, const Window& w, const ScrollBar& b, long long address) {
    const auto at = static_cast<std::uintptr_t>(address);
    d.memory().check(at, 4, false);
    std::int32_t size = 0;
    std::memcpy(&size, reinterpret_cast<const void*>(at), 4);
    if (size != 60) return 0;
    const Geometry g = geometry(d, w, b);
    const Rect r = d.window_rect(w);
    constexpr std::int32_t kUnavailable = 0x1, kPressed = 0x8, kInvisible = 0x8000;
    const bool off = !d.enabled(w) || b.max <= b.min;
    auto pressed = [&](Part p) { return b.pressed == p ? kPressed : 0; };
    const std::int32_t values[15] = {
        60,
        static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top), static_cast<std::int32_t>(r.right),
        static_cast<std::int32_t>(r.bottom),
        static_cast<std::int32_t>(g.arrow), static_cast<std::int32_t>(g.thumb_start), static_cast<std::int32_t>(g.thumb_end),
        0,
        off ? kUnavailable : 0,
        ((b.arrows_disabled & ESB_DISABLE_LTUP) || off ? kUnavailable : 0) | pressed(Part::up),
        pressed(Part::page_up),
        off ? kInvisible : pressed(Part::thumb),
        pressed(Part::page_down),
        ((b.arrows_disabled & ESB_DISABLE_RTDN) || off ? kUnavailable : 0) | pressed(Part::down),
    };
    d.memory().write(at, values, sizeof values);
    return 1;
}

long long along(const ScrollBar& b, long long lparam) {
    return b.vertical ? static_cast<std::int16_t>(hiword(lparam)) : static_cast<std::int16_t>(loword(lparam));
}

Answer handle(Desktop& d, Hwnd hwnd, Window& w, ScrollBar& b, const Message& m) {
    switch (m.msg) {
        case WM_CREATE:
            if (w.style & (SBS_SIZEBOX | SBS_SIZEGRIP)) not_modelled("ScrollBar", "a size box (SBS_SIZEBOX, SBS_SIZEGRIP)");
            return 0;
        case WM_ENABLE: d.invalidate(hwnd); return 0;
        // "If the position of the scroll box changed, the return value is
        // the previous position of the scroll box."
        case SBM_SETPOS: {
            const long long previous = b.pos;
            b.pos = clamp_position(b, as_int32(m.wparam));
            if (m.lparam != 0) d.invalidate(hwnd);
            return previous;
        }
        case SBM_GETPOS: return b.pos;
        case SBM_SETRANGE:
        case SBM_SETRANGEREDRAW: {
            const long long previous = b.pos;
            b.min = as_int32(m.wparam);
            b.max = std::max(b.min, static_cast<long long>(as_int32(m.lparam)));
            b.page = std::min(b.page, b.max - b.min + 1);
            b.pos = clamp_position(b, b.pos);
            if (m.msg == SBM_SETRANGEREDRAW) d.invalidate(hwnd);
            return b.pos != previous ? previous : 0;
        }
        case SBM_GETRANGE: {
            const auto min = static_cast<std::int32_t>(b.min), max = static_cast<std::int32_t>(b.max);
            if (m.wparam != 0) d.memory().write(static_cast<std::uintptr_t>(m.wparam), &min, 4);
            if (m.lparam != 0) d.memory().write(static_cast<std::uintptr_t>(m.lparam), &max, 4);
            return 0;
        }
        case SBM_ENABLE_ARROWS:
            b.arrows_disabled = static_cast<unsigned>(m.wparam) & ESB_DISABLE_BOTH;
            d.invalidate(hwnd);
            return 1;
        case SBM_SETSCROLLINFO: return set_scroll_info(d, hwnd, b, m);
        case SBM_GETSCROLLINFO: return get_scroll_info(d, b, m);
        case SBM_GETSCROLLBARINFO: return get_scroll_bar_info(d, w, b, m.lparam);
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (w.style & WS_TABSTOP) d.set_focus(hwnd, w.thread_id);
            ScrollBar* again = bar_of(d, hwnd);
            const Window* now = d.find(hwnd);
            if (again == nullptr || now == nullptr) return 0;
            const Geometry g = geometry(d, *now, *again);
            const Part part = part_at(g, along(*again, m.lparam));
            again->pressed = part;
            switch (part) {
                case Part::up:
                    if ((again->arrows_disabled & ESB_DISABLE_LTUP) == 0) tell_parent(d, hwnd, *again, SB_LINEUP);
                    break;
                case Part::down:
                    if ((again->arrows_disabled & ESB_DISABLE_RTDN) == 0) tell_parent(d, hwnd, *again, SB_LINEDOWN);
                    break;
                case Part::page_up: tell_parent(d, hwnd, *again, SB_PAGEUP); break;
                case Part::page_down: tell_parent(d, hwnd, *again, SB_PAGEDOWN); break;
                case Part::thumb:
                    again->tracking = true;
                    again->track = again->pos;
                    break;
                case Part::none: break;
            }
            d.invalidate(hwnd);
            return 0;
        }
        // The thumb follows the mouse, and is let go where the button comes up.
        case WM_MOUSEMOVE: {
            if (!b.tracking) return 0;
            const Geometry g = geometry(d, w, b);
            b.track = position_at(g, b, along(b, m.lparam), (g.thumb_end - g.thumb_start) / 2);
            tell_parent(d, hwnd, b, SB_THUMBTRACK, b.track);
            return 0;
        }
        case WM_LBUTTONUP: {
            if (b.pressed == Part::none) return 0;
            if (b.tracking) {
                const Geometry g = geometry(d, w, b);
                b.track = position_at(g, b, along(b, m.lparam), (g.thumb_end - g.thumb_start) / 2);
            }
            const bool was_tracking = b.tracking;
            b.tracking = false;
            b.pressed = Part::none;
            d.invalidate(hwnd);
            if (was_tracking) tell_parent(d, hwnd, b, SB_THUMBPOSITION, b.track);
            if (ScrollBar* again = bar_of(d, hwnd)) tell_parent(d, hwnd, *again, SB_ENDSCROLL);
            return 0;
        }
        case WM_KEYDOWN: {
            long long code = -1;
            switch (static_cast<unsigned>(m.wparam) & 0xFF) {
                case VK_UP:
                case VK_LEFT: code = SB_LINEUP; break;
                case VK_DOWN:
                case VK_RIGHT: code = SB_LINEDOWN; break;
                case VK_PRIOR: code = SB_PAGEUP; break;
                case VK_NEXT: code = SB_PAGEDOWN; break;
                case VK_HOME: code = SB_TOP; break;
                case VK_END: code = SB_BOTTOM; break;
                default: break;
            }
            if (code >= 0) tell_parent(d, hwnd, b, code);
            return 0;
        }
        case WM_KEYUP: {
            const unsigned vk = static_cast<unsigned>(m.wparam) & 0xFF;
            if (vk == VK_UP || vk == VK_LEFT || vk == VK_DOWN || vk == VK_RIGHT || vk == VK_PRIOR || vk == VK_NEXT ||
                vk == VK_HOME || vk == VK_END)
                tell_parent(d, hwnd, b, SB_ENDSCROLL);
            return 0;
        }
        default: return std::nullopt;
    }
}

}  // namespace

long long scrollbar_proc(Desktop& d, Hwnd hwnd, const Message& m) { return control_proc<ScrollBar, handle>(d, hwnd, m); }

namespace {

constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2;

// The state a bar names: a window's standard bar or a scroll bar control's.
struct Bar {
    long long *min, *max, *page, *pos;
    const long long* track;  // the dragged thumb's, or the position
};

Bar bar_named(Desktop& d, Hwnd hwnd, int which) {
    Window* w = d.find(hwnd);
    if (w == nullptr) throw Failure(win32::ERROR_INVALID_WINDOW_HANDLE);
    if (which == SB_CTL) {
        ScrollBar* b = bar_of(d, hwnd);
        if (b == nullptr) throw Failure(ERROR_NO_SCROLLBARS);
        return {&b->min, &b->max, &b->page, &b->pos, b->tracking ? &b->track : &b->pos};
    }
    if (which != SB_HORZ && which != SB_VERT) throw Failure(win32::ERROR_INVALID_PARAMETER);
    Window::ScrollState& s = w->scroll_bars[which];
    return {&s.min, &s.max, &s.page, &s.pos, &s.pos};
}

long long style_of(int which) { return which == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

}  // namespace

// SetScrollInfo: the page within the range, the position within the range
// less the last page. A window's standard bar shows when its range is
// needed and hides when not, unless SIF_DISABLENOSCROLL keeps it.
long long set_scroll_info(Desktop& d, Hwnd hwnd, int which, const ScrollInfo& info, bool redraw) {
    const Bar bar = bar_named(d, hwnd, which);
    if (info.mask & SIF_RANGE) {
        // "The range ... cannot be greater than MAXLONG."
        if (info.max - info.min > 0x7FFFFFFFLL) throw Failure(win32::ERROR_INVALID_PARAMETER);
        *bar.min = info.min;
        *bar.max = std::max(info.min, info.max);
    }
    if (info.mask & SIF_PAGE) *bar.page = std::clamp(info.page, 0LL, *bar.max - *bar.min + 1);
    if (info.mask & SIF_POS) *bar.pos = info.pos;
    *bar.page = std::min(*bar.page, *bar.max - *bar.min + 1);
    *bar.pos = std::clamp(*bar.pos, *bar.min, std::max(*bar.min, *bar.max - std::max(0LL, *bar.page - 1)));
    if (which != SB_CTL && (info.mask & (SIF_RANGE | SIF_PAGE))) {
        Window* w = d.find(hwnd);
        const bool needed = *bar.max > *bar.min && *bar.page <= *bar.max - *bar.min;
        if (needed || (info.mask & SIF_DISABLENOSCROLL)) {
            w->style |= style_of(which);
        } else {
            w->style &= ~style_of(which);
        }
    }
    if (redraw) d.invalidate(hwnd);
    return *bar.pos;
}

// GetScrollInfo: a window without the bar has none to give.
ScrollInfo get_scroll_info(Desktop& d, Hwnd hwnd, int which, unsigned mask) {
    const Bar bar = bar_named(d, hwnd, which);
    if (which != SB_CTL && (d.find(hwnd)->style & style_of(which)) == 0) throw Failure(ERROR_NO_SCROLLBARS);
    ScrollInfo info;
    info.mask = mask;
    if (mask & SIF_RANGE) {
        info.min = *bar.min;
        info.max = *bar.max;
    }
    if (mask & SIF_PAGE) info.page = *bar.page;
    if (mask & SIF_POS) info.pos = *bar.pos;
    if (mask & SIF_TRACKPOS) info.track = *bar.track;
    if ((mask & (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)) == 0) throw Failure(win32::ERROR_INVALID_PARAMETER);
    return info;
}

}  // namespace simdesk::controls
