// gdi32's functions for ctypes (see export.hpp): device contexts and bitmaps,
// as the capture scripts that skip pywin32 make them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "api.hpp"
#include "errors.hpp"
#include "export.hpp"

namespace {

namespace api = simdesk::api;
using simdesk::exports::guarded;
using simdesk::exports::handle_pointer;
using simdesk::exports::handle_value;

}  // namespace

// The core's handles are integers, so handle_pointer widens the answer to a pointer for the C
// signature; the value is a number to pass back, not an address to read. An exception in the core
// gives null, since guarded answers with the result type's empty value.
SIMDESK_EXPORT void* GetStockObject(int index) {
    return guarded([index] { return handle_pointer(api::GetStockObject(index)); });
}

SIMDESK_EXPORT void* CreateSolidBrush(std::uint32_t colour) {
    return guarded([colour] { return handle_pointer(api::CreateSolidBrush(colour)); });
}

SIMDESK_EXPORT void* CreateCompatibleDC(void* hdc) {
    return guarded([hdc] { return handle_pointer(api::CreateCompatibleDC(handle_value(hdc))); });
}

// The result is a flag and not a handle, so it passes unconverted; 0 is the core's own refusal as
// well as what guarded answers for an exception.
SIMDESK_EXPORT int DeleteDC(void* hdc) {
    return guarded([hdc] { return api::DeleteDC(handle_value(hdc)); });
}

SIMDESK_EXPORT void* CreateCompatibleBitmap(void* hdc, int width, int height) {
    return guarded([=] { return handle_pointer(api::CreateCompatibleBitmap(handle_value(hdc), width, height)); });
}

// Both arguments are handles and go through handle_value; on Windows the answer is the object
// selected before, which callers keep and select back before they delete the DC.
SIMDESK_EXPORT void* SelectObject(void* hdc, void* object) {
    return guarded([=] { return handle_pointer(api::SelectObject(handle_value(hdc), handle_value(object))); });
}

SIMDESK_EXPORT int DeleteObject(void* object) {
    return guarded([object] { return api::DeleteObject(handle_value(object)); });
}

SIMDESK_EXPORT int BitBlt(void* hdc, int x, int y, int cx, int cy, void* source, int x1, int y1, unsigned rop) {
    return guarded([=] { return api::BitBlt(handle_value(hdc), x, y, cx, cy, handle_value(source), x1, y1, rop); });
}

SIMDESK_EXPORT int GetDeviceCaps(void* hdc, int index) {
    return guarded([=] { return api::GetDeviceCaps(handle_value(hdc), index); });
}

SIMDESK_EXPORT std::uint32_t GetPixel(void* hdc, int x, int y) {
    return guarded([=] { return api::GetPixel(handle_value(hdc), x, y); });
}

// Only the bitmap is a handle here: bits is the caller's real buffer, handed on by address
// together with its size in bytes.
SIMDESK_EXPORT int GetBitmapBits(void* bitmap, int bytes, void* bits) {
    return guarded([=] { return api::GetBitmapBits(handle_value(bitmap), bytes, bits); });
}

SIMDESK_EXPORT int GetDIBits(void* hdc, void* bitmap, unsigned start, unsigned lines, void* bits, void* info,
                             unsigned usage) {
    return guarded([=] { return api::GetDIBits(handle_value(hdc), handle_value(bitmap), start, lines, bits, info, usage); });
}
