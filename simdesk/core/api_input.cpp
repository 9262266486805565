// Input, the keyboard layout, system metrics and DPI awareness (api.hpp).
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>

#include "api.hpp"
#include "errors.hpp"
#include "layout.hpp"
#include "win32.hpp"

namespace simdesk::api {

namespace {

using win32::KEYEVENTF_EXTENDEDKEY;
using win32::KEYEVENTF_KEYUP;
using win32::KEYEVENTF_SCANCODE;
using win32::KEYEVENTF_UNICODE;

Desktop& d() { return desktop(); }

// INPUT as winuser.h lays it out on 64-bit Windows: the type, then the union
// at offset 8 (its ULONG_PTR members align it), 40 bytes in all.
constexpr std::size_t kInputSize = 40;
constexpr std::uint32_t INPUT_MOUSE = 0;
constexpr std::uint32_t INPUT_KEYBOARD = 1;

template <class T>
T field(const unsigned char* input, std::size_t offset) {
    T value{};
    std::memcpy(&value, input + offset, sizeof value);
    return value;
}

void send_one(const unsigned char* input) {
    switch (field<std::uint32_t>(input, 0)) {
        case INPUT_MOUSE:  // MOUSEINPUT: dx, dy, mouseData, dwFlags
            desktop().mouse_event(field<std::uint32_t>(input, 20), field<std::int32_t>(input, 8), field<std::int32_t>(input, 12),
                            field<std::int32_t>(input, 16));
            break;
        case INPUT_KEYBOARD: {  // KEYBDINPUT: wVk, wScan, dwFlags
            const unsigned vk = field<std::uint16_t>(input, 8), scan = field<std::uint16_t>(input, 10);
            const unsigned flags = field<std::uint32_t>(input, 12);
            if (flags & KEYEVENTF_UNICODE) {
                desktop().unicode_key(static_cast<char16_t>(scan), (flags & KEYEVENTF_KEYUP) != 0);
            } else if (flags & KEYEVENTF_SCANCODE) {
                // The key is the one at that scan code; wVk is ignored.
                const unsigned code = (scan & 0xFF) | ((flags & KEYEVENTF_EXTENDEDKEY) ? 0xE000 : 0);
                desktop().keybd_event(layout::map_virtual_key(code, layout::MAPVK_VSC_TO_VK_EX), scan, flags);
            } else {
                desktop().keybd_event(vk, scan, flags);
            }
            break;
        }
        default: break;  // INPUT_HARDWARE: not modelled, and not counted
    }
}

// DPI_AWARENESS_CONTEXT pseudo handles, and the awareness each sets.
std::optional<int> awareness_of_context(std::intptr_t context) {
    switch (context) {
        case -1: return 0;  // DPI_AWARENESS_CONTEXT_UNAWARE
        case -2: return 1;  // SYSTEM_AWARE
        case -3: return 2;  // PER_MONITOR_AWARE
        case -4: return 2;  // PER_MONITOR_AWARE_V2
        case -5: return 0;  // UNAWARE_GDISCALED
        default: return std::nullopt;
    }
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);

}  // namespace

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) return no_access();
    const Point p = d().to_process(d().cursor());
    *point = {static_cast<LONG>(p.x), static_cast<LONG>(p.y)};
    return 1;
}

// Clamped into the virtual screen.
BOOL SetCursorPos(int x, int y) {
    d().set_cursor(d().to_physical({x, y}));
    return 1;
}

// DWORDs in the C signature; a relative move is their signed reading.
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data) {
    d().mouse_event(flags, static_cast<std::int32_t>(dx), static_cast<std::int32_t>(dy), static_cast<std::int32_t>(data));
}

void keybd_event(std::uint8_t vk, std::uint8_t scan, DWORD flags) { d().keybd_event(vk, scan, flags); }

SHORT GetKeyState(int vk) { return static_cast<SHORT>(d().key_state(vk)); }

SHORT GetAsyncKeyState(int vk) { return static_cast<SHORT>(d().async_key_state(vk)); }

// The one layout there is.
UINT MapVirtualKeyW(UINT code, UINT type) { return layout::map_virtual_key(code, type); }

SHORT VkKeyScanW(char16_t ch) { return static_cast<SHORT>(layout::vk_key_scan(ch)); }

UINT GetDoubleClickTime() { return Desktop::kDoubleClickMilliseconds; }

int GetSystemMetrics(int index) { return static_cast<int>(d().metric(index)); }

DWORD GetSysColor(int index) { return static_cast<DWORD>(Desktop::sys_colorref(index)); }

// The events inserted; 0 with ERROR_INVALID_PARAMETER for a size that is not INPUT's.
UINT SendInput(UINT count, const void* inputs, int size) {
    if (size != static_cast<int>(kInputSize) || (inputs == nullptr && count > 0)) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT sent = 0;
    const auto* bytes = static_cast<const unsigned char*>(inputs);
    for (UINT i = 0; i < count; ++i) {
        const unsigned char* input = bytes + static_cast<std::size_t>(i) * kInputSize;
        const auto type = field<std::uint32_t>(input, 0);
        send_one(input);
        if (type == INPUT_MOUSE || type == INPUT_KEYBOARD) ++sent;
    }
    return sent;
}

UINT GetDpiForWindow(HWND hwnd) {
    if (d().find(hwnd) == nullptr) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return d().dpi_aware() ? static_cast<UINT>(std::llround(96 * d().scale())) : 96;
}

BOOL SetProcessDpiAwarenessContext(std::intptr_t context) {
    const std::optional<int> awareness = awareness_of_context(context);
    if (!awareness) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!d().set_dpi_awareness(*awareness)) {
        set_last_error(ERROR_ACCESS_DENIED);
        return 0;
    }
    return 1;
}

// PROCESS_DPI_UNAWARE (0), PROCESS_SYSTEM_DPI_AWARE (1), PROCESS_PER_MONITOR_DPI_AWARE (2).
HRESULT SetProcessDpiAwareness(int awareness) {
    if (awareness < 0 || awareness > 2) return E_INVALIDARG;
    return d().set_dpi_awareness(awareness) ? S_OK : E_ACCESSDENIED;
}

// The process is the script's own (any handle is taken for it).
HRESULT GetProcessDpiAwareness(void*, int* awareness) {
    if (awareness == nullptr) return E_INVALIDARG;
    *awareness = d().dpi_awareness();
    return S_OK;
}

BOOL SetProcessDPIAware() {
    d().set_dpi_aware();
    return 1;
}

}  // namespace simdesk::api
