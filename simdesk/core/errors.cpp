#include "errors.hpp"

#include "export.hpp"

namespace simdesk {
namespace {
thread_local unsigned thread_last_error = 0;
}  // namespace

unsigned last_error() { return thread_last_error; }
void set_last_error(unsigned code) { thread_last_error = code; }

}  // namespace simdesk

// kernel32's own pair. Plain thread-local data: no GIL needed.
SIMDESK_EXPORT unsigned GetLastError() noexcept { return simdesk::last_error(); }
SIMDESK_EXPORT void SetLastError(unsigned code) noexcept { simdesk::set_last_error(code); }
