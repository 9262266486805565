// The desktop as a whole: its reset, the monitors, DPI virtualisation, the
// system metrics and colours.
#include "desktop.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "win32.hpp"

namespace simdesk {

using namespace win32;

namespace {

// In double: far-off windows would overflow the square of a 64-bit distance.
double distance_squared(Point p, const Rect& r) {
    // Distance along one axis, 0 inside. The right edge is exclusive, hence the + 1: for a monitor
    // from 0 to 1920, x = 1919 gives 0 and x = 1920 gives 1.
    const auto dx = static_cast<double>(p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - r.right + 1 : 0));
    const auto dy = static_cast<double>(p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - r.bottom + 1 : 0));
    return dx * dx + dy * dy;
}

}  // namespace

// Shares reset(), so a new desktop and a reset one start with the same state.
Desktop::Desktop() { reset(); }

// Puts back the start state in place. Thread entries, the script thread's id, the fonts and the
// timer id counter survive, since threads may still be running and waiting on this object.
void Desktop::reset() {
    monitors_ = {Rect{0, 0, 1920, 1080}};
    scale_ = 1.0;
    dpi_aware_ = false;
    awareness_set_ = false;
    awareness_ = 0;
    windows_.clear();
    timers_.clear();
    z_order_.clear();
    classes_.clear();
    next_atom_ = 0;
    // Needs the class table emptied and the atom counter at 0 first, so that the system classes
    // are the first ones registered after each reset.
    register_system_classes();
    next_hwnd_ = kFirstHwnd;
    queue_.clear();
    cursor_ = {};
    held_ = 0;
    keys_ = {};
    foreground_ = 0;
    focus_ = 0;
    foreground_locked_ = false;
    input_since_activation_ = false;
    last_down_ = {};
    clock_skew_ = {};
    // Its reset takes memory_, so it runs before memory_ itself is reset.
    clipboard_.reset(memory_);
    memory_.reset();
    gdi_.reset();
    menus_.reset();
    // Every wait ends; the threads run as programs get WM_QUIT.
    for (auto& [id, t] : threads_) {
        // The items are shared with their senders, so the mark reaches a waiting sender even after
        // the queue drops its own pointer.
        for (const auto& item : t.sent) item->abandoned = true;
        t.sent.clear();
        t.keys.reset();
        t.last = {};
        // The script's thread goes on after a reset, and an ended thread has no loop left to stop.
        t.quit = id != script_thread_ && !t.ended;
        t.quit_code = 0;
    }
    wait_limit_ = std::chrono::milliseconds(10000);
    // Raised before the wake-up, so that a wait that wakes can tell a reset has happened and end.
    ++epoch_;
    desktop_lock().notify_all();
}

// --- monitors and metrics ----------------------------------------------------

void Desktop::set_monitors(std::vector<Rect> monitors, double scale) {
    // Every check comes before the first assignment, so a refused layout leaves the old monitors
    // and scale in force.
    if (monitors.empty()) throw std::invalid_argument("at least one monitor is needed");
    if (monitors[0].left != 0 || monitors[0].top != 0)
        throw std::invalid_argument("the primary (first) monitor must sit at (0, 0)");
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(scale >= 1.0 && scale <= 5.0))
        throw std::invalid_argument("the scale factor must be between 1.0 and 5.0 (100 % to 500 %)");
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const Rect& m = monitors[i];
        if (m.width() <= 0 || m.height() <= 0)
            throw std::invalid_argument("monitor width and height must be positive");
        // Comparing with the earlier monitors alone covers each pair once.
        for (std::size_t j = 0; j < i; ++j) {
            const Rect& o = monitors[j];
            // Right and bottom are exclusive, so monitors may touch: 0 to 1920 and 1920 to 3840
            // share an edge, and 1920 < 1920 is false.
            if (m.left < o.right && o.left < m.right && m.top < o.bottom && o.top < m.bottom)
                throw std::invalid_argument("monitors must not overlap");
        }
    }
    monitors_ = std::move(monitors);
    scale_ = scale;
    // Clamps the cursor again, as it may lie outside the new virtual screen.
    set_cursor(cursor_);
}

// The smallest box around all monitors. Its left and top can be negative: a monitor from -1280 to
// 0 beside a 1920 wide primary gives -1280 to 1920, width 3200. With uneven monitors it also holds
// points that are on none of them.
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
    // At scale 1.5 a width of 1920 is seen as 1280.
    return std::llround(static_cast<double>(physical) / scale_);
}

Point Desktop::to_physical(Point seen) const { return {to_physical_units(seen.x), to_physical_units(seen.y)}; }

// Inverse of to_process_units up to rounding: at scale 1.5, physical 1 is seen as 1, which goes
// back to 2. Don't rely on an exact round trip.
long long Desktop::to_physical_units(long long seen) const {
    if (dpi_aware_) return seen;
    return std::llround(static_cast<double>(seen) * scale_);
}

// GetSysColor: Windows 10's default colours (0x00BBGGRR).
long long Desktop::sys_colorref(int index) {
    // Blue is the high byte: 0xD77800 has blue 0xD7, green 0x78 and red 0. Drawing code goes
    // through sys_colour, which converts to a Colour.
    switch (index) {
        case COLOR_SCROLLBAR: return 0xC8C8C8;
        case COLOR_BACKGROUND: return 0x000000;
        case COLOR_ACTIVECAPTION: return 0xD1B499;
        case COLOR_WINDOW: return 0xFFFFFF;
        case COLOR_WINDOWFRAME: return 0x646464;
        case COLOR_WINDOWTEXT: return 0x000000;
        case COLOR_CAPTIONTEXT: return 0x000000;
        case COLOR_HIGHLIGHT: return 0xD77800;
        case COLOR_HIGHLIGHTTEXT: return 0xFFFFFF;
        case COLOR_BTNFACE: return 0xF0F0F0;
        case COLOR_BTNSHADOW: return 0xA0A0A0;
        case COLOR_GRAYTEXT: return 0x6D6D6D;
        case COLOR_BTNTEXT: return 0x000000;
        case COLOR_3DDKSHADOW: return 0x696969;
        case COLOR_3DLIGHT: return 0xE3E3E3;
        case 4: return 0xF0F0F0;  // COLOR_MENU
        case 7: return 0x000000;  // COLOR_MENUTEXT
        case 20: return 0xFFFFFF;  // COLOR_3DHIGHLIGHT
        default: return 0x000000;
    }
}

// Sizes and positions taken from the monitors are turned into the process's units; the fixed
// frame, icon and scroll bar sizes are returned as they are, whatever the scale and awareness.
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
        // A count, not a length, so it is not scaled.
        case SM_CMONITORS: return static_cast<long long>(monitors_.size());
        case SM_CXDOUBLECLK: return kDoubleClickWidth;
        case SM_CYDOUBLECLK: return kDoubleClickHeight;
        // Frames, captions and menus, as the frames are drawn (frame_insets);
        // a maximized window fills its monitor, so its size is the monitor's.
        case SM_CXBORDER:
        case SM_CYBORDER: return kBorder;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return kFixedFrame;
        case SM_CXFRAME:
        case SM_CYFRAME: return kSizeFrame;
        case SM_CXPADDEDBORDER: return kPaddedBorder;
        case SM_CXEDGE:
        case SM_CYEDGE: return kEdge;
        case SM_CYCAPTION:
        case SM_CYSMCAPTION: return kCaption;
        case SM_CXSIZE: return 36;  // a caption button
        case SM_CYSIZE:
        case SM_CXSMSIZE:
        case SM_CYSMSIZE: return kCaption - 1;
        case SM_CYMENU: return kMenuBar;
        case SM_CXMENUSIZE:
        case SM_CYMENUSIZE: return kMenuBar - 1;
        case SM_CXMENUCHECK:
        case SM_CYMENUCHECK: return 15;
        case SM_CXMINIMIZED: return kMinimizedWidth;
        case SM_CYMINIMIZED: return kMinimizedHeight;
        case SM_CXMIN:
        case SM_CXMINTRACK: return 136;
        case SM_CYMIN:
        case SM_CYMINTRACK: return 39;
        case SM_CXMAXIMIZED:
        case SM_CXFULLSCREEN: return to_process_units(primary.width());
        case SM_CYMAXIMIZED: return to_process_units(primary.height());
        // The caption is taken off after scaling, being in 96 DPI pixels already: 1080 at scale
        // 1.0 gives 1057.
        case SM_CYFULLSCREEN: return to_process_units(primary.height()) - kCaption;
        case SM_CXMAXTRACK: return to_process_units(box.width());
        case SM_CYMAXTRACK: return to_process_units(box.height());
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        // Scroll bars: the vertical one's width and arrows, the horizontal one's height and arrows, the thumbs.
        case SM_CXVSCROLL:
        case SM_CYVSCROLL:
        case SM_CYHSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB: return kScrollBar;
        // As GetSystemMetrics does, an unknown index gives 0 and not a failure.
        default: return 0;
    }
}

// A point on a monitor has distance 0 to it and so finds that one; others find the nearest. The
// list is never empty, as reset() fills it and set_monitors() refuses an empty one. The reference
// lasts until the monitors are replaced.
const Rect& Desktop::monitor_near(Point p) const {
    const Rect* best = &monitors_.front();
    double best_distance = distance_squared(p, *best);
    for (const Rect& m : monitors_) {
        const double d = distance_squared(p, m);
        // Strictly less, so on a tie the earlier monitor wins, and the primary before all others.
        if (d < best_distance) {
            best = &m;
            best_distance = d;
        }
    }
    return *best;
}

Desktop& desktop() {
    // Built on the first call, which C++ makes happen once even when several threads call
    // together. Access after that is not guarded here.
    static Desktop instance;
    return instance;
}

}  // namespace simdesk
