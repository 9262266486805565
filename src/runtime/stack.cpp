#include "runtime/stack.hpp"

#include <cstdint>
#include <limits>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX  // std::numeric_limits<>::max, not the macro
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

// The lowest address of the calling thread's stack (stacks grow down on both
// platforms), or 0 where it is not known.
std::uintptr_t stack_limit() {
#if defined(_WIN32)
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    return low;
#elif defined(__linux__)
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    void* low = nullptr;
    std::size_t size = 0;
    const int failed = pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    return failed ? 0 : reinterpret_cast<std::uintptr_t>(low);
#else
    return 0;
#endif
}

}  // namespace

std::size_t stack_left() {
    thread_local std::uintptr_t limit = stack_limit();  // asked once per thread
    const char here = 0;
    const auto address = reinterpret_cast<std::uintptr_t>(&here);
    if (limit == 0 || address <= limit) return std::numeric_limits<std::size_t>::max();
    return address - limit;
}

}  // namespace py
