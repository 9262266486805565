// The simulated desktop: monitors, DPI, window classes, windows and their
// tree, Z-order, activation and focus, the cursor, the mouse buttons, the
// keyboard and the posted-message queue.
//
// Like the real one it is process-global state. It knows nothing of Python:
// a window procedure a program supplies (a Python callable) is a
// ProgramProc, which the Python face implements; the standard controls and
// DefWindowProc are native procedures. The plain C exports for ctypes
// (exports.cpp) use this class alone. Its members are defined by subsystem:
// desktop.cpp (monitors, DPI, metrics, system colours), class.cpp,
// windows.cpp (creation, destruction, the tree, lookups), winpos.cpp
// (geometry, show state, Z-order, hit testing), message.cpp (sending,
// posting, DefWindowProc), focus.cpp (activation, focus, enabling),
// input.cpp, gdi.cpp (drawing windows), controls/*.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas.hpp"
#include "clipboard.hpp"
#include "gdi.hpp"
#include "lock.hpp"
#include "memory.hpp"
#include "menu.hpp"
#include "types.hpp"

namespace simdesk {

enum class Show { normal, minimized, maximized };

struct Queued {
    Hwnd hwnd = 0;
    Message message;
    // Real input carries the key state of its moment, which its window reads
    // while handling it; posted messages carry none.
    std::optional<KeyState> keys;
    long long thread = 0;   // PostThreadMessage's thread (hwnd 0)
    char16_t packet = 0;    // the character of a VK_PACKET key (KEYEVENTF_UNICODE)
};

// A message sent to a window of another thread, waiting for that thread.
struct SentMessage {
    Hwnd hwnd = 0;
    Message message;
    bool log = true;        // SendMessage's (logged), or the system's own notification
    bool done = false;
    bool abandoned = false;  // the sender gave up waiting: not handled
    long long result = 0;
};

// What a thread has of the desktop: its messages and its input state.
struct ThreadState {
    std::deque<std::shared_ptr<SentMessage>> sent;  // sent by other threads, in order
    bool quit = false;      // PostQuitMessage: WM_QUIT once nothing posted is left
    long long quit_code = 0;
    // The key state as of the last input message the thread retrieved
    // (GetKeyState's), none before the first.
    std::optional<KeyState> keys;
    Queued last;            // the message last retrieved (TranslateMessage, DispatchMessage)
    std::chrono::steady_clock::time_point last_looked{};  // when it last looked for messages
    bool looking = false;   // waiting for a message now
    bool ended = false;
};

// A timer of SetTimer: a window's, by its id, or a thread's (no window).
struct Timer {
    Hwnd hwnd = 0;
    std::uintptr_t id = 0;
    long long thread = 0;
    std::chrono::milliseconds elapse{};
    std::chrono::steady_clock::time_point due{};  // on the desktop's clock (now())
    std::uintptr_t proc = 0;  // its TIMERPROC, WM_TIMER's lParam; 0 for none
};

// GetMessage/PeekMessage's filter: a window (0 any, -1 thread messages
// only) and a range of messages (0, 0: all).
struct MessageFilter {
    Hwnd hwnd = 0;
    unsigned first = 0, last = 0;
};

class Desktop;
struct Window;

// A window procedure of the system's own: DefWindowProc, the standard controls.
using NativeProc = long long (*)(Desktop&, Hwnd, const Message&);

// A window procedure a program supplied.
class ProgramProc {
  public:
    virtual ~ProgramProc() = default;
    virtual long long call(Hwnd hwnd, const Message& message) = 0;
};

// DefWindowProc as a window's procedure.
long long def_window_proc(Desktop& desktop, Hwnd hwnd, const Message& message);

// A window's or a class's procedure: the program's, else a native one (by
// default DefWindowProc).
struct Procedure {
    NativeProc native = def_window_proc;
    std::shared_ptr<ProgramProc> program;
};

// A failed Windows call: the code GetLastError would give.
struct Failure : std::exception {
    explicit Failure(unsigned code) : code(code) {}
    const char* what() const noexcept override { return "Windows call failed"; }
    unsigned code;
};

struct WindowClass {
    unsigned atom = 0;
    Text name;
    unsigned style = 0;          // CS_ bits
    long long background = 0;    // an HBRUSH, or COLOR_x + 1; 0 paints nothing
    long long instance = 0;
    Procedure procedure;
    bool system = false;         // a standard control's class
};

// The state of a standard control, kept with its window.
class Control {
  public:
    virtual ~Control() = default;
    // Paints the control's client area, whose size `client` is.
    virtual void paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const = 0;
};

struct Window {
    Hwnd hwnd = 0;
    Text text;        // the window text as the system keeps it (a title, a label)
    Text class_name;
    unsigned atom = 0;  // its registered class; 0 for a scene window
    Rect normal;  // where the window is when neither minimized nor maximized:
                  // screen coordinates, or a child's in its parent's client area
    Insets insets;
    Show show = Show::normal;
    bool visible = true;
    bool topmost = false;
    bool enabled = true;
    long long style = 0;    // without the bits that mirror visible/show/enabled (added on read)
    long long exstyle = 0;  // without WS_EX_TOPMOST (mirrors `topmost`, added on read)
    Hwnd parent = 0;        // a child window's parent
    Hwnd owner = 0;         // a top-level window's owner
    std::vector<Hwnd> children;  // top to bottom
    long long id = 0;       // a child's control id
    long long instance = 0;
    long long thread_id = 0;   // who created it
    long long process_id = 0;
    Procedure procedure;
    // Built by CreateWindowEx: the system sends it its notifications
    // (creation, activation, focus, painting, destruction). A scene window
    // stands for another application's window: it gets input and what is
    // sent or posted to it, nothing else.
    bool built = false;
    bool destroying = false;
    bool needs_paint = false;
    Hwnd last_focus = 0;   // a top-level window's: the focus when it was deactivated
    std::vector<Message> log;  // what input, SendMessage and PostMessage delivered, in order
    // What its application painted in the client area, from the client's
    // top-left corner; the rest of the client area shows its class
    // background, or white.
    std::vector<Colour> surface;
    long long surface_width = 0;
    std::unique_ptr<Control> control;
    // SetProp's properties, in the order set: a string name (kept as given,
    // matched without regard to case, as atoms are) or an integer atom.
    struct Property {
        Text name;          // empty for an integer atom
        unsigned atom = 0;  // MAKEINTATOM's value, for no name
        std::uintptr_t data = 0;
    };
    std::vector<Property> properties;
    // SetLayeredWindowAttributes' (applied while WS_EX_LAYERED is set).
    struct Layered {
        bool set = false;
        Colour key = 0;         // pixels of this colour are not drawn (LWA_COLORKEY)
        unsigned alpha = 255;   // the window's opacity (LWA_ALPHA)
        unsigned flags = 0;     // LWA_COLORKEY | LWA_ALPHA
        long long colorref = 0;  // the key as given
    } layered;
    bool caption_inverted = false;  // FlashWindow turned the caption over
    // Its standard scroll bars (SB_HORZ, SB_VERT): "the default range for a
    // standard scroll bar is 0 through 100".
    struct ScrollState {
        long long min = 0, max = 100, page = 0, pos = 0;
    } scroll_bars[2];
};

inline constexpr Colour kFrameColor = 0x2B579A;   // the frame, as the system paints it
inline constexpr Colour kCaptionText = 0xFFFFFF;  // the title on it
inline constexpr Colour kClientColor = 0xFFFFFF;  // a client area nothing painted
inline constexpr Colour kDesktopColor = 0x00638C;  // the desktop behind every window

// The system's frame parts, in pixels at 96 DPI, as GetSystemMetrics gives
// them (SM_CXSIZEFRAME, SM_CXPADDEDBORDER, SM_CXFIXEDFRAME, SM_CXBORDER,
// SM_CXEDGE, SM_CYCAPTION, SM_CYMENU).
inline constexpr long long kSizeFrame = 4;
inline constexpr long long kPaddedBorder = 4;
inline constexpr long long kFixedFrame = 3;
inline constexpr long long kBorder = 1;
inline constexpr long long kEdge = 2;
inline constexpr long long kCaption = 23;
inline constexpr long long kMenuBar = 20;
// Scroll bars' width and arrows (SM_CXVSCROLL, SM_CYHSCROLL, ...).
inline constexpr long long kScrollBar = 17;
// A minimized top-level window's size (SM_CXMINIMIZED, SM_CYMINIMIZED).
inline constexpr long long kMinimizedWidth = 160;
inline constexpr long long kMinimizedHeight = 28;

// The frame a window of these styles has around its client area (what
// AdjustWindowRectEx adds, less a menu bar).
Insets frame_insets(long long style, long long exstyle);

// The double-click rectangle (SM_CXDOUBLECLK, SM_CYDOUBLECLK).
inline constexpr long long kDoubleClickWidth = 4;
inline constexpr long long kDoubleClickHeight = 4;

// What CreateWindowEx is given, and who calls it.
struct CreateParams {
    long long exstyle = 0;
    Text class_name;      // or:
    unsigned atom = 0;    // the class by atom
    Text title;
    long long style = 0;
    long long x = 0, y = 0, width = 0, height = 0;
    Hwnd parent = 0;      // a child's parent, a top-level window's owner
    long long menu = 0;   // a child's control id
    long long instance = 0;
    long long thread_id = 0;
    long long process_id = 0;
};

class Desktop {
  public:
    // GetDesktopWindow: the window every top-level window lies on.
    static constexpr Hwnd kDesktopWindow = 0x10008;

    Desktop();

    // One 1920x1080 primary monitor at scale 1.0, DPI-unaware, cursor at the
    // origin, no windows, only the system's classes, nothing queued, no
    // buttons down, the foreground unlocked.
    void reset();

    // --- monitors, DPI, system parameters (desktop.cpp) ----------------------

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
    // GetSysColor: a COLORREF.
    static long long sys_colorref(int index);
    static Colour sys_colour(int index) { return from_colorref(sys_colorref(index)); }
    // DPI virtualisation: a DPI-unaware process on a scaled desktop sees one
    // logical coordinate space (metrics, window rects, the cursor, screen and
    // client points); after SetProcessDPIAware it sees physical pixels.
    Point to_process(Point physical) const { return {to_process_units(physical.x), to_process_units(physical.y)}; }
    Rect to_process(const Rect& r) const {
        return {to_process_units(r.left), to_process_units(r.top), to_process_units(r.right), to_process_units(r.bottom)};
    }
    Point to_physical(Point seen) const;
    long long to_physical_units(long long seen) const;

    // --- classes (class.cpp) -------------------------------------------------

    // RegisterClass: the atom. Throws Failure (class already exists).
    unsigned register_class(WindowClass cls);
    // UnregisterClass by name or atom. Throws Failure.
    void unregister_class(const Text& name, unsigned atom);
    const WindowClass* find_class(const Text& name, unsigned atom) const;

    // --- windows (windows.cpp) -----------------------------------------------

    // A scene window: a top-level window of another application, as given.
    // Throws std::invalid_argument on a negative size or inset.
    Hwnd create(Text title, Text class_name, Rect rect, Insets insets, Show show, bool topmost, bool visible);
    // CreateWindowEx, with its messages. Throws Failure.
    Hwnd create_window(const CreateParams& params);
    // DestroyWindow: owned windows, then the window and its children. Throws
    // Failure (unknown window, or one of another thread).
    void destroy_window(Hwnd hwnd, long long thread_id);
    // The scene's removal of a window: as DestroyWindow, from any thread.
    bool destroy(Hwnd hwnd);
    Window* find(Hwnd hwnd);
    const Window* find(Hwnd hwnd) const;
    const std::vector<Hwnd>& z_order() const { return z_order_; }
    // The top-level window a window belongs to (itself for a top-level one).
    Hwnd root(Hwnd hwnd) const;
    bool is_child(Hwnd parent, Hwnd hwnd) const;  // a descendant
    // GetWindow.
    Hwnd relative(Hwnd hwnd, unsigned command) const;
    // Siblings in Z-order, top first: the top-level windows for a top-level one.
    const std::vector<Hwnd>& siblings(const Window& w) const;
    // Every descendant, each followed by its own, in Z-order.
    std::vector<Hwnd> descendants(Hwnd hwnd) const;
    // FindWindowEx: among the children of `parent` (0: top-level windows)
    // after `after`; class names and titles match without regard to case.
    Hwnd find_window(Hwnd parent, Hwnd after, const std::optional<Text>& class_name,
                     const std::optional<Text>& title) const;
    Hwnd dialog_item(Hwnd dialog, long long id) const;

    // --- geometry, show state, Z-order (winpos.cpp) ----------------------------

    Rect window_rect(const Window& w) const;  // screen coordinates, whole window
    Rect client_rect(const Window& w) const;  // screen coordinates, client area
    // Whether the window is seen: visible, not minimized, and so its ancestors.
    bool shown(const Window& w) const;
    // ShowWindow: returns whether the window was visible before.
    bool show_window(Hwnd hwnd, int cmd);
    // SetWindowPos: false, with nothing changed, when `insert_after` names no window.
    bool set_window_pos(Hwnd hwnd, Hwnd insert_after, long long x, long long y, long long cx, long long cy,
                        unsigned flags);
    // MoveWindow: SetWindowPos without a Z-order change or activation.
    void move_window(Hwnd hwnd, long long x, long long y, long long cx, long long cy);
    long long window_long(const Window& w, int index) const;
    long long set_window_long(Window& w, int index, long long value);  // returns the previous value
    // The deepest visible, enabled window under a point; a disabled top-level
    // window is found (and takes no input).
    // A layered top-level window lets the point through where it is fully
    // transparent or shows its colour key (and everywhere with
    // WS_EX_TRANSPARENT), as Windows hit-tests layered windows.
    Hwnd window_from_point(Point p);
    // Whether a top-level window lets the point through (see above).
    bool layered_hole(const Window& w, Point p);

    // --- messages (message.cpp) ----------------------------------------------

    // SendMessage: the window's procedure runs now, on this thread; logged.
    // 0 for an unknown window.
    long long send(Hwnd hwnd, const Message& message);
    // A notification of the system's own: sent to a built window, unlogged.
    long long notify(Hwnd hwnd, const Message& message);
    // A control's notification to its parent: WM_COMMAND with its id and code.
    void notify_parent(Hwnd control, unsigned code);
    // DefWindowProc.
    long long default_proc(Hwnd hwnd, const Message& message);
    // Queued messages: posted ones and input, in one FIFO.
    bool post(Hwnd hwnd, Message message);  // false for an unknown window
    std::optional<Queued> take_queued();
    const std::deque<Queued>& queued() const { return queue_; }
    // Delivers one queued message; false when its window is gone.
    bool dispatch(const Queued& queued);
    // DispatchMessage: the window procedure's result.
    long long dispatch_message(const Queued& queued);
    // IsHungAppWindow: the window's thread has not looked for messages for 5 seconds.
    bool hung(const Window& w) const;
    // SetTimer for the calling thread: the timer's id (a new one for a
    // thread's timer), or a Failure.
    std::uintptr_t set_timer(Hwnd hwnd, std::uintptr_t id, unsigned elapse, std::uintptr_t proc);
    bool kill_timer(Hwnd hwnd, std::uintptr_t id);
    // Whether `proc` is the TIMERPROC of the calling thread's timer (hwnd,
    // id): DispatchMessage calls only such a one.
    bool timer_proc(Hwnd hwnd, std::uintptr_t id, std::uintptr_t proc) const;
    // WM_PAINT for each built window that needs painting; how many were sent.
    long long paint_pending();
    // UpdateWindow.
    void update_window(Hwnd hwnd);
    void invalidate(Hwnd hwnd);
    // The task making calls now: the application whose window procedure runs
    // (its top-level window), else the script.
    Task task() const;

    // --- threads and the message loop (loop.cpp) --------------------------------

    // The calling thread's id (GetCurrentThreadId).
    static long long current_thread();
    // The thread the script runs on: its windows answer on it, as the scene's do.
    void set_script_thread(long long id) {
        script_thread_ = id;
        threads_.try_emplace(id);
    }
    long long script_thread() const { return script_thread_; }
    // A thread that runs as a program of its own: its windows' messages wait
    // for it, and when it ends (thread_ended, from any thread) its windows go.
    void adopt_thread(long long id);
    static void thread_ended(long long id);
    void reap_ended_threads();
    // The program threads still running.
    std::vector<long long> running_threads() const;
    // Waits, up to `seconds`, until no program thread runs; those still running.
    std::vector<long long> wait_for_threads(double seconds);
    // GetMessage (wait) and PeekMessage: sent messages of other threads are
    // handled first, then the first queued one in the filter (posted messages
    // and input, in their order; after PostQuitMessage, WM_QUIT once no
    // posted message is left), then WM_PAINT. None when nothing came (Peek),
    // or when a wait on the script's thread reached the wait limit (GetMessage).
    // With `while_windows` the wait also ends when the thread has no window left.
    std::optional<Queued> get_message(const MessageFilter& filter, bool remove, bool wait, bool while_windows = false);
    // The message the calling thread last retrieved, as it was queued, if
    // `message` is that one: it carries the key state of its input.
    Queued retrieved(Hwnd hwnd, const Message& message);
    // The loop of a thread run as a program: messages translated and
    // dispatched until its windows are gone, WM_QUIT, or a reset.
    void run_loop();
    // TranslateMessage: a key-down becomes WM_CHAR (WM_SYSCHAR, WM_DEADCHAR),
    // posted to be retrieved next. Whether it made one.
    bool translate(const Queued& queued);
    // PostQuitMessage, PostThreadMessage (false for no such thread).
    void post_quit(long long code);
    bool post_thread(long long thread, const Message& message);
    // SendMessageTimeout's wait: the result, or none on the time-out (or a
    // hung thread with SMTO_ABORTIFHUNG).
    std::optional<long long> send_timeout(Hwnd hwnd, const Message& message, unsigned flags, unsigned milliseconds);
    // SendNotifyMessage: at once on the window's thread, else queued for it without waiting.
    bool send_notify(Hwnd hwnd, const Message& message);
    // How long the script's thread waits for another thread or a message.
    void set_wait_limit(std::chrono::milliseconds limit) { wait_limit_ = limit; }
    std::chrono::milliseconds wait_limit() const { return wait_limit_; }

    // --- activation and focus (focus.cpp) --------------------------------------

    // The active window, in the foreground (it or its focus gets the keyboard).
    Hwnd foreground() const { return foreground_; }
    // Activation: the window's top-level window comes to the top of its band,
    // into the foreground, with the focus. False for a window that cannot be
    // activated (unknown, hidden, disabled).
    bool activate(Hwnd hwnd, bool by_click = false);
    // SetForegroundWindow: refused while the foreground is locked, unless the
    // script sent the last input.
    bool set_foreground(Hwnd hwnd);
    void lock_foreground(bool locked) { foreground_locked_ = locked; }
    bool foreground_locked() const { return foreground_locked_; }
    // BringWindowToTop: the top of its siblings; a top-level window is activated.
    bool bring_to_top(Hwnd hwnd);
    // The focus; SetFocus of a window of the calling thread: false when refused.
    Hwnd focus() const { return focus_; }
    bool set_focus(Hwnd hwnd, long long thread_id);
    // EnableWindow: returns whether the window was disabled.
    bool enable_window(Hwnd hwnd, bool enable);
    // Whether the window and its ancestors are enabled.
    bool enabled(const Window& w) const;

    // --- input (input.cpp) -----------------------------------------------------

    Point cursor() const { return cursor_; }
    void set_cursor(Point p);  // clamped into the virtual screen
    void mouse_event(unsigned flags, long long dx, long long dy, long long data);
    unsigned buttons() const { return held_; }  // MK_ flags of the buttons down
    // keybd_event: changes the system-wide key state and queues the key
    // message, and the character a message loop would translate it to, for
    // the focus (or the active window).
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
    // Moves the double-click clock forward, so tests need not sleep.
    // The input clock (double clicks) and the timers' clock.
    void advance_clock(std::chrono::steady_clock::duration by) { clock_skew_ += by; }

    // --- memory, clipboard, GDI (memory.cpp, clipboard.cpp, gdi.cpp) ----------

    GlobalMemory& memory() { return memory_; }
    Clipboard& clipboard() { return clipboard_; }
    Gdi& gdi() { return gdi_; }
    const Gdi& gdi() const { return gdi_; }
    Menus& menus() { return menus_; }
    // Where each item of a window's menu bar is, in screen coordinates; none without a bar.
    std::vector<Rect> menu_bar_items(const Window& w);
    // SetMenu changed the frame: the client area moved, as SWP_FRAMECHANGED tells the window.
    void frame_changed(Hwnd hwnd) { resized(hwnd); }
    // A handle of USER's table, which windows, menus and accelerator tables share.
    Hwnd new_user_handle();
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
    Fonts& fonts() { return fonts_; }
    // The window's pixels as PrintWindow draws them: the whole window (the
    // frame in kFrameColor, the title on it), or with `client_only` its
    // client area, from its top-left corner and at most `max_width` by
    // `max_height`; `width` and `height` receive the size drawn. Child
    // windows are drawn over their parent's client area, clipped to it.
    std::vector<Colour> render(const Window& w, bool client_only, long long max_width, long long max_height,
                               long long& width, long long& height);
    // PrintWindow: the window drawn into the bitmap of a memory DC, from its
    // top-left corner, clipped to the bitmap. False for an unknown window or
    // a DC that is not a memory DC.
    bool print_window(Hwnd hwnd, GdiHandle hdc, unsigned flags);
    // The colour a class background brush paints, if any.
    std::optional<Colour> brush_colour(long long brush) const;

  private:
    enum class Button { left, right, middle };
    using Clock = std::chrono::steady_clock;
    static constexpr Hwnd kFirstHwnd = 0x10010;

    struct LastDown {
        bool armed = false;
        Button button = Button::left;
        Hwnd hwnd = 0;
        Point at;
        Clock::time_point time;
    };

    // The window procedure runs as its application (the clipboard's holder),
    // with the key state of the input it handles.
    long long call(Hwnd hwnd, const Message& message, const std::optional<KeyState>& keys);
    // Whether messages sent to the window wait for another thread: a built
    // window of a running thread other than the caller's.
    bool answers_elsewhere(const Window& w) const;
    // Sends to another thread's window and waits, handling what is sent to
    // this thread meanwhile; none on the deadline, or when that thread ends.
    std::optional<long long> send_across(Hwnd hwnd, const Message& message, bool log, bool handle_own,
                                         std::optional<std::chrono::steady_clock::time_point> deadline);
    // Handles what other threads sent to the calling thread's windows.
    void handle_sent();
    ThreadState& thread_state(long long id) { return threads_[id]; }
    long long thread_of(const Queued& queued) const;
    // The calling thread's window procedures running now, and the key state each handles.
    static std::vector<Task>& running();
    static std::vector<std::optional<KeyState>>& handling();
    bool waits_limited() const { return current_thread() == script_thread_; }
    Hwnd new_window(Window w);
    void register_system_classes();
    void frame_for_style(Window& w) const;
    void destroy_tree(Hwnd hwnd);
    void forget(Hwnd hwnd);
    std::vector<Hwnd>& siblings_of(const Window& w);
    void erase_background(Hwnd hwnd);
    void resized(Hwnd hwnd);
    void draw_menu_bar(const Window& w, Canvas& canvas, const Rect& outer);
    void draw(const Window& w, Canvas& canvas, const Rect& outer);

    Clock::time_point now() const { return Clock::now() + clock_skew_; }
    long long to_process_units(long long physical) const;
    const Rect& monitor_near(Point p) const;
    std::size_t top_of_band(bool topmost) const;
    void unlink(Hwnd hwnd);
    void raise_owned(Hwnd owner);
    void press(Button button, bool down);
    void queue_input(Hwnd hwnd, Message message) {
        queue_.push_back({hwnd, message, keys_});
        desktop_lock().notify_all();
    }
    bool key_down(unsigned vk) const { return (keys_[vk & 0xFF] & 0x80) != 0; }
    void set_key(unsigned vk, bool up);  // down (toggling) or up
    // Where keys go: the focus, else the active window (`focused` false); 0 nowhere.
    Hwnd keyboard_target(bool& focused) const;
    void activate_next();
    void deactivate_focus_of(Hwnd gone);
    void move_focus(Hwnd to);
    bool double_click(Button button, Hwnd target, bool wants_double_clicks);
    void wheel(long long delta);

    std::vector<Rect> monitors_;
    double scale_ = 1.0;
    bool dpi_aware_ = false;
    bool awareness_set_ = false;
    int awareness_ = 0;
    std::map<unsigned, WindowClass> classes_;
    unsigned next_atom_ = 0;
    std::map<Hwnd, Window> windows_;
    std::vector<Hwnd> z_order_;  // top-level windows, top to bottom, the topmost band first
    Hwnd next_hwnd_ = 0;
    std::deque<Queued> queue_;
    Point cursor_;
    unsigned held_ = 0;
    KeyState keys_{};
    Hwnd foreground_ = 0;
    Hwnd focus_ = 0;
    bool foreground_locked_ = false;
    bool input_since_activation_ = false;
    LastDown last_down_;
    Clock::duration clock_skew_{};
    GlobalMemory memory_;
    Gdi gdi_;
    Clipboard clipboard_;
    Menus menus_;
    Fonts fonts_;
    std::map<long long, ThreadState> threads_;
    long long script_thread_ = 0;
    std::chrono::milliseconds wait_limit_{10000};
    unsigned long long epoch_ = 0;  // counts resets: a reset ends every wait
    std::vector<Timer> timers_;
    std::uintptr_t next_timer_id_ = 0;
};

// The one desktop of the process.
Desktop& desktop();

}  // namespace simdesk
