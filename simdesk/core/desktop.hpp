// The simulated desktop: monitors, DPI, top-level windows, Z-order, the cursor,
// the mouse buttons and the posted-message queue.
//
// Like the real one it is process-global state. It knows nothing of Python:
// window procedures are Python callables and live in the Python face
// (face/message.cpp); the plain C exports for ctypes (exports.cpp) use this
// class alone. Its members are defined by subsystem: desktop.cpp (monitors,
// DPI, metrics), windows.cpp, message.cpp, focus.cpp, input.cpp, gdi.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clipboard.hpp"
#include "gdi.hpp"
#include "memory.hpp"

namespace simdesk {

// Coordinates are 64-bit so that sums of any two 32-bit inputs cannot overflow.
struct Point {
    long long x = 0;
    long long y = 0;
};

struct Rect {
    long long left = 0;
    long long top = 0;
    long long right = 0;
    long long bottom = 0;

    long long width() const { return right - left; }
    long long height() const { return bottom - top; }
    // Left/top inclusive, right/bottom exclusive, as hit testing on Windows.
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    bool operator==(const Rect&) const = default;
};

// Distances from the window's outer edges to its client area.
struct Insets {
    long long left = 8;
    long long top = 31;
    long long right = 8;
    long long bottom = 8;
};

using Hwnd = long long;

enum class Show { normal, minimized, maximized };

struct Message {
    unsigned msg = 0;
    long long wparam = 0;
    long long lparam = 0;
};

// The keyboard as GetKeyState reads it: per virtual key, 0x80 while down and
// 0x01 toggled (each press flips it; it matters for the lock keys).
using KeyState = std::array<std::uint8_t, 256>;

struct Queued {
    Hwnd hwnd = 0;
    Message message;
    // Real input carries the key state of its moment, which its window reads
    // while handling it; posted messages carry none.
    std::optional<KeyState> keys;
};

struct Window {
    Hwnd hwnd = 0;
    std::string title;
    std::string class_name;
    Rect normal;  // where the window is when neither minimized nor maximized
    Insets insets;
    Show show = Show::normal;
    bool visible = true;
    bool topmost = false;
    long long style = 0;    // without the bits that mirror visible/show (added on read)
    long long exstyle = 0;  // without WS_EX_TOPMOST (mirrors `topmost`, added on read)
    std::vector<Message> log;  // every message delivered to the window, in order
    // What its application painted in the client area, 0x00RRGGBB from the
    // client's top-left corner; the rest of the client area is white.
    std::vector<std::uint32_t> surface;
    long long surface_width = 0;
};

inline constexpr std::uint32_t kFrameColor = 0x2B579A;  // the frame as the system paints it
inline constexpr std::uint32_t kClientColor = 0xFFFFFF;  // an unpainted client area
inline constexpr std::uint32_t kDesktopColor = 0x00638C;  // the desktop behind every window

// The value of MAKELONG: two 16-bit halves read as a signed 32-bit number.
long long make_long(unsigned long long low, unsigned long long high);

// The value a 32-bit LONG keeps of a wider one.
inline long long as_int32(long long value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// The double-click rectangle (SM_CXDOUBLECLK, SM_CYDOUBLECLK).
inline constexpr long long kDoubleClickWidth = 4;
inline constexpr long long kDoubleClickHeight = 4;

class Desktop {
  public:
    Desktop();

    // One 1920x1080 primary monitor at scale 1.0, DPI-unaware, cursor at the
    // origin, no windows, nothing queued, no buttons down.
    void reset();

    // Monitors in physical pixels; the first is the primary and sits at (0, 0).
    // Throws std::invalid_argument on a malformed layout.
    void set_monitors(std::vector<Rect> monitors, double scale);
    const std::vector<Rect>& monitors() const { return monitors_; }
    double scale() const { return scale_; }
    Rect virtual_screen() const;

    void set_dpi_aware() { dpi_aware_ = true; }
    bool dpi_aware() const { return dpi_aware_; }
    // SetProcessDpiAwareness(Context): 0 unaware, 1 system aware, 2 per
    // monitor, each seeing physical pixels here once aware. The awareness is
    // set once: false, with nothing changed, when it was set before (also by
    // SetProcessDPIAware).
    bool set_dpi_awareness(int level) {
        if (dpi_aware_ || awareness_set_) return false;
        awareness_set_ = true;
        dpi_aware_ = level > 0;
        awareness_ = level;
        return true;
    }
    int dpi_awareness() const { return dpi_aware_ ? std::max(awareness_, 1) : 0; }
    // GetSystemMetrics, in the units this process sees.
    long long metric(int index) const;
    // DPI virtualisation: a DPI-unaware process on a scaled desktop sees one
    // logical coordinate space (metrics, window rects, the cursor, screen and
    // client points); after SetProcessDPIAware it sees physical pixels.
    Point to_process(Point physical) const { return {to_process_units(physical.x), to_process_units(physical.y)}; }
    Rect to_process(const Rect& r) const {
        return {to_process_units(r.left), to_process_units(r.top), to_process_units(r.right), to_process_units(r.bottom)};
    }
    Point to_physical(Point seen) const;

    // Throws std::invalid_argument on a negative size or inset.
    Hwnd create(std::string title, std::string class_name, Rect rect, Insets insets, Show show,
                bool topmost, bool visible);
    bool destroy(Hwnd hwnd);
    Window* find(Hwnd hwnd);
    const Window* find(Hwnd hwnd) const;
    const std::vector<Hwnd>& z_order() const { return z_order_; }

    Rect window_rect(const Window& w) const;  // screen coordinates, whole window
    Rect client_rect(const Window& w) const;  // screen coordinates, client area

    // ShowWindow: returns whether the window was visible before.
    bool show_window(Window& w, int cmd);
    // SetWindowPos: false, with nothing changed, when `insert_after` names no window.
    bool set_window_pos(Window& w, Hwnd insert_after, long long x, long long y, long long cx,
                        long long cy, unsigned flags);
    long long window_long(const Window& w, int index) const;
    long long set_window_long(Window& w, int index, long long value);  // returns the previous value

    Hwnd window_from_point(Point p) const;
    // The window last brought to the foreground (it has the keyboard focus).
    Hwnd foreground() const { return foreground_; }
    // Activation: the window comes to the top of its band and to the foreground.
    bool set_foreground(Hwnd hwnd);
    Hwnd find_window(const std::optional<std::string>& class_name,
                     const std::optional<std::string>& title) const;

    // Queued messages: posted ones and mouse input, in one FIFO.
    bool post(Hwnd hwnd, Message message);  // false for an unknown window
    std::optional<Queued> take_queued();
    const std::deque<Queued>& queued() const { return queue_; }

    Point cursor() const { return cursor_; }
    void set_cursor(Point p);  // clamped into the virtual screen
    void mouse_event(unsigned flags, long long dx, long long dy, long long data);
    unsigned buttons() const { return held_; }  // MK_ flags of the buttons down

    // keybd_event: changes the system-wide key state and queues the key
    // message, and the character a message loop would translate it to, for
    // the foreground window.
    void keybd_event(unsigned vk, unsigned scan, unsigned flags);
    // GetAsyncKeyState: the state now. GetKeyState: in a window procedure,
    // the state that came with the input being handled, else the state now;
    // on the script's thread, which reads no input, nothing ever down.
    int async_key_state(int vk) const;
    int key_state(int vk) const;
    // SendInput's KEYEVENTF_UNICODE: a UTF-16 unit typed into the foreground window.
    void unicode_key(char16_t unit, bool up);
    static constexpr unsigned kDoubleClickMilliseconds = 500;  // GetDoubleClickTime
    const KeyState& keys() const { return keys_; }
    // While a queued message is delivered, the key state it carries (or none).
    void begin_input(const std::optional<KeyState>& keys) { handling_.push_back(keys); }
    void end_input() { handling_.pop_back(); }

    GlobalMemory& memory() { return memory_; }
    Gdi& gdi() { return gdi_; }
    const Gdi& gdi() const { return gdi_; }
    // The window's pixels as PrintWindow draws them: the whole window (the
    // frame in kFrameColor), or with `client_only` its client area, from its
    // top-left corner and at most `max_width` by `max_height`; `width` and
    // `height` receive the size drawn.
    std::vector<std::uint32_t> render(const Window& w, bool client_only, long long max_width, long long max_height,
                                      long long& width, long long& height) const;
    // The colour of physical point `p` of the window as it paints itself.
    std::uint32_t window_pixel(const Window& w, Point p) const;
    // The area a window's or the screen's DC shows, in the process's
    // coordinates; none for a memory DC or a window gone.
    std::optional<Rect> dc_area(const DeviceContext& dc) const;
    // BitBlt (SRCCOPY, CAPTUREBLT allowed) into a memory DC's bitmap: from
    // another memory DC's bitmap, or what is on screen in a window's or the
    // screen's DC, windows in Z-order and covered parts covered. False for
    // another raster operation or a DC that cannot be drawn on or read.
    bool bit_blt(GdiHandle dest, Point to, long long cx, long long cy, GdiHandle src, Point from, unsigned rop);
    // GetDeviceCaps, in the units this process sees.
    long long device_caps(GdiHandle hdc, int index) const;
    // PrintWindow: the window drawn into the bitmap of a memory DC, from its
    // top-left corner, clipped to the bitmap. False for an unknown window or
    // a DC that is not a memory DC.
    bool print_window(Hwnd hwnd, GdiHandle hdc, unsigned flags);
    Clipboard& clipboard() { return clipboard_; }
    // The task making calls now: the window whose procedure runs, else the script.
    Task task() const { return running_.empty() ? 0 : running_.back(); }
    void enter_procedure(Hwnd hwnd) { running_.push_back(hwnd); }
    void leave_procedure() { running_.pop_back(); }

    // Moves the double-click clock forward, so tests need not sleep.
    void advance_clock(std::chrono::steady_clock::duration by) { clock_skew_ += by; }

  private:
    static constexpr Hwnd kFirstHwnd = 0x10010;
    enum class Button { left, right, middle };
    using Clock = std::chrono::steady_clock;

    struct LastDown {
        bool armed = false;
        Button button = Button::left;
        Hwnd hwnd = 0;
        Point at;
        Clock::time_point time;
    };

    Clock::time_point now() const { return Clock::now() + clock_skew_; }
    long long to_process_units(long long physical) const;
    const Rect& monitor_near(Point p) const;
    std::size_t top_of_band(bool topmost) const;
    void unlink(Hwnd hwnd);
    void press(Button button, bool down);
    void queue_input(Hwnd hwnd, Message message) { queue_.push_back({hwnd, message, keys_}); }
    bool key_down(unsigned vk) const { return (keys_[vk & 0xFF] & 0x80) != 0; }
    void set_key(unsigned vk, bool up);  // down (toggling) or up
    void activate_next();
    bool double_click(Button button, Hwnd target);
    void wheel(long long delta);

    std::vector<Rect> monitors_;
    double scale_ = 1.0;
    bool dpi_aware_ = false;
    bool awareness_set_ = false;
    int awareness_ = 0;
    std::map<Hwnd, Window> windows_;
    std::vector<Hwnd> z_order_;  // top to bottom, the topmost band first
    Hwnd next_hwnd_ = 0;
    std::deque<Queued> queue_;
    Point cursor_;
    unsigned held_ = 0;
    KeyState keys_{};
    std::vector<std::optional<KeyState>> handling_;
    Hwnd foreground_ = 0;
    LastDown last_down_;
    Clock::duration clock_skew_{};
    GlobalMemory memory_;
    Gdi gdi_;
    Clipboard clipboard_;
    std::vector<Hwnd> running_;
};

// The one desktop of the process.
Desktop& desktop();

}  // namespace simdesk
