// The desktop lock: the core's state is shared by the script's thread and
// every application thread, and guarded by one desktop-wide lock, as the
// system's own user-mode state is.
//
// Lock order, with the host's interpreter lock (the GIL):
//  - a thread that holds the GIL never blocks on the desktop lock: it lets
//    the GIL go while it waits, and takes it back holding the desktop lock;
//  - a thread that holds the desktop lock may wait for the GIL;
//  - the desktop lock is let go, however deep its holder is, around every
//    call into the program (window procedures, callbacks) and while the core
//    waits (another thread's answer, a message to arrive), and the GIL with
//    it while waiting.
// So no thread waits for the GIL while another waits, holding the GIL, for
// the desktop lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace simdesk {

// What the host (the Python face) lends the core: the calling thread's id,
// and letting its interpreter lock go around a wait.
struct Host {
    long long (*thread_id)() = nullptr;
    void* (*let_go)() = nullptr;
    void (*take_back)(void*) = nullptr;
    // Called on a thread the desktop first takes as a program's: the host
    // tells Desktop::thread_ended when it ends.
    void (*adopt)() = nullptr;
};
Host& host();

class DesktopLock {
  public:
    // Recursive: a window procedure's calls into the desktop come back in.
    void lock();
    void unlock();
    bool held() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
    // Waits, with both locks let go, until notified or `deadline`; the
    // desktop lock is held again, as deep as before, on return. False on the deadline.
    bool wait_until(std::chrono::steady_clock::time_point deadline);
    void notify_all() { changed_.notify_all(); }

    // Lets the lock go entirely for the length of a scope (a call into the
    // program), if this thread holds it.
    class Released {
      public:
        explicit Released(DesktopLock& lock);
        ~Released();
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

      private:
        DesktopLock& lock_;
        unsigned depth_;
    };

  private:
    void take(unsigned depth);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<std::thread::id> owner_{};
    unsigned depth_ = 0;
};

DesktopLock& desktop_lock();

// The desktop held for one call from outside (a builtin, an export).
class Entered {
  public:
    Entered();
    ~Entered() { desktop_lock().unlock(); }
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;
};

}  // namespace simdesk
