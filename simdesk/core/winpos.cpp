// Where windows are: their rectangles and show state, the Z-order, the
// window longs, and hit testing.
#include <algorithm>

#include "desktop.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

namespace {

// Where Windows parks minimized top-level windows, and their iconic size.
constexpr Rect kMinimizedRect{-32000, -32000, -32000 + kMinimizedWidth, -32000 + kMinimizedHeight};

// These states live in the fields visible, show and enabled. Masking them out of every written
// style leaves one source of truth, from which window_long rebuilds the bits.
constexpr long long kStyleStateBits = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED;

constexpr unsigned SS_TYPEMASK = 0x1F;
constexpr unsigned SS_NOTIFY = 0x100;
// The low four bits hold a number and not separate flags, so the type must be compared for
// equality: 0x3 shares bits with BS_GROUPBOX but is another kind of button.
constexpr unsigned BS_TYPEMASK = 0xF;
constexpr unsigned BS_GROUPBOX = 0x7;

// Static controls (without SS_NOTIFY) and group boxes answer WM_NCHITTEST
// with HTTRANSPARENT: the point belongs to what lies beneath them.
bool transparent(const Window& w) {
    // Only a window with a class atom can be transparent; one without it stays solid even when its
    // class name is Static or Button.
    if (w.atom == 0) return false;
    if (w.class_name == u"Static") return (w.style & SS_NOTIFY) == 0;
    if (w.class_name == u"Button") return (w.style & BS_TYPEMASK) == BS_GROUPBOX;
    return false;
}

}  // namespace

// Gives screen coordinates. A child's normal rectangle is relative to its parent's client area, so
// this and client_rect call each other up the parent chain; each parent must still be in windows_,
// as at() throws otherwise.
Rect Desktop::window_rect(const Window& w) const {
    if (w.parent != 0) {
        const Rect client = client_rect(windows_.at(w.parent));
        // With a parent at (100, 100) and insets of 8 and 31, a child at (10, 10) lands at (118,
        // 141).
        return w.normal.moved(client.left, client.top);
    }
    switch (w.show) {
        // The normal rectangle is left untouched while the window is minimized or maximized, so
        // restoring needs no saved copy.
        case Show::minimized: return kMinimizedRect;
        case Show::maximized: {
            // The centre of the normal rectangle picks the monitor: 100, 100, 900, 700 gives (500,
            // 400).
            const Point centre{w.normal.left + w.normal.width() / 2, w.normal.top + w.normal.height() / 2};
            return monitor_near(centre);
        }
        case Show::normal: break;
    }
    return w.normal;
}

// Never returns a negative width or height: in a window too small for its frame the edges are
// clamped until they meet.
Rect Desktop::client_rect(const Window& w) const {
    const Rect r = window_rect(w);
    if (w.show == Show::minimized) return {r.left, r.top, r.left, r.top};  // an icon has no client area
    const long long left = r.left + w.insets.left;
    // A child's menu value is its control id, so only a top-level window can lose client height to
    // a menu bar.
    const bool bar = w.parent == 0 && (w.style & WS_CHILD) == 0 && menus_.bar(w.hwnd) != 0;
    // For a window 20 high at top 0 with insets of 31 and 8, this is min(31, 12) = 12. The bottom
    // below is also 12, so the client area is empty but still inside the window.
    const long long top = std::min(r.top + w.insets.top + (bar ? kMenuBar : 0), std::max(r.top, r.bottom - w.insets.bottom));
    return {left, top, std::max(left, r.right - w.insets.right), std::max(top, r.bottom - w.insets.bottom)};
}

// A window counts as shown only if it and all its ancestors are visible and none is minimized; its
// own visible flag says nothing about its parents.
bool Desktop::shown(const Window& w) const {
    if (!w.visible || w.show == Show::minimized) return false;
    return w.parent == 0 || shown(windows_.at(w.parent));
}

// Returns whether the window was visible before the call, as ShowWindow does, and not whether the
// call worked. An unknown handle also gives false.
bool Desktop::show_window(Hwnd hwnd, int cmd) {
    Window* w = find(hwnd);
    if (w == nullptr) return false;
    const bool was_visible = w->visible;
    const Show was = w->show;
    const bool child = w->parent != 0;
    switch (cmd) {
        case SW_HIDE: w->visible = false; break;
        case SW_SHOWNORMAL:
        case SW_SHOWNOACTIVATE:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            // Children are made visible but keep their show state, since window_rect places them
            // without reading it.
            if (!child) w->show = Show::normal;
            w->visible = true;
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
        case SW_FORCEMINIMIZE:
            if (!child) w->show = Show::minimized;
            w->visible = true;
            break;
        case SW_SHOWMAXIMIZED:
            if (!child) w->show = Show::maximized;
            w->visible = true;
            break;
        case SW_SHOW:
        case SW_SHOWNA: w->visible = true; break;
        default: return was_visible;  // not a command: nothing happens
    }
    const bool appeared = w->visible && !was_visible, new_size = w->show != was;
    // This sends messages, and a window procedure may destroy the window. From here on w is looked
    // up again after each call that can run one.
    if (new_size) resized(hwnd);
    // Shown, or shown at a new size: the background is erased again.
    w = find(hwnd);
    if (w != nullptr && w->visible && (appeared || new_size)) erase_background(hwnd);
    w = find(hwnd);
    if (w == nullptr || child) return was_visible;
    // ShowWindow: SW_SHOWNORMAL, SW_SHOW, SW_RESTORE, SW_SHOWMAXIMIZED (and
    // SW_SHOWDEFAULT, which stands for one of them) activate the window; the
    // NA / NOACTIVATE commands do not. Hiding or minimizing the active
    // window activates another.
    if (hwnd == foreground_ && (!w->visible || w->show == Show::minimized)) {
        activate_next();
    } else if (cmd == SW_SHOWNORMAL || cmd == SW_SHOW || cmd == SW_RESTORE || cmd == SW_SHOWMAXIMIZED ||
               cmd == SW_SHOWDEFAULT) {
        activate(hwnd);
    }
    return was_visible;
}

// Topmost windows form an unbroken run at the front of z_order_. With two topmost windows before
// two plain ones, a plain window goes in at index 2; if all are topmost, it goes at the end.
std::size_t Desktop::top_of_band(bool topmost) const {
    if (topmost) return 0;
    auto first_plain = std::find_if(z_order_.begin(), z_order_.end(),
                                    [this](Hwnd h) { return !windows_.at(h).topmost; });
    return static_cast<std::size_t>(first_plain - z_order_.begin());
}

void Desktop::unlink(Hwnd hwnd) { std::erase(z_order_, hwnd); }

// "An owned window is always above its owner in the z-order."
void Desktop::raise_owned(Hwnd owner) {
    // The owned windows are collected first because the second loop reorders z_order_, which must
    // not change while it is being walked.
    std::vector<Hwnd> owned;
    for (Hwnd h : z_order_) {
        if (windows_.at(h).owner == owner) owned.push_back(h);
    }
    auto owner_at = std::find(z_order_.begin(), z_order_.end(), owner);
    if (owner_at == z_order_.end()) return;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        const Window& o = windows_.at(*it);
        const auto pos = std::find(z_order_.begin(), z_order_.end(), *it);
        owner_at = std::find(z_order_.begin(), z_order_.end(), owner);
        // Windows already above the owner stay where they are, and one in the other band is not
        // moved, as that would break the unbroken topmost run.
        if (pos < owner_at || o.topmost != windows_.at(owner).topmost) continue;
        unlink(*it);
        // unlink shifts the entries and invalidates iterators, so the owner's place is searched
        // for again before the insertion.
        owner_at = std::find(z_order_.begin(), z_order_.end(), owner);
        z_order_.insert(owner_at, *it);
    }
}

// A false result means an unknown window or an unusable insert_after, and nothing has been changed
// by then.
bool Desktop::set_window_pos(Hwnd hwnd, Hwnd insert_after, long long x, long long y, long long cx, long long cy,
                             unsigned flags) {
    Window* w = find(hwnd);
    if (w == nullptr) return false;
    const bool child = w->parent != 0;
    const bool reorder = (flags & SWP_NOZORDER) == 0;
    const bool pseudo_handle = insert_after == HWND_TOP || insert_after == HWND_BOTTOM ||
                               insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST;
    // A real insert_after must have the same parent, because the new place is looked up in the
    // list of siblings. Top-level windows all have parent 0.
    if (reorder && !pseudo_handle) {
        const Window* after = find(insert_after);
        if (after == nullptr || after->parent != w->parent) return false;
    }

    // Kept for the comparisons further down, which decide whether size and move messages and a new
    // background are needed.
    const Rect before = w->normal;
    if ((flags & SWP_NOMOVE) == 0) w->normal = {x, y, x + w->normal.width(), y + w->normal.height()};
    if ((flags & SWP_NOSIZE) == 0) {
        // Measured from the left edge the move has just set: x = 50 with cx = 200 gives right =
        // 250. A negative size becomes 0.
        w->normal.right = w->normal.left + std::max(0LL, cx);
        w->normal.bottom = w->normal.top + std::max(0LL, cy);
    }
    const bool was_visible = w->visible;
    if (flags & SWP_SHOWWINDOW) {
        w->visible = true;
    } else if (flags & SWP_HIDEWINDOW) {
        w->visible = false;
    }
    // A window cannot be placed below itself: it is taken out of the row first, so the search
    // would miss it and it would drop to the bottom.
    if (reorder && insert_after != hwnd) {
        // For a top-level window this is z_order_ itself, so unlink below also changes row.
        std::vector<Hwnd>& row = siblings_of(*w);
        auto place = [&row, hwnd](std::size_t at) {
            row.insert(row.begin() + static_cast<std::ptrdiff_t>(std::min(at, row.size())), hwnd);
        };
        // Call this only after hwnd has left the row. To put A below B in A, B, C, the row is
        // first B, C and the index 1, giving B, A, C; the index taken earlier would be 2 and put A
        // last.
        auto below = [&row](Hwnd h) {
            return static_cast<std::size_t>(std::find(row.begin(), row.end(), h) - row.begin()) + 1;
        };
        if (child) {
            // Siblings have no topmost band.
            std::erase(row, hwnd);
            if (insert_after == HWND_BOTTOM) {
                row.push_back(hwnd);
            } else if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST || insert_after == HWND_NOTOPMOST) {
                place(0);
            } else {
                place(below(insert_after));
            }
        } else {
            switch (insert_after) {
                case HWND_TOP:
                    unlink(hwnd);
                    place(top_of_band(w->topmost));
                    break;
                case HWND_BOTTOM:
                    // The topmost flag has to go as well, or a topmost window would lie beneath
                    // plain ones and top_of_band would no longer find the border.
                    w->topmost = false;
                    unlink(hwnd);
                    z_order_.push_back(hwnd);
                    break;
                case HWND_TOPMOST:
                    w->topmost = true;
                    unlink(hwnd);
                    place(0);
                    break;
                case HWND_NOTOPMOST:
                    // A window that is already plain keeps its place. One that was topmost goes to
                    // the top of the plain band.
                    if (w->topmost) {
                        w->topmost = false;
                        // Unlinked before top_of_band runs: with its flag cleared, a window still
                        // in the topmost run would itself be taken for the first plain one.
                        unlink(hwnd);
                        place(top_of_band(false));
                    }
                    break;
                default:
                    // Just below another window, in that window's band.
                    w->topmost = windows_.at(insert_after).topmost;
                    unlink(hwnd);
                    place(below(insert_after));
                    break;
            }
            // At the bottom every other window is already above this one, so there is nothing to
            // raise.
            if (insert_after != HWND_BOTTOM) raise_owned(hwnd);
        }
    }
    // A move keeps what the window shows; a new size is erased and painted again.
    const bool new_size = w->normal.width() != before.width() || w->normal.height() != before.height();
    // A move alone also counts here, as WM_MOVE is due. The erasing below depends on size and
    // visibility only.
    if (!(w->normal == before)) resized(hwnd);
    w = find(hwnd);
    // The positioning was done, so the call succeeds even if a procedure has destroyed the window
    // meanwhile.
    if (w == nullptr) return true;
    if (w->visible && (!was_visible || new_size)) erase_background(hwnd);
    w = find(hwnd);
    if (w == nullptr || child) return true;
    // SWP_NOACTIVATE: "If this flag is not set, the window is activated".
    if (!w->visible && hwnd == foreground_) {
        activate_next();
    } else if ((flags & SWP_NOACTIVATE) == 0 && w->visible && hwnd != foreground_) {
        activate(hwnd);
    }
    return true;
}

void Desktop::move_window(Hwnd hwnd, long long x, long long y, long long cx, long long cy) {
    // SWP_NOZORDER makes the 0 passed as insert_after irrelevant; without it, 0 would be HWND_TOP
    // and raise the window.
    set_window_pos(hwnd, 0, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// WM_SIZE and WM_MOVE to a built window whose rectangle changed.
void Desktop::resized(Hwnd hwnd) {
    const Window* w = find(hwnd);
    if (w == nullptr || !w->built) return;
    const Rect client = client_rect(*w);
    const long long kind = w->show == Show::minimized   ? SIZE_MINIMIZED
                           : w->show == Show::maximized ? SIZE_MAXIMIZED
                                                        : SIZE_RESTORED;
    // A window of 800 by 600 with insets of 8, 31, 8 and 8 has a client area of 784 by 561, packed
    // as 0x02310310 with the width in the low half.
    notify(hwnd, {WM_SIZE, kind, make_long(static_cast<unsigned long long>(client.width()),
                                            static_cast<unsigned long long>(client.height()))});
    // The WM_SIZE handler may have moved or destroyed the window, so the origin for WM_MOVE is
    // worked out from a fresh lookup.
    w = find(hwnd);
    if (w == nullptr) return;
    // WM_MOVE: the client area's origin, in the parent's client coordinates for a child.
    Point origin{client_rect(*w).left, client_rect(*w).top};
    if (w->parent != 0) {
        const Rect parent = client_rect(windows_.at(w->parent));
        origin = {origin.x - parent.left, origin.y - parent.top};
    }
    // Negative coordinates keep their low 16 bits: a minimized window's -32000 is sent as 0x8300,
    // and the receiver must read each half as signed.
    notify(hwnd, {WM_MOVE, 0, make_long(static_cast<unsigned long long>(origin.x),
                                        static_cast<unsigned long long>(origin.y))});
}

long long Desktop::window_long(const Window& w, int index) const {
    switch (index) {
        case GWL_STYLE:
            // A visible, enabled window with the stored style 0x00CF0000 reads as 0x10CF0000.
            return as_int32(w.style | (w.visible ? WS_VISIBLE : 0) | (w.enabled ? 0 : WS_DISABLED) |
                            (w.show == Show::minimized ? WS_MINIMIZE : 0) |
                            (w.show == Show::maximized ? WS_MAXIMIZE : 0));
        case GWL_EXSTYLE: return as_int32(w.exstyle | (w.topmost ? WS_EX_TOPMOST : 0));
        case GWL_ID: return as_int32(w.id);
        case GWL_HINSTANCE: return w.instance;
        default: return 0;
    }
}

long long Desktop::set_window_long(Window& w, int index, long long value) {
    // Read before the change and with the state bits included, so a caller can change one bit of
    // this value and write it back; the masks below drop the state bits again.
    const long long previous = window_long(w, index);
    // The show state, the enabled state and the topmost band have calls of
    // their own; their mirror bits cannot be written.
    switch (index) {
        case GWL_STYLE: w.style = as_int32(value) & ~kStyleStateBits; break;
        case GWL_EXSTYLE: w.exstyle = as_int32(value) & ~WS_EX_TOPMOST; break;
        case GWL_ID: w.id = as_int32(value); break;
        // Any other index, GWL_HINSTANCE included, stores nothing and still returns what
        // window_long reads for it.
        default: break;
    }
    return previous;
}

// WindowFromPoint "does not retrieve a handle to a hidden or disabled
// window": a disabled or transparent child gives the point to what lies
// beneath it. A disabled top-level window is found, and takes no input.
bool Desktop::layered_hole(const Window& w, Point p) {
    // The style alone does not open holes; the layered attributes must have been set as well.
    if ((w.exstyle & WS_EX_LAYERED) == 0 || !w.layered.set) return false;
    if (w.exstyle & WS_EX_TRANSPARENT) return true;
    if ((w.layered.flags & LWA_ALPHA) && w.layered.alpha == 0) return true;
    if ((w.layered.flags & LWA_COLORKEY) == 0) return false;
    const Rect r = window_rect(w);
    long long width = 0, height = 0;
    // Rendering is limited to the part up to and including the point: 20 pixels from the left edge
    // needs 21 columns. The caller must have checked that the point is inside the window, or the
    // offsets could be negative.
    const std::vector<Colour> pixels = render(w, false, p.x - r.left + 1, p.y - r.top + 1, width, height);
    const long long x = p.x - r.left, y = p.y - r.top;
    // The returned size may be smaller than what was asked for, so both bounds are checked before
    // the row-by-row index is used.
    return x < width && y < height && pixels[static_cast<std::size_t>(y * width + x)] == w.layered.key;
}

Hwnd Desktop::window_from_point(Point p) {
    for (Hwnd h : z_order_) {
        const Window& top = windows_.at(h);
        // layered_hole comes last because it relies on the point being inside the rectangle and
        // may have to render. A window that fails any test passes the point to the next one down.
        if (!shown(top) || !window_rect(top).contains(p) || layered_hole(top, p)) continue;
        Hwnd found = h;
        for (bool deeper = true; deeper;) {
            deeper = false;
            const Window& parent = windows_.at(found);
            // A point on the frame, caption or menu bar belongs to this window, and its children
            // are not searched.
            if (!client_rect(parent).contains(p)) break;
            for (Hwnd c : parent.children) {
                const Window& child = windows_.at(c);
                // The plain visible flag is enough here, since each ancestor was tested on the way
                // down. The first match in list order wins where siblings overlap.
                if (child.visible && child.enabled && !transparent(child) && window_rect(child).contains(p)) {
                    found = c;
                    deeper = true;
                    break;
                }
            }
        }
        // The topmost window that takes the point settles the answer; windows beneath it are not
        // tried even if no child matched.
        return found;
    }
    return 0;
}

}  // namespace simdesk
