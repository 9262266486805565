// kernel32's functions for ctypes (see export.hpp): the last error and global memory.
#include <cstddef>

#include "desktop.hpp"
#include "errors.hpp"
#include "export.hpp"

namespace {

using simdesk::Handle;
using simdesk::exports::guarded;

Handle handle_of(const void* p) { return reinterpret_cast<Handle>(p); }
void* as_pointer(Handle h) { return reinterpret_cast<void*>(h); }
simdesk::Desktop& d() { return simdesk::desktop(); }

}  // namespace

// kernel32's own pair. Plain thread-local data: no GIL needed.
SIMDESK_EXPORT unsigned GetLastError() noexcept { return simdesk::last_error(); }
SIMDESK_EXPORT void SetLastError(unsigned code) noexcept { simdesk::set_last_error(code); }

SIMDESK_EXPORT void* GlobalAlloc(unsigned flags, std::size_t bytes) {
    return guarded([=] { return as_pointer(d().memory().alloc(flags, bytes)); });
}

SIMDESK_EXPORT void* GlobalLock(void* handle) {
    return guarded([handle] { return d().memory().lock(handle_of(handle)); });
}

SIMDESK_EXPORT int GlobalUnlock(void* handle) {
    return guarded([handle] { return d().memory().unlock(handle_of(handle)) ? 1 : 0; });
}

SIMDESK_EXPORT void* GlobalFree(void* handle) {
    return guarded([handle] { return as_pointer(d().memory().free(handle_of(handle))); });
}

SIMDESK_EXPORT std::size_t GlobalSize(void* handle) {
    return guarded([handle] { return d().memory().size(handle_of(handle)); });
}
