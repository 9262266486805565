#include "layout.hpp"

#include <span>

#include "win32.hpp"

namespace simdesk::layout {

using namespace win32;

namespace {

bool is_letter(unsigned vk) { return vk >= 'A' && vk <= 'Z'; }

// Scan codes of set 1, the ones Windows reports; `extended` keys come with
// the E0 prefix. The numeric keypad's keys appear twice: as digits and as the
// navigation keys they are without Num Lock, which is what a scan code maps to.
struct Key {
    unsigned vk;
    unsigned scan;
    bool extended;
};
constexpr Key kKeys[] = {
    {VK_ESCAPE, 0x01, false}, {'1', 0x02, false}, {'2', 0x03, false}, {'3', 0x04, false}, {'4', 0x05, false},
    {'5', 0x06, false}, {'6', 0x07, false}, {'7', 0x08, false}, {'8', 0x09, false}, {'9', 0x0A, false},
    {'0', 0x0B, false}, {VK_OEM_MINUS, 0x0C, false}, {VK_OEM_PLUS, 0x0D, false}, {VK_BACK, 0x0E, false},
    {VK_TAB, 0x0F, false}, {'Q', 0x10, false}, {'W', 0x11, false}, {'E', 0x12, false}, {'R', 0x13, false},
    {'T', 0x14, false}, {'Y', 0x15, false}, {'U', 0x16, false}, {'I', 0x17, false}, {'O', 0x18, false},
    {'P', 0x19, false}, {VK_OEM_4, 0x1A, false}, {VK_OEM_6, 0x1B, false}, {VK_RETURN, 0x1C, false},
    {VK_LCONTROL, 0x1D, false}, {'A', 0x1E, false}, {'S', 0x1F, false}, {'D', 0x20, false}, {'F', 0x21, false},
    {'G', 0x22, false}, {'H', 0x23, false}, {'J', 0x24, false}, {'K', 0x25, false}, {'L', 0x26, false},
    {VK_OEM_1, 0x27, false}, {VK_OEM_7, 0x28, false}, {VK_OEM_3, 0x29, false}, {VK_LSHIFT, 0x2A, false},
    {VK_OEM_5, 0x2B, false}, {'Z', 0x2C, false}, {'X', 0x2D, false}, {'C', 0x2E, false}, {'V', 0x2F, false},
    {'B', 0x30, false}, {'N', 0x31, false}, {'M', 0x32, false}, {VK_OEM_COMMA, 0x33, false},
    {VK_OEM_PERIOD, 0x34, false}, {VK_OEM_2, 0x35, false}, {VK_RSHIFT, 0x36, false}, {VK_MULTIPLY, 0x37, false},
    {VK_LMENU, 0x38, false}, {VK_SPACE, 0x39, false}, {VK_CAPITAL, 0x3A, false}, {VK_F1, 0x3B, false},
    {VK_F1 + 1, 0x3C, false}, {VK_F1 + 2, 0x3D, false}, {VK_F1 + 3, 0x3E, false}, {VK_F1 + 4, 0x3F, false},
    {VK_F1 + 5, 0x40, false}, {VK_F1 + 6, 0x41, false}, {VK_F1 + 7, 0x42, false}, {VK_F1 + 8, 0x43, false},
    {VK_F10, 0x44, false}, {VK_NUMLOCK, 0x45, false}, {VK_SCROLL, 0x46, false},
    // The keypad without Num Lock first: a scan code maps to these.
    {VK_HOME, 0x47, false}, {VK_UP, 0x48, false}, {VK_PRIOR, 0x49, false}, {VK_SUBTRACT, 0x4A, false},
    {VK_LEFT, 0x4B, false}, {VK_CLEAR, 0x4C, false}, {VK_RIGHT, 0x4D, false}, {VK_ADD, 0x4E, false},
    {VK_END, 0x4F, false}, {VK_DOWN, 0x50, false}, {VK_NEXT, 0x51, false}, {VK_INSERT, 0x52, false},
    {VK_DELETE, 0x53, false}, {VK_NUMPAD0 + 7, 0x47, false}, {VK_NUMPAD0 + 8, 0x48, false},
    {VK_NUMPAD0 + 9, 0x49, false}, {VK_NUMPAD0 + 4, 0x4B, false}, {VK_NUMPAD0 + 5, 0x4C, false},
    {VK_NUMPAD0 + 6, 0x4D, false}, {VK_NUMPAD0 + 1, 0x4F, false}, {VK_NUMPAD0 + 2, 0x50, false},
    {VK_NUMPAD0 + 3, 0x51, false}, {VK_NUMPAD0, 0x52, false}, {VK_DECIMAL, 0x53, false},
    {VK_F11, 0x57, false}, {VK_F12, 0x58, false},
    // The extended keys: the right-hand modifiers, the keypad's divide, and
    // the navigation block beside the keypad, which shares its codes.
    {VK_RCONTROL, 0x1D, true}, {VK_RMENU, 0x38, true}, {VK_DIVIDE, 0x35, true}, {VK_LWIN, 0x5B, true},
    {VK_RWIN, 0x5C, true}, {VK_APPS, 0x5D, true}, {VK_HOME, 0x47, true}, {VK_UP, 0x48, true},
    {VK_PRIOR, 0x49, true}, {VK_LEFT, 0x4B, true}, {VK_RIGHT, 0x4D, true}, {VK_END, 0x4F, true},
    {VK_DOWN, 0x50, true}, {VK_NEXT, 0x51, true}, {VK_INSERT, 0x52, true}, {VK_DELETE, 0x53, true},
};

// Keys found only by their scan code: the keypad's Enter (E0 1C) is
// VK_RETURN, whose scan code is the main Enter's.
constexpr Key kByScanOnly[] = {{VK_RETURN, 0x1C, true}};

// MAPVK_VK_TO_VSC and MAPVK_VSC_TO_VK speak of Shift, Ctrl and Alt, not their sides.
unsigned generic(unsigned vk) {
    switch (vk) {
        case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
        case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
        case VK_LMENU: case VK_RMENU: return VK_MENU;
        default: return vk;
    }
}

unsigned left_side(unsigned vk) {
    switch (vk) {
        case VK_SHIFT: return VK_LSHIFT;
        case VK_CONTROL: return VK_LCONTROL;
        case VK_MENU: return VK_LMENU;
        default: return vk;
    }
}

}  // namespace

char16_t translate(unsigned vk, const KeyState& keys) {
    auto down = [&keys](unsigned k) { return (keys[k] & 0x80) != 0; };
    if (down(VK_CONTROL) && !down(VK_MENU)) {
        if (is_letter(vk)) return static_cast<char16_t>(vk - 'A' + 1);
        switch (vk) {
            case VK_RETURN: return u'\n';
            case VK_BACK: return 0x7F;
            case VK_SPACE: return u' ';
            case VK_OEM_4: return 0x1B;
            case VK_OEM_5: return 0x1C;
            case VK_OEM_6: return 0x1D;
            default: return 0;
        }
    }
    const bool shift = down(VK_SHIFT);
    if (is_letter(vk)) {
        const bool upper = shift != ((keys[VK_CAPITAL] & 0x01) != 0);
        return static_cast<char16_t>(upper ? vk : vk - 'A' + 'a');
    }
    if (vk >= '0' && vk <= '9') return static_cast<char16_t>(shift ? u")!@#$%^&*("[vk - '0'] : vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<char16_t>('0' + vk - VK_NUMPAD0);
    static constexpr struct {
        unsigned vk;
        char16_t plain, shifted;
    } kCharacters[] = {
        {VK_SPACE, u' ', u' '},     {VK_RETURN, u'\r', u'\r'}, {VK_TAB, u'\t', u'\t'},   {VK_BACK, 8, 8},
        {VK_ESCAPE, 0x1B, 0x1B},    {VK_MULTIPLY, u'*', u'*'},  {VK_ADD, u'+', u'+'},     {VK_SUBTRACT, u'-', u'-'},
        {VK_DECIMAL, u'.', u'.'},   {VK_DIVIDE, u'/', u'/'},    {VK_OEM_1, u';', u':'},   {VK_OEM_PLUS, u'=', u'+'},
        {VK_OEM_COMMA, u',', u'<'}, {VK_OEM_MINUS, u'-', u'_'}, {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},
        {VK_OEM_3, u'`', u'~'},     {VK_OEM_4, u'[', u'{'},     {VK_OEM_5, u'\\', u'|'},  {VK_OEM_6, u']', u'}'},
        {VK_OEM_7, u'\'', u'"'},
    };
    for (const auto& k : kCharacters) {
        if (k.vk == vk) return shift ? k.shifted : k.plain;
    }
    return 0;
}

unsigned map_virtual_key(unsigned code, unsigned type) {
    switch (type) {
        case MAPVK_VK_TO_VSC:
        case MAPVK_VK_TO_VSC_EX:
            // A key of its own (an arrow, the right Ctrl) before the keypad's
            // key of the same code; a generic modifier is its left key.
            for (const bool extended : {true, false}) {
                for (const Key& k : kKeys) {
                    if (k.extended == extended && k.vk == left_side(code))
                        return k.scan | (type == MAPVK_VK_TO_VSC_EX && extended ? 0xE000 : 0);
                }
            }
            return 0;
        case MAPVK_VSC_TO_VK:
        case MAPVK_VSC_TO_VK_EX: {
            const bool extended = (code & 0xFF00) == 0xE000;
            for (const auto& keys : {std::span<const Key>(kKeys), std::span<const Key>(kByScanOnly)}) {
                for (const Key& k : keys) {
                    if (k.scan == (code & 0xFF) && k.extended == extended)
                        return type == MAPVK_VSC_TO_VK ? generic(k.vk) : k.vk;
                }
            }
            return 0;
        }
        case MAPVK_VK_TO_CHAR: {
            const char16_t ch = translate(code, KeyState{});
            return is_letter(code) ? code : ch;  // letters as their capitals
        }
        default: return 0;
    }
}

int vk_key_scan(char16_t ch) {
    // Ctrl+letter makes the control characters; the keypad's keys are found
    // after the main ones that make the same character.
    static constexpr unsigned kShiftStates[] = {0, 1, 2};
    for (unsigned state : kShiftStates) {
        KeyState keys{};
        if (state & 1) keys[VK_SHIFT] = 0x80;
        if (state & 2) keys[VK_CONTROL] = 0x80;
        for (unsigned vk = 1; vk < 0xFF; ++vk) {
            if ((vk < VK_NUMPAD0 || vk > VK_DIVIDE) && translate(vk, keys) == ch) return static_cast<int>(state << 8 | vk);
        }
    }
    return -1;
}

}  // namespace simdesk::layout
