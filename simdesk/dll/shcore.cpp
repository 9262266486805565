// shcore's functions for ctypes (see export.hpp): the process's DPI awareness.
#include "desktop.hpp"
#include "export.hpp"

namespace {

using simdesk::exports::guarded;

simdesk::Desktop& d() { return simdesk::desktop(); }

constexpr int S_OK = 0;
constexpr int E_INVALIDARG = static_cast<int>(0x80070057);
constexpr int E_ACCESSDENIED = static_cast<int>(0x80070005);

}  // namespace

// shcore: PROCESS_DPI_UNAWARE (0), PROCESS_SYSTEM_DPI_AWARE (1), PROCESS_PER_MONITOR_DPI_AWARE (2).
SIMDESK_EXPORT int SetProcessDpiAwareness(int awareness) {
    return guarded([=] {
        if (awareness < 0 || awareness > 2) return E_INVALIDARG;
        return d().set_dpi_awareness(awareness) ? S_OK : E_ACCESSDENIED;
    });
}

// The process is the script's own (any handle is taken for it).
SIMDESK_EXPORT int GetProcessDpiAwareness(void*, int* awareness) {
    return guarded([=] {
        if (awareness == nullptr) return E_INVALIDARG;
        *awareness = d().dpi_awareness();
        return S_OK;
    });
}
