// The simulated desktop: monitors, DPI, top-level windows, Z-order, the cursor,
// the mouse buttons and the posted-message queue.
//
// Like the real one it is process-global state. It knows nothing of Python:
// window procedures are Python callables and live in the binding (module.cpp);
// the plain C exports for ctypes (exports.cpp) use this class alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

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

struct Queued {
    Hwnd hwnd = 0;
    Message message;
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
};

// The value of MAKELONG: two 16-bit halves read as a signed 32-bit number.
long long make_long(unsigned long long low, unsigned long long high);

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
    // GetSystemMetrics, in the units this process sees.
    long long metric(int index) const;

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
    Hwnd foreground() const;
    Hwnd find_window(const std::optional<std::string>& class_name,
                     const std::optional<std::string>& title) const;

    // Queued messages: posted ones and mouse input, in one FIFO.
    bool post(Hwnd hwnd, Message message);  // false for an unknown window
    std::optional<Queued> take_queued();

    Point cursor() const { return cursor_; }
    void set_cursor(Point p);  // clamped into the virtual screen
    void mouse_event(unsigned flags, long long dx, long long dy, long long data);
    unsigned buttons() const { return held_; }  // MK_ flags of the buttons down

    // Moves the double-click clock forward, so tests need not sleep.
    void advance_clock(std::chrono::steady_clock::duration by) { clock_skew_ += by; }

  private:
    enum class Button { left, right, middle };
    using Clock = std::chrono::steady_clock;

    struct LastDown {
        bool armed = false;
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
    bool double_click(Hwnd target);
    void wheel(long long delta);

    std::vector<Rect> monitors_;
    double scale_ = 1.0;
    bool dpi_aware_ = false;
    std::map<Hwnd, Window> windows_;
    std::vector<Hwnd> z_order_;  // top to bottom, the topmost band first
    Hwnd next_hwnd_ = 0;
    std::deque<Queued> queue_;
    Point cursor_;
    unsigned held_ = 0;
    LastDown last_down_;
    Clock::duration clock_skew_{};
};

// The one desktop of the process.
Desktop& desktop();

}  // namespace simdesk
