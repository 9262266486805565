// The desktop lock (see lock.hpp).
#include "lock.hpp"

#include "desktop.hpp"

namespace simdesk {

Host& host() {
    static Host lent;
    return lent;
}

DesktopLock& desktop_lock() {
    static auto* lock = new DesktopLock();  // never destroyed: threads may outlive static destruction
    return *lock;
}

// An uncontended take never calls the host. Under contention `let_go` runs before blocking and
// `take_back` only once the mutex is held, which keeps the lock order.
void DesktopLock::take(unsigned depth) {
    if (!mutex_.try_lock()) {
        void* saved = host().let_go != nullptr ? host().let_go() : nullptr;
        mutex_.lock();
        if (host().take_back != nullptr) host().take_back(saved);
    }
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    depth_ = depth;
}

void DesktopLock::lock() {
    if (held()) {
        ++depth_;
        return;
    }
    take(1);
}

void DesktopLock::unlock() {
    // At depth 2 the first call leaves 1 and returns. The owner is cleared before the mutex is
    // freed, as a later store could overwrite the next holder's id.
    if (--depth_ > 0) return;
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
}

bool DesktopLock::wait_until(std::chrono::steady_clock::time_point deadline) {
    const unsigned depth = depth_;
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    depth_ = 0;
    // Adopts the mutex this thread already holds; `release()` below drops the guard without
    // unlocking, so the caller still has it.
    std::unique_lock<std::mutex> held(mutex_, std::adopt_lock);
    void* saved = host().let_go != nullptr ? host().let_go() : nullptr;
    const bool woken = changed_.wait_until(held, deadline) == std::cv_status::no_timeout;
    held.release();
    if (host().take_back != nullptr) host().take_back(saved);
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    depth_ = depth;
    return woken;
}

// A thread that does not hold the lock records 0, and the destructor then takes nothing back.
DesktopLock::Released::Released(DesktopLock& lock) : lock_(lock), depth_(lock.held() ? lock.depth_ : 0) {
    if (depth_ == 0) return;
    lock_.owner_.store(std::thread::id(), std::memory_order_relaxed);
    lock_.depth_ = 0;
    lock_.mutex_.unlock();
}

DesktopLock::Released::~Released() {
    if (depth_ != 0) lock_.take(depth_);
}

Entered::Entered() {
    desktop_lock().lock();
    // Reaping changes the shared window and thread tables, so the lock comes first.
    desktop().reap_ended_threads();
}

}  // namespace simdesk
