// How much of the calling thread's C stack is left. The interpreter's
// recursion count assumes small C frames; a recursion through the module's
// functions costs more per level, and a thread's stack can be small (2 MB on
// a Windows main thread, 1 MiB for threads Python starts there, 32 KiB after
// `threading.stack_size(32 * 1024)`), so calls also check the stack itself
// and raise RecursionError before it runs out.
#pragma once

#include <cstddef>

#include "runtime/inlining.hpp"

namespace py {

// Whether a call may start here: the calling thread's stack still has its
// reserve for whatever the call runs before the next check. The reserve is
// half the thread's stack, up to 64 KiB: a shallow call runs on any thread
// a def runs on, and a recursion stops while a call still fits. The stack's
// bounds are the calling thread's own, asked once per thread. True where the
// platform cannot tell.
bool stack_has_room();

// The most a call keeps in reserve.
inline constexpr std::size_t max_stack_reserve = 64 * 1024;

}  // namespace py
