// The US English keyboard layout: the characters keys make (TranslateMessage),
// their scan codes (MapVirtualKey) and the keys that make a character
// (VkKeyScan).
#pragma once

#include "desktop.hpp"

namespace simdesk::layout {

// The character TranslateMessage makes of a key press, or 0.
char16_t translate(unsigned vk, const KeyState& keys);

// MapVirtualKey's translations (MAPVK_VK_TO_VSC and the others); 0 where there is none.
unsigned map_virtual_key(unsigned code, unsigned type);

// VkKeyScan: the key in the low byte, the shift state in the high one (1
// Shift, 2 Ctrl); -1 for a character no key makes.
int vk_key_scan(char16_t ch);

// MAPVK_ types.
inline constexpr unsigned MAPVK_VK_TO_VSC = 0;
inline constexpr unsigned MAPVK_VSC_TO_VK = 1;
inline constexpr unsigned MAPVK_VK_TO_CHAR = 2;
inline constexpr unsigned MAPVK_VSC_TO_VK_EX = 3;
inline constexpr unsigned MAPVK_VK_TO_VSC_EX = 4;

}  // namespace simdesk::layout
