"""The key tables."""

import string

import pytest

import brelvo

SPECIAL_KEY_NAMES = [
    "LBUTTON", "RBUTTON", "CANCEL", "MBUTTON", "XBUTTON1", "XBUTTON2", "BACK", "TAB", "CLEAR", "RETURN",
    "ENTER", "SHIFT", "CTRL", "CONTROL", "ALT", "PAUSE", "CAPITAL", "KANA", "HANGUEL", "HANGUL", "JUNJA",
    "FINAL", "HANJA", "KANJI", "ESC", "ESCAPE", "CONVERT", "NONCONVERT", "ACCEPT", "MODECHANGE", "SPACE",
    "PRIOR", "PAGEUP", "NEXT", "PAGEDOWN", "END", "HOME", "LEFT", "UP", "RIGHT", "DOWN", "SELECT", "PRINT",
    "EXECUTE", "SNAPSHOT", "PRINTSCREEN", "INSERT", "INS", "DELETE", "DEL", "HELP", "WIN", "LWIN", "RWIN",
    "APPS", "SLEEP", *(f"NUMPAD{i}" for i in range(10)), "MULTIPLY", "ADD", "SEPARATOR", "SUBTRACT",
    "DECIMAL", "DIVIDE", *(f"F{i}" for i in range(1, 25)), "NUMLOCK", "SCROLL", "LSHIFT", "RSHIFT",
    "LCONTROL", "LCTRL", "RCONTROL", "RCTRL", "LALT", "RALT", "BROWSER_BACK", "BROWSER_FORWARD",
    "BROWSER_REFRESH", "BROWSER_STOP", "BROWSER_SEARCH", "BROWSER_FAVORITES", "BROWSER_HOME", "VOLUME_MUTE",
    "VOLUME_DOWN", "VOLUME_UP", "MEDIA_NEXT_TRACK", "MEDIA_PREV_TRACK", "MEDIA_STOP", "MEDIA_PLAY_PAUSE",
    "LAUNCH_MAIL", "LAUNCH_MEDIA_SELECT", "LAUNCH_APP1", "LAUNCH_APP2", "OEM_1", "OEM_PLUS", "OEM_COMMA",
    "OEM_MINUS", "OEM_PERIOD", "OEM_2", "OEM_3", "OEM_4", "OEM_5", "OEM_6", "OEM_7", "OEM_8", "OEM_102",
    "PROCESSKEY", "PACKET", "ATTN", "CRSEL", "EXSEL", "EREOF", "PLAY", "ZOOM", "NONAME", "PA1", "OEM_CLEAR",
]

SHORT_NAMES = {"CTRL": "CONTROL", "ALT": "MENU", "ESC": "ESCAPE", "PRINTSCREEN": "SNAPSHOT", "INS": "INSERT",
               "DEL": "DELETE", "WIN": "LWIN", "LCTRL": "LCONTROL", "RCTRL": "RCONTROL", "LALT": "LMENU",
               "RALT": "RMENU"}

# Codes the published table leaves unassigned, reserved or vendor-specific.
ABSENT_CODES = {0x07, 0x0A, 0x0B, 0x0E, 0x0F, 0x16, 0x1A, *range(0x3A, 0x41), 0x5E, *range(0x88, 0x90),
                *range(0x92, 0xA0), 0xB8, 0xB9, *range(0xC1, 0xDB), 0xE0, 0xE1, 0xE3, 0xE4, 0xE6,
                *range(0xE8, 0xF6), 0xFF}


def vk_attributes():
    return {name: value for name, value in vars(brelvo.Keys).items() if name.startswith("VK_")}


def test_keys_holds_every_code_once_by_each_name():
    keys = vk_attributes()
    assert len(keys) == 176
    assert all(type(value) is int for value in keys.values())
    assert set(keys.values()) == set(range(1, 0xFF)) - ABSENT_CODES
    # The published table runs in code order, so a code given to the wrong name shows.
    assert list(keys.values()) == sorted(keys.values())
    assert brelvo.Keys.__doc__ == "Key codes from Win32."


@pytest.mark.parametrize("names, code", [
    (["VK_RETURN", "VK_ENTER"], 13), (["VK_PRIOR", "VK_PAGEUP"], 33), (["VK_NEXT", "VK_PAGEDOWN"], 34),
    (["VK_KANA", "VK_HANGUEL", "VK_HANGUL"], 21), (["VK_HANJA", "VK_KANJI"], 25), (["VK_LWIN"], 91),
    (["VK_0"], 48), (["VK_Z"], 90), (["VK_NUMPAD9"], 0x69), (["VK_F24"], 0x87), (["VK_OEM_102"], 0xE2),
    (["VK_OEM_CLEAR"], 0xFE), (["VK_LMENU"], 164), (["VK_SNAPSHOT"], 44), (["VK_SLEEP"], 0x5F),
])
def test_key_codes(names, code):
    assert [getattr(brelvo.Keys, name) for name in names] == [code] * len(names)


def test_special_key_names_in_order_with_short_names_beside_their_keys():
    names = brelvo.SpecialKeyNames
    assert list(names) == SPECIAL_KEY_NAMES
    keys = vk_attributes()
    for name, code in names.items():
        assert code == keys["VK_" + SHORT_NAMES.get(name, name)]
    assert not {"MENU", "LMENU", "RMENU", "A", "7"} & names.keys()


def test_character_codes():
    codes = brelvo.CharacterCodes
    letters = [c for pair in zip(string.ascii_lowercase, string.ascii_uppercase) for c in pair]
    assert list(codes) == [*string.digits, *letters, " ", *"`-=[]\\;',./"]
    assert codes["a"] == codes["A"] == 65 and codes["7"] == 55 and codes[" "] == 32
    assert [codes[c] for c in "`-=[]\\;',./"] == [192, 189, 187, 219, 221, 220, 186, 222, 188, 190, 191]
    assert "!" not in codes


def test_global_key_names():
    assert brelvo.GlobalKeyNames == ["CONTROL", "ALT", "SHIFT", "WIN", "CTRL", "LWIN", "RWIN"]
    assert "LCTRL" in brelvo.SpecialKeyNames and "LCTRL" not in brelvo.GlobalKeyNames
