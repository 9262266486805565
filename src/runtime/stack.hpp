// How much of the calling thread's C stack is left. The interpreter's
// recursion count assumes small C frames; a recursion through the module's
// functions costs more per level, and a thread's stack can be small (2 MB on
// a Windows main thread, 1 MiB or less for threads some hosts start), so calls
// also check the stack itself and raise RecursionError before it runs out.
#pragma once

#include <cstddef>

#include "runtime/inlining.hpp"

namespace py {

// Bytes between the caller's frame and the end of its thread's stack; as many
// as a size_t holds where the platform cannot tell.
std::size_t stack_left();

// The stack a call keeps in reserve for whatever it calls before the next check.
inline constexpr std::size_t stack_reserve = 64 * 1024;

}  // namespace py
