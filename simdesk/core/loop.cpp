// Threads and the message loop: each thread's messages (what other threads
// sent it, what was posted to it and the input for its windows), GetMessage
// and PeekMessage, TranslateMessage, sending across threads and threads
// that end.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

#include "desktop.hpp"
#include "errors.hpp"
#include "layout.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;
using Clock = std::chrono::steady_clock;

namespace {

// A waiting thread looks again at least this often: a thread that ended, or
// a change made without the desktop lock, is seen without a notification.
constexpr auto kWaitSlice = std::chrono::milliseconds(50);

// A thread that has not looked for messages for this long is hung (IsHungAppWindow).
constexpr auto kHungAfter = std::chrono::seconds(5);

// Threads that ended, told from their own thread as it goes, without the
// desktop lock, and reaped at the next call into the desktop.
std::mutex& ended_mutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}
std::vector<long long>& ended_ids() {
    static auto* ids = new std::vector<long long>();
    return *ids;
}
std::atomic<bool> any_ended{false};

bool in_range(unsigned msg, const MessageFilter& filter) {
    return (filter.first == 0 && filter.last == 0) || (msg >= filter.first && msg <= filter.last);
}

}  // namespace

// A thread's id does not change: asked of the host once per thread.
long long Desktop::current_thread() {
    thread_local long long id = 0;
    if (id == 0 && host().thread_id != nullptr) id = host().thread_id();
    return id;
}

void Desktop::adopt_thread(long long id) {
    if (id == script_thread_) return;
    auto [it, added] = threads_.try_emplace(id);
    if (added && host().adopt != nullptr) host().adopt();
}

void Desktop::thread_ended(long long id) {
    {
        const std::lock_guard<std::mutex> guard(ended_mutex());
        ended_ids().push_back(id);
    }
    any_ended.store(true);
    desktop_lock().notify_all();
}

// "When a thread terminates ... any windows created by the thread are
// destroyed": no message reaches a thread that is gone, they simply go.
void Desktop::reap_ended_threads() {
    if (!any_ended.load(std::memory_order_relaxed) || !any_ended.exchange(false)) return;
    std::vector<long long> ids;
    {
        const std::lock_guard<std::mutex> guard(ended_mutex());
        ids.swap(ended_ids());
    }
    for (long long id : ids) {
        auto t = threads_.find(id);
        if (t == threads_.end()) continue;
        t->second.ended = true;
        std::vector<Hwnd> made;
        for (const auto& [hwnd, w] : windows_) {
            if (w.thread_id == id) made.push_back(hwnd);
        }
        for (Hwnd hwnd : made) forget(hwnd);
        std::erase_if(timers_, [id](const Timer& timer) { return timer.thread == id; });
        threads_.erase(id);
    }
    desktop_lock().notify_all();
}

std::vector<long long> Desktop::running_threads() const {
    std::vector<long long> ids;
    for (const auto& [id, t] : threads_) {
        if (!t.ended && id != script_thread_) ids.push_back(id);
    }
    return ids;
}

std::vector<long long> Desktop::wait_for_threads(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        reap_ended_threads();
        std::vector<long long> left = running_threads();
        if (left.empty() || Clock::now() >= deadline) return left;
        desktop_lock().wait_until(std::min(deadline, Clock::now() + kWaitSlice));
    }
}

// A message goes to the thread of its window; one for a window whose thread
// runs no more (or the scene's) to the script's thread.
long long Desktop::thread_of(const Queued& queued) const {
    if (queued.hwnd == 0) return queued.thread;
    const Window* w = find(queued.hwnd);
    if (w == nullptr) return script_thread_;
    const auto t = threads_.find(w->thread_id);
    return t != threads_.end() && !t->second.ended ? w->thread_id : script_thread_;
}

// The script's thread is one too: what another thread sends its windows
// waits for it to look for messages (pump(), GetMessage, a send of its own).
bool Desktop::answers_elsewhere(const Window& w) const {
    if (!w.built) return false;  // a scene window answers on the caller's thread
    const long long me = current_thread();
    if (w.thread_id == me) return false;
    const auto t = threads_.find(w.thread_id);
    return t != threads_.end() && !t->second.ended;
}

void Desktop::handle_sent() {
    const long long me = current_thread();
    for (;;) {
        auto t = threads_.find(me);
        if (t == threads_.end()) return;
        t->second.last_looked = now();
        if (t->second.sent.empty()) return;
        const std::shared_ptr<SentMessage> item = t->second.sent.front();
        t->second.sent.pop_front();
        if (item->abandoned) continue;
        long long result = 0;
        try {
            if (Window* w = find(item->hwnd); w != nullptr) {
                if (item->log) w->log.push_back(item->message);
                result = call(item->hwnd, item->message, std::nullopt);
            }
        } catch (...) {
            item->done = true;
            desktop_lock().notify_all();
            throw;
        }
        item->result = result;
        item->done = true;
        desktop_lock().notify_all();
    }
}

std::optional<long long> Desktop::send_across(Hwnd hwnd, const Message& message, bool log, bool handle_own,
                                              std::optional<Clock::time_point> deadline) {
    const Window* w = find(hwnd);
    if (w == nullptr) return std::nullopt;
    const long long target = w->thread_id;
    auto item = std::make_shared<SentMessage>();
    item->hwnd = hwnd;
    item->message = message;
    item->log = log;
    threads_[target].sent.push_back(item);
    desktop_lock().notify_all();
    const unsigned long long epoch = epoch_;
    for (;;) {
        // The waiting thread still answers what is sent to its own windows.
        if (handle_own) handle_sent();
        if (item->done) return item->result;
        const auto t = threads_.find(target);
        const auto at = Clock::now();
        const bool timed_out = deadline && at >= *deadline;
        if (t == threads_.end() || t->second.ended || epoch_ != epoch || timed_out) {
            item->abandoned = true;
            if (timed_out) set_last_error(ERROR_TIMEOUT);
            return std::nullopt;
        }
        desktop_lock().wait_until(deadline ? std::min(*deadline, at + kWaitSlice) : at + kWaitSlice);
    }
}

// IsHungAppWindow: "An application is considered to be not responding if
// it is not waiting for input, is not in startup processing, and has not
// called PeekMessage within the internal timeout period of 5 seconds." A
// thread that has not yet looked for messages is starting; a scene window
// stands for a program that answers.
bool Desktop::hung(const Window& w) const {
    if (!w.built) return false;
    const auto t = threads_.find(w.thread_id);
    if (t == threads_.end() || t->second.ended || t->second.looking) return false;
    return t->second.last_looked != Clock::time_point{} && now() - t->second.last_looked > kHungAfter;
}

std::optional<long long> Desktop::send_timeout(Hwnd hwnd, const Message& message, unsigned flags,
                                               unsigned milliseconds) {
    Window* w = find(hwnd);
    if (w == nullptr) throw Failure(simdesk::ERROR_INVALID_WINDOW_HANDLE);
    if (!answers_elsewhere(*w)) {
        w->log.push_back(message);
        return call(hwnd, message, std::nullopt);
    }
    // SMTO_ABORTIFHUNG: "the function returns without waiting for the
    // time-out period to elapse if the receiving thread appears to not
    // respond or hangs" (no look for messages within 5 seconds).
    if (flags & SMTO_ABORTIFHUNG) {
        const ThreadState& t = threads_[w->thread_id];
        if (!t.looking && now() - t.last_looked > kHungAfter) {
            set_last_error(ERROR_TIMEOUT);
            return std::nullopt;
        }
    }
    // SMTO_BLOCK: the caller answers nothing sent to it meanwhile.
    return send_across(hwnd, message, true, (flags & SMTO_BLOCK) == 0,
                       Clock::now() + std::chrono::milliseconds(milliseconds));
}

bool Desktop::send_notify(Hwnd hwnd, const Message& message) {
    Window* w = find(hwnd);
    if (w == nullptr) return false;
    if (!answers_elsewhere(*w)) {
        w->log.push_back(message);
        call(hwnd, message, std::nullopt);
        return true;
    }
    auto item = std::make_shared<SentMessage>();
    item->hwnd = hwnd;
    item->message = message;
    threads_[w->thread_id].sent.push_back(item);
    desktop_lock().notify_all();
    return true;
}

void Desktop::post_quit(long long code) {
    const long long me = current_thread();
    adopt_thread(me);
    ThreadState& t = threads_[me];
    t.quit = true;
    t.quit_code = code;
    desktop_lock().notify_all();
}

bool Desktop::post_thread(long long thread, const Message& message) {
    const auto t = threads_.find(thread);
    if (thread != script_thread_ && (t == threads_.end() || t->second.ended)) return false;
    Queued queued{0, message, std::nullopt};
    queued.thread = thread;
    queue_.push_back(queued);
    desktop_lock().notify_all();
    return true;
}

std::optional<Queued> Desktop::get_message(const MessageFilter& filter, bool remove, bool wait, bool while_windows) {
    const long long me = current_thread();
    adopt_thread(me);
    const unsigned long long epoch = epoch_;
    const auto deadline = Clock::now() + wait_limit_;
    for (;;) {
        handle_sent();
        ThreadState& t = threads_[me];
        // Posted messages and input, in their order; after PostQuitMessage
        // the posted ones alone come before WM_QUIT.
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (thread_of(*it) != me || (t.quit && it->keys) || !in_range(it->message.msg, filter)) continue;
            if (filter.hwnd == -1 ? it->hwnd != 0
                                  : filter.hwnd != 0 && it->hwnd != filter.hwnd && !is_child(filter.hwnd, it->hwnd))
                continue;
            Queued found = *it;
            if (remove) {
                queue_.erase(it);
                // GetKeyState follows the input the thread has retrieved.
                if (found.keys) t.keys = found.keys;
            }
            t.last = found;
            return found;
        }
        if (t.quit) {
            Queued quit{0, {WM_QUIT, t.quit_code, 0}, std::nullopt};
            if (remove) t.quit = false;
            t.last = quit;
            return quit;
        }
        // WM_PAINT when nothing else waits, once for each invalidation.
        if (in_range(WM_PAINT, filter) && filter.hwnd != -1) {
            for (auto& [hwnd, w] : windows_) {
                if (!w.built || !w.needs_paint || !shown(w) || thread_of({hwnd, {}, std::nullopt}) != me) continue;
                if (filter.hwnd != 0 && hwnd != filter.hwnd && !is_child(filter.hwnd, hwnd)) continue;
                if (remove) w.needs_paint = false;
                Queued paint{hwnd, {WM_PAINT, 0, 0}, std::nullopt};
                t.last = paint;
                return paint;
            }
        }
        // WM_TIMER last, when a timer is due: made when retrieved, so never
        // more than one for a timer however late it is; retrieving it
        // starts the timer's next period.
        if (in_range(WM_TIMER, filter)) {
            const auto at = now();
            std::erase_if(timers_, [this](const Timer& timer) { return timer.hwnd != 0 && find(timer.hwnd) == nullptr; });
            for (Timer& timer : timers_) {
                if (timer.thread != me || timer.due > at) continue;
                if (filter.hwnd == -1 ? timer.hwnd != 0
                                      : filter.hwnd != 0 && timer.hwnd != filter.hwnd && !is_child(filter.hwnd, timer.hwnd))
                    continue;
                if (remove) timer.due = at + timer.elapse;
                Queued tick{timer.hwnd, {WM_TIMER, static_cast<long long>(timer.id), static_cast<long long>(timer.proc)},
                            std::nullopt};
                tick.thread = me;
                t.last = tick;
                return tick;
            }
        }
        if (!wait) return std::nullopt;
        if (while_windows && std::none_of(windows_.begin(), windows_.end(),
                                          [me](const auto& entry) { return entry.second.thread_id == me; }))
            return std::nullopt;
        // A reset ends every wait, as WM_QUIT.
        if (epoch_ != epoch) return Queued{0, {WM_QUIT, 0, 0}, std::nullopt};
        const auto at = Clock::now();
        if (waits_limited() && at >= deadline) {
            set_last_error(ERROR_TIMEOUT);
            return std::nullopt;
        }
        t.looking = true;
        auto until = waits_limited() ? std::min(deadline, at + kWaitSlice) : at + kWaitSlice;
        for (const Timer& timer : timers_) {
            if (timer.thread == me) until = std::min(until, at + std::max(Clock::duration{}, timer.due - now()));
        }
        desktop_lock().wait_until(until);
        if (auto again = threads_.find(me); again != threads_.end()) again->second.looking = false;
    }
}

// TranslateMessage: "translates virtual-key messages into character
// messages. The character messages are posted to the calling thread's
// message queue, to be read the next time the thread calls GetMessage or
// PeekMessage": here to be read next. A key-down with Alt makes WM_SYSCHAR;
// a VK_PACKET key its character. The key state is the one the key-down
// came with, or for a posted key-down the thread's (posted messages change none).
bool Desktop::translate(const Queued& queued) {
    const unsigned msg = queued.message.msg;
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) return false;
    const bool sys = msg == WM_SYSKEYDOWN;
    const auto vk = static_cast<unsigned>(queued.message.wparam) & 0xFF;
    char16_t ch = 0;
    if (vk == VK_PACKET) {
        ch = queued.packet;
    } else {
        const auto t = threads_.find(current_thread());
        KeyState keys = queued.keys ? *queued.keys : (t != threads_.end() && t->second.keys) ? *t->second.keys : KeyState{};
        if (sys) keys[VK_MENU] = keys[VK_CONTROL] = 0;  // Alt+key types the key, as WM_SYSCHAR
        ch = layout::translate(vk, keys);
    }
    if (ch == 0) return false;
    Queued made{queued.hwnd, {sys ? WM_SYSCHAR : WM_CHAR, ch, queued.message.lparam}, queued.keys};
    made.thread = queued.thread;
    queue_.push_front(made);
    return true;
}

Queued Desktop::retrieved(Hwnd hwnd, const Message& message) {
    const auto t = threads_.find(current_thread());
    if (t != threads_.end()) {
        const Queued& last = t->second.last;
        if (last.hwnd == hwnd && last.message.msg == message.msg && last.message.wparam == message.wparam &&
            last.message.lparam == message.lparam)
            return last;
    }
    return {hwnd, message, std::nullopt};
}

// "The timer's time-out value is ... USER_TIMER_MINIMUM (0x0000000A)" at
// least and USER_TIMER_MAXIMUM (0x7FFFFFFF) at most. A window's timer needs
// a window of the calling thread; the same (window, id) replaces the timer.
// A thread's timer (no window) gets a new id unless `id` names one of the
// thread's own.
std::uintptr_t Desktop::set_timer(Hwnd hwnd, std::uintptr_t id, unsigned elapse, std::uintptr_t proc) {
    const long long me = current_thread();
    adopt_thread(me);
    if (hwnd != 0) {
        const Window* w = find(hwnd);
        if (w == nullptr || w->thread_id != me) throw Failure(simdesk::ERROR_INVALID_WINDOW_HANDLE);
    }
    const auto period = std::chrono::milliseconds(std::clamp(elapse, 0xAU, 0x7FFFFFFFU));
    auto same = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& timer) {
        return timer.hwnd == hwnd && timer.id == id && (hwnd != 0 || (id != 0 && timer.thread == me));
    });
    if (same == timers_.end()) {
        if (hwnd == 0) id = 0x7FFF + ++next_timer_id_;
        timers_.push_back({hwnd, id, me, {}, {}, 0});
        same = timers_.end() - 1;
    }
    same->elapse = period;
    same->due = now() + period;
    same->proc = proc;
    desktop_lock().notify_all();
    return hwnd != 0 && id == 0 ? 1 : id;
}

bool Desktop::kill_timer(Hwnd hwnd, std::uintptr_t id) {
    const long long me = current_thread();
    const auto before = timers_.size();
    std::erase_if(timers_, [&](const Timer& timer) { return timer.hwnd == hwnd && timer.id == id && timer.thread == me; });
    return timers_.size() != before;
}

bool Desktop::timer_proc(Hwnd hwnd, std::uintptr_t id, std::uintptr_t proc) const {
    const long long me = current_thread();
    return proc != 0 && std::any_of(timers_.begin(), timers_.end(), [&](const Timer& timer) {
        return timer.hwnd == hwnd && timer.id == id && timer.thread == me && timer.proc == proc;
    });
}

void Desktop::run_loop() {
    for (;;) {
        const std::optional<Queued> next = get_message({}, true, true, true);
        if (!next || next->message.msg == WM_QUIT) return;
        translate(*next);
        dispatch(*next);
    }
}

}  // namespace simdesk
