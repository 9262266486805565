#include "runtime/stack.hpp"

#include <algorithm>
#include <cstdint>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX  // std::min, not the macro
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif defined(__linux__)
// The one POSIX call of the module: standard C++ cannot tell where a thread's
// stack ends, and on Linux only the thread's attributes can.
#include <pthread.h>
#endif

namespace py {
namespace {

// Where the calling thread's stack ends (stacks grow down on both
// platforms) and how much of it a call keeps in reserve; no end where it is
// not known.
struct Bounds {
    std::uintptr_t lowest = 0;  // the lowest address a frame may use, or 0
    std::size_t reserve = 0;
};

Bounds with_size(std::uintptr_t lowest, std::size_t size) {
    return {lowest, std::min(max_stack_reserve, size / 2)};
}

Bounds thread_bounds() {
#if defined(_WIN32)
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    // The lowest pages of a reservation are never committed: the system
    // raises a stack overflow once the guard page above them is reached.
    constexpr std::size_t unusable = 16 * 1024;
    if (low == 0 || high <= low + unusable) return {};
    return with_size(low + unusable, high - low - unusable);
#elif defined(__linux__)
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return {};
    void* low = nullptr;
    std::size_t size = 0;
    const int failed = pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    if (failed) return {};
    return with_size(reinterpret_cast<std::uintptr_t>(low), size);
#else
    return {};
#endif
}

}  // namespace

bool stack_has_room() {
    thread_local const Bounds bounds = thread_bounds();  // asked once per thread
    const char here = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(&here);
    // An address below the end is on another stack than the thread's own
    // (a coroutine's): nothing is known of it.
    if (bounds.lowest == 0 || address <= bounds.lowest) return true;
    return address - bounds.lowest >= bounds.reserve;
}

}  // namespace py
