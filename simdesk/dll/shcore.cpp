// shcore's functions for ctypes (see export.hpp): the process's DPI
// awareness, the core's (api.hpp).
#include "api.hpp"
#include "export.hpp"

namespace {

namespace api = simdesk::api;
using simdesk::exports::guarded;

}  // namespace

SIMDESK_EXPORT int SetProcessDpiAwareness(int awareness) {
    return guarded([=] { return api::SetProcessDpiAwareness(awareness); });
}

SIMDESK_EXPORT int GetProcessDpiAwareness(void* process, int* awareness) {
    return guarded([=] { return api::GetProcessDpiAwareness(process, awareness); });
}
