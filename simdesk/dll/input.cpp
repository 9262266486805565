// Input for ctypes (see export.hpp): SendInput and the keyboard layout's
// translations, as the scripts that skip pywin32 call them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "desktop.hpp"
#include "errors.hpp"
#include "export.hpp"
#include "layout.hpp"
#include "win32.hpp"

namespace {

using simdesk::exports::guarded;
using namespace simdesk::win32;

simdesk::Desktop& d() { return simdesk::desktop(); }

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
            d().mouse_event(field<std::uint32_t>(input, 20), field<std::int32_t>(input, 8), field<std::int32_t>(input, 12),
                            field<std::int32_t>(input, 16));
            break;
        case INPUT_KEYBOARD: {  // KEYBDINPUT: wVk, wScan, dwFlags
            const unsigned vk = field<std::uint16_t>(input, 8), scan = field<std::uint16_t>(input, 10);
            const unsigned flags = field<std::uint32_t>(input, 12);
            if (flags & KEYEVENTF_UNICODE) {
                d().unicode_key(static_cast<char16_t>(scan), (flags & KEYEVENTF_KEYUP) != 0);
            } else if (flags & KEYEVENTF_SCANCODE) {
                // The key is the one at that scan code; wVk is ignored.
                const unsigned code = (scan & 0xFF) | ((flags & KEYEVENTF_EXTENDEDKEY) ? 0xE000 : 0);
                d().keybd_event(simdesk::layout::map_virtual_key(code, simdesk::layout::MAPVK_VSC_TO_VK_EX), scan, flags);
            } else {
                d().keybd_event(vk, scan, flags);
            }
            break;
        }
        default: break;  // INPUT_HARDWARE: not modelled, and not counted
    }
}

}  // namespace

// The events inserted; 0 with ERROR_INVALID_PARAMETER for a size that is not INPUT's.
SIMDESK_EXPORT unsigned SendInput(unsigned count, void* inputs, int size) {
    return guarded([=] {
        if (size != static_cast<int>(kInputSize) || (inputs == nullptr && count > 0)) {
            simdesk::set_last_error(simdesk::ERROR_INVALID_PARAMETER);
            return 0U;
        }
        unsigned sent = 0;
        const auto* bytes = static_cast<const unsigned char*>(inputs);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned char* input = bytes + static_cast<std::size_t>(i) * kInputSize;
            const auto type = field<std::uint32_t>(input, 0);
            send_one(input);
            if (type == INPUT_MOUSE || type == INPUT_KEYBOARD) ++sent;
        }
        return sent;
    });
}

SIMDESK_EXPORT unsigned MapVirtualKeyW(unsigned code, unsigned type) {
    return guarded([=] { return simdesk::layout::map_virtual_key(code, type); });
}

SIMDESK_EXPORT unsigned MapVirtualKeyExW(unsigned code, unsigned type, void*) { return MapVirtualKeyW(code, type); }

// SHORT results, widened to int with their sign.
SIMDESK_EXPORT int VkKeyScanW(unsigned ch) {
    return guarded([ch] { return simdesk::layout::vk_key_scan(static_cast<char16_t>(ch)); });
}

SIMDESK_EXPORT int VkKeyScanExW(unsigned ch, void*) { return VkKeyScanW(ch); }

SIMDESK_EXPORT unsigned GetDoubleClickTime() { return simdesk::Desktop::kDoubleClickMilliseconds; }
