// Key tables: virtual-key codes by name (`Keys`), the unshifted characters of
// a US layout (`CharacterCodes`), the key names of shortcut strings
// (`SpecialKeyNames`) and the modifiers pressed system-wide (`GlobalKeyNames`).
#include <cstring>
#include <string>

#include "module/module.hpp"

namespace brelvo {
namespace {

// Turns constant arrays into the lookup tables that the keyboard code reads by name at run time.
// The key_codes array is the one source of numbers: the Keys class is built from it, and the
// character and special-name tables take their codes back from that class by attribute, so Keys
// has to be defined before them. The list of system-wide key names stands apart and holds names
// only. A shortcut token is looked up in upper case among the special names, with the character
// table as the fallback.
struct KeyCode {
    // Starts with "VK_": the special-name table cuts off exactly three characters.
    const char* name;
    // Need not be unique: VK_RETURN and VK_ENTER are both 0x0D, and each becomes an entry of its
    // own.
    int code;
};

// The `Keys` attributes, in definition order.
constexpr KeyCode key_codes[] = {
    {"VK_LBUTTON", 0x01}, {"VK_RBUTTON", 0x02}, {"VK_CANCEL", 0x03}, {"VK_MBUTTON", 0x04},
    {"VK_XBUTTON1", 0x05}, {"VK_XBUTTON2", 0x06}, {"VK_BACK", 0x08}, {"VK_TAB", 0x09},
    {"VK_CLEAR", 0x0C}, {"VK_RETURN", 0x0D}, {"VK_ENTER", 0x0D}, {"VK_SHIFT", 0x10},
    {"VK_CONTROL", 0x11}, {"VK_MENU", 0x12}, {"VK_PAUSE", 0x13}, {"VK_CAPITAL", 0x14},
    {"VK_KANA", 0x15}, {"VK_HANGUEL", 0x15}, {"VK_HANGUL", 0x15}, {"VK_JUNJA", 0x17},
    {"VK_FINAL", 0x18}, {"VK_HANJA", 0x19}, {"VK_KANJI", 0x19}, {"VK_ESCAPE", 0x1B},
    {"VK_CONVERT", 0x1C}, {"VK_NONCONVERT", 0x1D}, {"VK_ACCEPT", 0x1E}, {"VK_MODECHANGE", 0x1F},
    {"VK_SPACE", 0x20}, {"VK_PRIOR", 0x21}, {"VK_PAGEUP", 0x21}, {"VK_NEXT", 0x22},
    {"VK_PAGEDOWN", 0x22}, {"VK_END", 0x23}, {"VK_HOME", 0x24}, {"VK_LEFT", 0x25},
    {"VK_UP", 0x26}, {"VK_RIGHT", 0x27}, {"VK_DOWN", 0x28}, {"VK_SELECT", 0x29},
    {"VK_PRINT", 0x2A}, {"VK_EXECUTE", 0x2B}, {"VK_SNAPSHOT", 0x2C}, {"VK_INSERT", 0x2D},
    {"VK_DELETE", 0x2E}, {"VK_HELP", 0x2F}, {"VK_0", 0x30}, {"VK_1", 0x31},
    {"VK_2", 0x32}, {"VK_3", 0x33}, {"VK_4", 0x34}, {"VK_5", 0x35},
    {"VK_6", 0x36}, {"VK_7", 0x37}, {"VK_8", 0x38}, {"VK_9", 0x39},
    {"VK_A", 0x41}, {"VK_B", 0x42}, {"VK_C", 0x43}, {"VK_D", 0x44},
    {"VK_E", 0x45}, {"VK_F", 0x46}, {"VK_G", 0x47}, {"VK_H", 0x48},
    {"VK_I", 0x49}, {"VK_J", 0x4A}, {"VK_K", 0x4B}, {"VK_L", 0x4C},
    {"VK_M", 0x4D}, {"VK_N", 0x4E}, {"VK_O", 0x4F}, {"VK_P", 0x50},
    {"VK_Q", 0x51}, {"VK_R", 0x52}, {"VK_S", 0x53}, {"VK_T", 0x54},
    {"VK_U", 0x55}, {"VK_V", 0x56}, {"VK_W", 0x57}, {"VK_X", 0x58},
    {"VK_Y", 0x59}, {"VK_Z", 0x5A}, {"VK_LWIN", 0x5B}, {"VK_RWIN", 0x5C},
    {"VK_APPS", 0x5D}, {"VK_SLEEP", 0x5F}, {"VK_NUMPAD0", 0x60}, {"VK_NUMPAD1", 0x61},
    {"VK_NUMPAD2", 0x62}, {"VK_NUMPAD3", 0x63}, {"VK_NUMPAD4", 0x64}, {"VK_NUMPAD5", 0x65},
    {"VK_NUMPAD6", 0x66}, {"VK_NUMPAD7", 0x67}, {"VK_NUMPAD8", 0x68}, {"VK_NUMPAD9", 0x69},
    {"VK_MULTIPLY", 0x6A}, {"VK_ADD", 0x6B}, {"VK_SEPARATOR", 0x6C}, {"VK_SUBTRACT", 0x6D},
    {"VK_DECIMAL", 0x6E}, {"VK_DIVIDE", 0x6F}, {"VK_F1", 0x70}, {"VK_F2", 0x71},
    {"VK_F3", 0x72}, {"VK_F4", 0x73}, {"VK_F5", 0x74}, {"VK_F6", 0x75},
    {"VK_F7", 0x76}, {"VK_F8", 0x77}, {"VK_F9", 0x78}, {"VK_F10", 0x79},
    {"VK_F11", 0x7A}, {"VK_F12", 0x7B}, {"VK_F13", 0x7C}, {"VK_F14", 0x7D},
    {"VK_F15", 0x7E}, {"VK_F16", 0x7F}, {"VK_F17", 0x80}, {"VK_F18", 0x81},
    {"VK_F19", 0x82}, {"VK_F20", 0x83}, {"VK_F21", 0x84}, {"VK_F22", 0x85},
    {"VK_F23", 0x86}, {"VK_F24", 0x87}, {"VK_NUMLOCK", 0x90}, {"VK_SCROLL", 0x91},
    {"VK_LSHIFT", 0xA0}, {"VK_RSHIFT", 0xA1}, {"VK_LCONTROL", 0xA2}, {"VK_RCONTROL", 0xA3},
    {"VK_LMENU", 0xA4}, {"VK_RMENU", 0xA5}, {"VK_BROWSER_BACK", 0xA6}, {"VK_BROWSER_FORWARD", 0xA7},
    {"VK_BROWSER_REFRESH", 0xA8}, {"VK_BROWSER_STOP", 0xA9}, {"VK_BROWSER_SEARCH", 0xAA}, {"VK_BROWSER_FAVORITES", 0xAB},
    {"VK_BROWSER_HOME", 0xAC}, {"VK_VOLUME_MUTE", 0xAD}, {"VK_VOLUME_DOWN", 0xAE}, {"VK_VOLUME_UP", 0xAF},
    {"VK_MEDIA_NEXT_TRACK", 0xB0}, {"VK_MEDIA_PREV_TRACK", 0xB1}, {"VK_MEDIA_STOP", 0xB2}, {"VK_MEDIA_PLAY_PAUSE", 0xB3},
    {"VK_LAUNCH_MAIL", 0xB4}, {"VK_LAUNCH_MEDIA_SELECT", 0xB5}, {"VK_LAUNCH_APP1", 0xB6}, {"VK_LAUNCH_APP2", 0xB7},
    {"VK_OEM_1", 0xBA}, {"VK_OEM_PLUS", 0xBB}, {"VK_OEM_COMMA", 0xBC}, {"VK_OEM_MINUS", 0xBD},
    {"VK_OEM_PERIOD", 0xBE}, {"VK_OEM_2", 0xBF}, {"VK_OEM_3", 0xC0}, {"VK_OEM_4", 0xDB},
    {"VK_OEM_5", 0xDC}, {"VK_OEM_6", 0xDD}, {"VK_OEM_7", 0xDE}, {"VK_OEM_8", 0xDF},
    {"VK_OEM_102", 0xE2}, {"VK_PROCESSKEY", 0xE5}, {"VK_PACKET", 0xE7}, {"VK_ATTN", 0xF6},
    {"VK_CRSEL", 0xF7}, {"VK_EXSEL", 0xF8}, {"VK_EREOF", 0xF9}, {"VK_PLAY", 0xFA},
    {"VK_ZOOM", 0xFB}, {"VK_NONAME", 0xFC}, {"VK_PA1", 0xFD}, {"VK_OEM_CLEAR", 0xFE},
};

// Short names of SpecialKeyNames and where they stand relative to the key
// they alias: before it, after it, or in its place.
enum class Place { Before, After, Instead };
struct ShortName {
    const char* name;
    // Spelled as in key_codes, prefix included. A short name whose key matches no row there is
    // never added, and nothing reports it.
    const char* key;
    Place place;
};
// Upper case, because shortcut tokens are upper-cased before the lookup.
constexpr ShortName short_names[] = {
    {"CTRL", "VK_CONTROL", Place::Before},      {"ALT", "VK_MENU", Place::Instead},
    {"ESC", "VK_ESCAPE", Place::Before},        {"PRINTSCREEN", "VK_SNAPSHOT", Place::After},
    {"INS", "VK_INSERT", Place::After},         {"DEL", "VK_DELETE", Place::After},
    {"WIN", "VK_LWIN", Place::Before},          {"LCTRL", "VK_LCONTROL", Place::After},
    {"RCTRL", "VK_RCONTROL", Place::After},     {"LALT", "VK_LMENU", Place::Instead},
    {"RALT", "VK_RMENU", Place::Instead},
};

// Each second entry has to be an attribute of Keys, since its code is fetched from there by name.
constexpr const char* punctuation[][2] = {
    {"`", "VK_OEM_3"}, {"-", "VK_OEM_MINUS"}, {"=", "VK_OEM_PLUS"},     {"[", "VK_OEM_4"},
    {"]", "VK_OEM_6"}, {"\\", "VK_OEM_5"},    {";", "VK_OEM_1"},        {"'", "VK_OEM_7"},
    {",", "VK_OEM_COMMA"}, {".", "VK_OEM_PERIOD"}, {"/", "VK_OEM_2"},
};

// Every name here also needs a code in SpecialKeyNames: send_keys_shortcut presses a name from
// this list without first checking that a code was found. ALT and WIN get theirs from short_names.
constexpr const char* global_key_names[] = {"CONTROL", "ALT", "SHIFT", "WIN", "CTRL", "LWIN", "RWIN"};

py::Ref make_global_key_names() {
    py::Ref names = py::list();
    for (const char* name : global_key_names) py::append(names, py::string(name));
    return names;
}

py::Ref make_keys(const Definitions& d) {
    py::ClassBuilder keys = d.cls("Keys", "Key codes from Win32.");
    for (const KeyCode& key : key_codes) keys.value(key.name, py::integer(key.code));
    return keys.build(py::tuple());
}

py::Ref make_character_codes(py::Borrowed keys) {
    py::Ref codes = py::dict();
    // Looks the code up by attribute name, so a character carries the same value as its Keys
    // entry.
    auto add = [&](const std::string& character, const std::string& key) {
        py::set_item(codes, character.c_str(), keys.attr(key.c_str()));
    };
    for (char digit = '0'; digit <= '9'; ++digit) add(std::string(1, digit), std::string("VK_") + digit);
    // Both cases of a letter share one code, as they share one key: 'c' and 'C' both give VK_C,
    // 0x43. The table therefore says nothing about Shift, and {v} and {V} in a shortcut press the
    // same key.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        add(std::string(1, static_cast<char>(letter - 'A' + 'a')), std::string("VK_") + letter);
        add(std::string(1, letter), std::string("VK_") + letter);
    }
    add(" ", "VK_SPACE");
    for (const auto& [character, key] : punctuation) add(character, key);
    return codes;
}

// Every key but the digits, the letters and the menu keys under its own name
// without "VK_", with the short names placed beside the keys they alias.
py::Ref make_special_key_names(py::Borrowed keys) {
    py::Ref names = py::dict();
    for (const KeyCode& key : key_codes) {
        // "VK_" plus one character makes four. Shortcut strings find these keys in CharacterCodes
        // instead. VK_F1 has five characters and stays.
        if (std::strlen(key.name) == 4) continue;  // VK_0 .. VK_9, VK_A .. VK_Z
        py::Ref code = keys.attr(key.name);
        // Adds the short names of this key that belong at the given place and tells whether there
        // were any; only the Instead call needs the answer.
        auto add_aliases = [&](Place place) {
            bool added = false;
            for (const ShortName& alias : short_names) {
                // The names are C strings, so == would compare addresses rather than text.
                if (alias.place != place || std::strcmp(alias.key, key.name) != 0) continue;
                py::set_item(names, alias.name, code);
                added = true;
            }
            return added;
        };
        // A Python dict keeps insertion order, so the order of these three steps is the order seen
        // when iterating; lookups don't depend on it. VK_CONTROL yields CTRL then CONTROL, and
        // VK_INSERT yields INSERT then INS.
        add_aliases(Place::Before);
        // A replaced key loses its own name: VK_MENU is found as ALT, and MENU is not in the
        // table.
        if (!add_aliases(Place::Instead)) py::set_item(names, key.name + 3, code);
        add_aliases(Place::After);
    }
    return names;
}

}  // namespace

void define_key_tables(const Definitions& d) {
    d.set("GlobalKeyNames", make_global_key_names());
    d.set("Keys", make_keys(d));
    // Fetched only after the set above; both tables below resolve their codes through it.
    py::Ref keys = d.get("Keys");
    d.set("CharacterCodes", make_character_codes(keys));
    d.set("SpecialKeyNames", make_special_key_names(keys));
}

}  // namespace brelvo
