// Messages: sending (the window procedure runs at once), posting (the queue,
// shared with input), dispatching what is queued, and WM_PAINT for windows
// that need painting.
#include <chrono>
#include <cstdint>

#include "desktop.hpp"
#include "lock.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

long long make_long(unsigned long long low, unsigned long long high) {
    const auto packed = static_cast<std::uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
    return static_cast<std::int32_t>(packed);
}

namespace {

// Pushes a value for the length of a scope.
template <class T>
class Pushed {
  public:
    Pushed(std::vector<T>& stack, T value) : stack_(stack) { stack_.push_back(std::move(value)); }
    ~Pushed() { stack_.pop_back(); }
    Pushed(const Pushed&) = delete;
    Pushed& operator=(const Pushed&) = delete;

  private:
    std::vector<T>& stack_;
};

}  // namespace

std::vector<Task>& Desktop::running() {
    thread_local std::vector<Task> tasks;
    return tasks;
}

std::vector<std::optional<KeyState>>& Desktop::handling() {
    thread_local std::vector<std::optional<KeyState>> moments;
    return moments;
}

Task Desktop::task() const {
    const std::vector<Task>& tasks = running();
    return tasks.empty() ? 0 : tasks.back();
}

long long Desktop::call(Hwnd hwnd, const Message& message, const std::optional<KeyState>& keys) {
    const Window* w = find(hwnd);
    if (w == nullptr) return 0;
    // A copy: the procedure may replace itself, or destroy its window, while it runs.
    const Procedure procedure = w->procedure;
    // The procedure acts as its window's application (the clipboard's holder),
    // with the key state of the input it handles.
    Pushed<Task> running_as(running(), root(hwnd));
    Pushed<std::optional<KeyState>> handling_now(handling(), keys);
    if (procedure.program) {
        // The program's code runs without the desktop lock (lock.hpp).
        const DesktopLock::Released unlocked(desktop_lock());
        return procedure.program->call(hwnd, message);
    }
    if (procedure.native != nullptr) return procedure.native(*this, hwnd, message);
    return default_proc(hwnd, message);
}

long long Desktop::send(Hwnd hwnd, const Message& message) {
    Window* w = find(hwnd);
    if (w == nullptr) return 0;
    if (answers_elsewhere(*w)) {
        // "If the specified window was created by a different thread, the
        // system switches to that thread and calls the appropriate window
        // procedure"; the sender waits (here up to the wait limit on the
        // script's thread, ERROR_TIMEOUT after it).
        const auto deadline = waits_limited() ? std::optional(std::chrono::steady_clock::now() + wait_limit_)
                                              : std::nullopt;
        return send_across(hwnd, message, true, true, deadline).value_or(0);
    }
    w->log.push_back(message);
    return call(hwnd, message, std::nullopt);
}

long long Desktop::notify(Hwnd hwnd, const Message& message) {
    const Window* w = find(hwnd);
    if (w == nullptr || !w->built) return 0;
    // The system's notifications to another thread's window do not wait for
    // it: they are handled when that thread next looks for messages.
    if (answers_elsewhere(*w)) {
        auto item = std::make_shared<SentMessage>();
        item->hwnd = hwnd;
        item->message = message;
        item->log = false;
        threads_[w->thread_id].sent.push_back(item);
        desktop_lock().notify_all();
        return 0;
    }
    return call(hwnd, message, std::nullopt);
}

// WM_COMMAND: the control id in the low word of wParam, the notification
// code in the high word, the control's handle in lParam.
void Desktop::notify_parent(Hwnd control, unsigned code) {
    const Window* w = find(control);
    if (w == nullptr || w->parent == 0) return;
    const auto wparam = static_cast<long long>((static_cast<std::uint64_t>(w->id) & 0xFFFF) | (code & 0xFFFFULL) << 16);
    send(w->parent, {WM_COMMAND, wparam, control});
}

bool Desktop::post(Hwnd hwnd, Message message) {
    if (find(hwnd) == nullptr) return false;
    queue_.push_back({hwnd, message, std::nullopt});
    desktop_lock().notify_all();
    return true;
}

// The calling thread's next queued message, translated as its message loop
// would: the script's stand-in for the loops of the scene's applications.
std::optional<Queued> Desktop::take_queued() {
    handle_sent();
    const long long me = current_thread();
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (thread_of(*it) != me) continue;
        Queued next = *it;
        queue_.erase(it);
        return next;
    }
    return std::nullopt;
}

bool Desktop::dispatch(const Queued& queued) {
    const bool timer_proc = queued.message.msg == WM_TIMER && queued.message.lparam != 0;
    if (!timer_proc && find(queued.hwnd) == nullptr) return false;  // destroyed since it was queued
    dispatch_message(queued);
    return true;
}

// A WM_TIMER whose lParam is a TIMERPROC goes to that procedure, not the
// window's, and only if it is the procedure of the thread's timer: the
// system validates the lParam (an unknown one is dropped, answering 0).
long long Desktop::dispatch_message(const Queued& queued) {
    if (queued.message.msg == WM_TIMER && queued.message.lparam != 0) {
        const auto id = static_cast<std::uintptr_t>(queued.message.wparam);
        const auto proc = static_cast<std::uintptr_t>(queued.message.lparam);
        if (!timer_proc(queued.hwnd, id, proc)) return 0;
        using TimerProc = void (*)(void*, unsigned, std::uintptr_t, std::uint32_t);
        const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
        const DesktopLock::Released unlocked(desktop_lock());
        reinterpret_cast<TimerProc>(proc)(reinterpret_cast<void*>(static_cast<std::uintptr_t>(queued.hwnd)),
                                          WM_TIMER, id, static_cast<std::uint32_t>(ticks));
        return 0;
    }
    Window* w = find(queued.hwnd);
    if (w == nullptr) return 0;  // a thread's message, or a window gone
    if (answers_elsewhere(*w)) return send(queued.hwnd, queued.message);
    // WM_PAINT is the system's own, not one the scene records.
    if (queued.message.msg != WM_PAINT) w->log.push_back(queued.message);
    return call(queued.hwnd, queued.message, queued.keys);
}

void Desktop::invalidate(Hwnd hwnd) {
    if (Window* w = find(hwnd); w != nullptr) w->needs_paint = true;
}

// A window shown: its background is erased now (WM_ERASEBKGND, which
// DefWindowProc answers with the class brush), its painting comes later.
void Desktop::erase_background(Hwnd hwnd) {
    invalidate(hwnd);
    notify(hwnd, {WM_ERASEBKGND, 0, 0});
}

// WM_PAINT comes when nothing else is queued, once for each invalidation: a
// procedure that does not validate is not asked again.
long long Desktop::paint_pending() {
    std::vector<Hwnd> due;
    const long long me = current_thread();
    for (const auto& [hwnd, w] : windows_) {
        if (w.built && w.needs_paint && shown(w) && (w.thread_id == me || !answers_elsewhere(w))) due.push_back(hwnd);
    }
    long long painted = 0;
    for (Hwnd hwnd : due) {
        Window* w = find(hwnd);
        if (w == nullptr || !w->needs_paint) continue;
        w->needs_paint = false;
        notify(hwnd, {WM_PAINT, 0, 0});
        ++painted;
    }
    return painted;
}

// UpdateWindow: "sends a WM_PAINT message directly to the window procedure
// ..., if the window's update region is not empty".
void Desktop::update_window(Hwnd hwnd) {
    Window* w = find(hwnd);
    if (w == nullptr || !w->built || !w->needs_paint || !shown(*w)) return;
    w->needs_paint = false;
    notify(hwnd, {WM_PAINT, 0, 0});
}

}  // namespace simdesk
