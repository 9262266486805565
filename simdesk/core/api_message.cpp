// Sending and posting, and the calling thread's message loop (api.hpp); the
// loop itself is the desktop's (loop.cpp).
#include <chrono>
#include <optional>

#include "api.hpp"
#include "errors.hpp"
#include "win32.hpp"

namespace simdesk::api {

namespace {

Desktop& d() { return desktop(); }

// The message the thread retrieved, into the caller's MSG: its fields only,
// not the structure's trailing padding. The time is the system's tick count
// (milliseconds), the point the cursor's, as the process sees it.
void write_msg(MSG* out, const Queued& q) {
    const Point at = d().to_process(d().cursor());
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    out->hwnd = q.hwnd;
    out->message = q.message.msg;
    out->wParam = static_cast<WPARAM>(q.message.wparam);
    out->lParam = static_cast<LPARAM>(q.message.lparam);
    out->time = static_cast<DWORD>(ticks);
    out->pt = {static_cast<LONG>(at.x), static_cast<LONG>(at.y)};
}

// ... and taken back: the message the thread retrieved, if it is that one.
Queued read_msg(const MSG& msg) {
    return d().retrieved(msg.hwnd, {msg.message, static_cast<long long>(msg.wParam), static_cast<long long>(msg.lParam)});
}

}  // namespace

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (d().find(hwnd) == nullptr) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return d().send(hwnd, {msg, static_cast<long long>(wparam), static_cast<long long>(lparam)});
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (d().post(hwnd, {msg, static_cast<long long>(wparam), static_cast<long long>(lparam)})) return 1;
    set_last_error(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

// The result in `result`; 0 on a time-out (ERROR_TIMEOUT), or for an
// unknown window (ERROR_INVALID_WINDOW_HANDLE).
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout,
                            LRESULT* result) {
    try {
        const std::optional<long long> answer =
            d().send_timeout(hwnd, {msg, static_cast<long long>(wparam), static_cast<long long>(lparam)}, flags, timeout);
        if (!answer) {
            set_last_error(ERROR_TIMEOUT);
            return 0;
        }
        if (result != nullptr) *result = static_cast<LRESULT>(*answer);
        return 1;
    } catch (const Failure& failure) {
        set_last_error(failure.code);
        return 0;
    }
}

BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (d().send_notify(hwnd, {msg, static_cast<long long>(wparam), static_cast<long long>(lparam)})) return 1;
    set_last_error(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

// 1, 0 for WM_QUIT, -1 on a failure (a wait of the script's thread that
// reached the wait limit: ERROR_TIMEOUT).
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT first, UINT last) {
    if (msg == nullptr) return no_access() - 1;
    const std::optional<Queued> got = d().get_message({hwnd, first, last}, true, true);
    if (!got) {
        set_last_error(ERROR_TIMEOUT);
        return -1;
    }
    write_msg(msg, *got);
    return got->message.msg == win32::WM_QUIT ? 0 : 1;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removal) {
    const std::optional<Queued> got = d().get_message({hwnd, first, last}, (removal & 1) != 0, false);  // PM_REMOVE
    if (!got) return 0;
    if (msg == nullptr) return no_access();
    write_msg(msg, *got);
    return 1;
}

BOOL TranslateMessage(const MSG* msg) { return msg != nullptr && d().translate(read_msg(*msg)) ? 1 : 0; }

LRESULT DispatchMessageW(const MSG* msg) { return msg == nullptr ? 0 : d().dispatch_message(read_msg(*msg)); }

void PostQuitMessage(int code) { d().post_quit(code); }

BOOL PostThreadMessageW(DWORD thread, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (d().post_thread(thread, {msg, static_cast<long long>(wparam), static_cast<long long>(lparam)})) return 1;
    set_last_error(ERROR_INVALID_THREAD_ID);
    return 0;
}

// 0 with the error set for a window that is not the calling thread's.
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapse, TIMERPROC proc) {
    try {
        return d().set_timer(hwnd, id, elapse, reinterpret_cast<std::uintptr_t>(proc));
    } catch (const Failure& failure) {
        set_last_error(failure.code);
        return 0;
    }
}

// The tolerance lets Windows move the timer to save power; the timer here
// comes when it is due, which the tolerance allows.
std::uintptr_t SetCoalescableTimer(HWND hwnd, std::uintptr_t id, UINT elapse, TIMERPROC proc, ULONG) {
    return SetTimer(hwnd, id, elapse, proc);
}

// "If the function fails, the return value is zero": no such timer of the
// calling thread; WM_TIMER is never left queued (it is made when due).
BOOL KillTimer(HWND hwnd, std::uintptr_t id) {
    if (hwnd != 0 && d().find(hwnd) == nullptr) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return d().kill_timer(hwnd, id) ? 1 : 0;
}

}  // namespace simdesk::api
