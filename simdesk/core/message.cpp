// Messages: sending (the window procedure runs at once), posting (the queue,
// shared with input), dispatching what is queued, and WM_PAINT for windows
// that need painting.
#include <cstdint>

#include "desktop.hpp"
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

long long Desktop::call(Hwnd hwnd, const Message& message, const std::optional<KeyState>& keys) {
    const Window* w = find(hwnd);
    if (w == nullptr) return 0;
    // A copy: the procedure may replace itself, or destroy its window, while it runs.
    const Procedure procedure = w->procedure;
    // The procedure acts as its window's application (the clipboard's holder),
    // with the key state of the input it handles.
    Pushed<Task> running(running_, root(hwnd));
    Pushed<std::optional<KeyState>> handling(handling_, keys);
    if (procedure.program) return procedure.program->call(hwnd, message);
    if (procedure.native != nullptr) return procedure.native(*this, hwnd, message);
    return default_proc(hwnd, message);
}

long long Desktop::send(Hwnd hwnd, const Message& message) {
    Window* w = find(hwnd);
    if (w == nullptr) return 0;
    w->log.push_back(message);
    return call(hwnd, message, std::nullopt);
}

long long Desktop::notify(Hwnd hwnd, const Message& message) {
    const Window* w = find(hwnd);
    if (w == nullptr || !w->built) return 0;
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
    return true;
}

std::optional<Queued> Desktop::take_queued() {
    if (queue_.empty()) return std::nullopt;
    Queued next = queue_.front();
    queue_.pop_front();
    return next;
}

bool Desktop::dispatch(const Queued& queued) {
    Window* w = find(queued.hwnd);
    if (w == nullptr) return false;  // destroyed since it was queued
    w->log.push_back(queued.message);
    call(queued.hwnd, queued.message, queued.keys);
    return true;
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
    for (const auto& [hwnd, w] : windows_) {
        if (w.built && w.needs_paint && shown(w)) due.push_back(hwnd);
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
