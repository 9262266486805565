"""The keyboard: key state, keybd_event and the key messages it makes for the foreground window."""

import ctypes
import struct
from ctypes import wintypes

import pytest
from platforms import WINE

import simdesk
import win32api
import win32con as c
import win32gui

UP = c.KEYEVENTF_KEYUP


def WINE_DEPARTS(how):
    """A case where Wine, in the Windows run, departs from Windows' documentation."""
    return pytest.mark.xfail(WINE, reason=f"Wine {how}", strict=True)


VK_OEM_1, VK_OEM_2, VK_OEM_7 = 0xBA, 0xBF, 0xDE  # winuser.h: ";:", "/?" and "'\"" on a US keyboard; not in win32con


def press(*vks):
    for vk in vks:
        win32api.keybd_event(vk, 0, 0, 0)


def release(*vks):
    for vk in vks:
        win32api.keybd_event(vk, 0, UP, 0)


def key_lparam(scan=0, previous=0, up=0, alt=0, extended=0):
    value = 1 | scan << 16 | extended << 24 | alt << 29 | previous << 30 | up << 31
    return value - (1 << 32) if value & 0x80000000 else value


def test_key_events_change_the_key_state_and_reach_the_foreground_window():
    other = simdesk.create_window((0, 0, 100, 100))
    focused = simdesk.create_window((0, 0, 100, 100))
    assert win32gui.GetForegroundWindow() == focused
    win32api.keybd_event(c.VK_SHIFT, 0x2A, 0, 0)
    assert simdesk.keys_down() == {c.VK_SHIFT, c.VK_LSHIFT}
    # The script's thread reads no input: GetKeyState there does not follow it.
    assert win32api.GetKeyState(c.VK_SHIFT) == 0 and win32api.GetAsyncKeyState(c.VK_LSHIFT) < 0
    win32api.keybd_event(ord("A"), 0x1E, 0, 0)
    win32api.keybd_event(ord("A"), 0x1E, UP, 0)
    win32api.keybd_event(c.VK_SHIFT, 0x2A, UP, 0)
    assert simdesk.keys_down() == frozenset() and win32api.GetKeyState(c.VK_SHIFT) == 0
    assert simdesk.messages(focused) == []  # queued input, delivered by the pump
    assert simdesk.pump() == 5
    assert simdesk.messages(focused) == [
        (c.WM_KEYDOWN, c.VK_SHIFT, key_lparam(0x2A)),
        (c.WM_KEYDOWN, ord("A"), key_lparam(0x1E)),
        (c.WM_CHAR, ord("A"), key_lparam(0x1E)),
        (c.WM_KEYUP, ord("A"), key_lparam(0x1E, 1, 1)),
        (c.WM_KEYUP, c.VK_SHIFT, key_lparam(0x2A, 1, 1)),
    ]
    assert simdesk.messages(other) == []


@pytest.mark.parametrize(
    "held, vk, message, char",
    [
        ((), ord("A"), c.WM_CHAR, "a"),
        ((c.VK_SHIFT,), ord("A"), c.WM_CHAR, "A"),
        ((c.VK_CAPITAL,), ord("Q"), c.WM_CHAR, "Q"),  # pressed and released: toggled on
        ((c.VK_CAPITAL, c.VK_SHIFT), ord("Q"), c.WM_CHAR, "q"),
        ((c.VK_CONTROL,), ord("V"), c.WM_CHAR, "\x16"),
        ((c.VK_RCONTROL,), c.VK_RETURN, c.WM_CHAR, "\n"),
        ((), c.VK_RETURN, c.WM_CHAR, "\r"),
        ((), ord("7"), c.WM_CHAR, "7"),
        ((c.VK_LSHIFT,), ord("7"), c.WM_CHAR, "&"),
        ((), c.VK_NUMPAD4, c.WM_CHAR, "4"),
        ((), VK_OEM_1, c.WM_CHAR, ";"),
        ((c.VK_SHIFT,), VK_OEM_7, c.WM_CHAR, '"'),
        ((), c.VK_SPACE, c.WM_CHAR, " "),
        ((), c.VK_F5, None, None),
        ((c.VK_CONTROL,), ord("1"), None, None),
        ((c.VK_MENU,), ord("F"), c.WM_SYSCHAR, "f"),
    ],
)
def test_a_key_press_is_translated_to_its_character(held, vk, message, char):
    hwnd = simdesk.create_window((0, 0, 100, 100))
    for key in held:
        press(key)
        if key == c.VK_CAPITAL:
            release(key)
    simdesk.pump()
    simdesk.clear_messages(hwnd)
    press(vk)
    simdesk.pump()
    chars = [(m, chr(w)) for m, w, _ in simdesk.messages(hwnd) if m in (c.WM_CHAR, c.WM_SYSCHAR)]
    assert chars == ([] if message is None else [(message, char)])
    assert simdesk.key_toggled(c.VK_CAPITAL) == (c.VK_CAPITAL in held)


def test_modifier_sides_and_system_keys():
    hwnd = simdesk.create_window((0, 0, 100, 100))
    win32api.keybd_event(c.VK_LCONTROL, 0, 0, 0)
    win32api.keybd_event(c.VK_CONTROL, 0, c.KEYEVENTF_EXTENDEDKEY, 0)  # the right one
    assert simdesk.keys_down() == {c.VK_CONTROL, c.VK_LCONTROL, c.VK_RCONTROL}
    win32api.keybd_event(c.VK_LCONTROL, 0, UP, 0)
    assert simdesk.keys_down() == {c.VK_CONTROL, c.VK_RCONTROL}  # the other side still holds it
    win32api.keybd_event(c.VK_RCONTROL, 0, UP, 0)
    press(c.VK_LMENU, ord("F"))
    release(ord("F"), c.VK_LMENU)
    press(c.VK_F10)
    simdesk.pump()
    assert [(m, w) for m, w, _ in simdesk.messages(hwnd)] == [
        (c.WM_KEYDOWN, c.VK_CONTROL), (c.WM_KEYDOWN, c.VK_CONTROL), (c.WM_KEYUP, c.VK_CONTROL),
        (c.WM_KEYUP, c.VK_CONTROL),  # messages carry the generic code
        (c.WM_SYSKEYDOWN, c.VK_MENU), (c.WM_SYSKEYDOWN, ord("F")), (c.WM_SYSCHAR, ord("f")),
        (c.WM_SYSKEYUP, ord("F")), (c.WM_SYSKEYUP, c.VK_MENU), (c.WM_SYSKEYDOWN, c.VK_F10),
    ]
    lparams = [lp for _, _, lp in simdesk.messages(hwnd)]
    assert lparams[1] == key_lparam(extended=1) and lparams[5] == key_lparam(alt=1)


def test_a_held_key_repeats_with_its_previous_state_set():
    hwnd = simdesk.create_window((0, 0, 100, 100))
    press(ord("B"), ord("B"))
    simdesk.pump()
    assert [lp for m, _, lp in simdesk.messages(hwnd) if m == c.WM_KEYDOWN] == [key_lparam(), key_lparam(previous=1)]


def test_a_window_reads_the_key_state_of_the_input_it_handles():
    seen = []

    def wndproc(hwnd, msg, wparam, lparam):
        if msg == c.WM_KEYDOWN and wparam == ord("V"):
            seen.append(win32api.GetKeyState(c.VK_CONTROL) < 0)

    hwnd = simdesk.create_window((0, 0, 100, 100), wndproc=wndproc)
    press(c.VK_CONTROL, ord("V"))
    release(ord("V"), c.VK_CONTROL)
    press(ord("V"))
    release(ord("V"))
    assert win32api.GetKeyState(c.VK_CONTROL) == 0
    simdesk.pump()
    assert seen == [True, False]
    # A sent message is handled with the state of now.
    press(c.VK_CONTROL)
    win32gui.SendMessage(hwnd, c.WM_KEYDOWN, ord("V"), 0)
    release(c.VK_CONTROL)
    win32gui.SendMessage(hwnd, c.WM_KEYDOWN, ord("V"), 0)
    assert seen[2:] == [True, False]


def test_without_a_foreground_window_keys_only_change_the_state():
    hwnd = simdesk.create_window((0, 0, 100, 100), state="minimized")
    press(ord("X"))
    assert win32gui.GetForegroundWindow() == 0 and simdesk.keys_down() == {ord("X")}
    assert simdesk.pump() == 0 and simdesk.messages(hwnd) == []


def test_ctypes_keyboard_functions():
    user32 = ctypes.windll.user32
    hwnd = simdesk.create_window((0, 0, 100, 100))
    user32.keybd_event(c.VK_MENU, 0, 0, 0)
    assert (user32.GetKeyState(c.VK_MENU), user32.GetAsyncKeyState(c.VK_LMENU)) == (0, -32768)
    user32.keybd_event(c.VK_MENU, 0, UP, 0)
    assert user32.GetKeyState(c.VK_MENU) == 0 and user32.GetForegroundWindow() == hwnd
    assert simdesk.pump() == 2


class KEYBDINPUT(ctypes.Structure):
    _fields_ = [("wVk", wintypes.WORD), ("wScan", wintypes.WORD), ("dwFlags", wintypes.DWORD),
                ("time", wintypes.DWORD), ("dwExtraInfo", ctypes.c_size_t)]


class MOUSEINPUT(ctypes.Structure):
    _fields_ = [("dx", wintypes.LONG), ("dy", wintypes.LONG), ("mouseData", wintypes.DWORD),
                ("dwFlags", wintypes.DWORD), ("time", wintypes.DWORD), ("dwExtraInfo", ctypes.c_size_t)]


class INPUT(ctypes.Structure):
    class _U(ctypes.Union):
        _fields_ = [("mi", MOUSEINPUT), ("ki", KEYBDINPUT)]

    _anonymous_ = ("u",)
    _fields_ = [("type", wintypes.DWORD), ("u", _U)]


def key(vk=0, scan=0, flags=0):
    return INPUT(type=1, ki=KEYBDINPUT(vk, scan, flags))


def send(*inputs):
    array = (INPUT * len(inputs))(*inputs)
    return ctypes.windll.user32.SendInput(len(inputs), array, ctypes.sizeof(INPUT))


def test_send_input_types_by_virtual_key_by_scan_code_and_as_unicode():
    hwnd = simdesk.create_window((0, 0, 100, 100))
    assert ctypes.sizeof(INPUT) == 40
    KEYUP, UNICODE, SCANCODE, EXTENDED = c.KEYEVENTF_KEYUP, c.KEYEVENTF_UNICODE, c.KEYEVENTF_SCANCODE, 1
    assert send(key(ord("A")), key(ord("A"), flags=KEYUP)) == 2
    assert send(key(scan=0x2A, flags=SCANCODE), key(scan=0x30, flags=SCANCODE)) == 2  # Shift, then B
    assert simdesk.keys_down() == {c.VK_SHIFT, c.VK_LSHIFT, ord("B")}
    send(key(scan=0x30, flags=SCANCODE | KEYUP), key(scan=0x2A, flags=SCANCODE | KEYUP))
    send(key(scan=0x4B, flags=SCANCODE | EXTENDED))  # E0 4B: the left arrow, not the keypad's 4
    assert simdesk.keys_down() == {c.VK_LEFT}
    send(key(scan=0x4B, flags=SCANCODE | EXTENDED | KEYUP))
    simdesk.pump()
    simdesk.clear_messages(hwnd)
    for unit in struct.unpack("<3H", "é\U0001F600".encode("utf-16-le")):
        send(key(scan=unit, flags=UNICODE), key(scan=unit, flags=UNICODE | KEYUP))
    simdesk.pump()
    chars = [wparam for msg, wparam, _ in simdesk.messages(hwnd) if msg == c.WM_CHAR]
    assert "".join(map(chr, chars)).encode("utf-16-le", "surrogatepass").decode("utf-16-le") == "é\U0001F600"
    assert [m for m, w, _ in simdesk.messages(hwnd) if w == 0xE7][:2] == [c.WM_KEYDOWN, c.WM_KEYUP]  # VK_PACKET
    assert simdesk.keys_down() == frozenset()
    assert ctypes.windll.user32.SendInput(1, (INPUT * 1)(key(65)), 28) == 0  # a size that is not INPUT's


# By scan code, KEYEVENTF_EXTENDEDKEY picks the key of an E0 scan code: the
# arrows and the right-hand Ctrl and Alt rather than the keypad's and the
# left-hand keys that share their code; the message's lParam says which.
@pytest.mark.parametrize(
    "scan, extended, down, message_vk",
    [
        (0x48, True, {c.VK_UP}, c.VK_UP),  # the arrow
        (0x48, False, {c.VK_UP}, c.VK_UP),  # the keypad's 8, with Num Lock off
        (0x4D, True, {c.VK_RIGHT}, c.VK_RIGHT),
        (0x1D, True, {c.VK_CONTROL, c.VK_RCONTROL}, c.VK_CONTROL),
        (0x1D, False, {c.VK_CONTROL, c.VK_LCONTROL}, c.VK_CONTROL),
        (0x38, True, {c.VK_MENU, c.VK_RMENU}, c.VK_MENU),
        (0x35, True, {c.VK_DIVIDE}, c.VK_DIVIDE),  # the keypad's /
        (0x35, False, {VK_OEM_2}, VK_OEM_2),
        (0x1C, True, {c.VK_RETURN}, c.VK_RETURN),  # the keypad's Enter
    ],
)
def test_send_input_by_scan_code_honours_the_extended_flag(scan, extended, down, message_vk):
    hwnd = simdesk.create_window((0, 0, 100, 100))
    flags = c.KEYEVENTF_SCANCODE | (c.KEYEVENTF_EXTENDEDKEY if extended else 0)
    send(key(scan=scan, flags=flags))
    assert simdesk.keys_down() == down
    send(key(scan=scan, flags=flags | c.KEYEVENTF_KEYUP))
    simdesk.pump()
    keys = [(wparam, lparam >> 16 & 0x1FF) for msg, wparam, lparam in simdesk.messages(hwnd) if msg in (c.WM_KEYDOWN, c.WM_SYSKEYDOWN)]
    assert keys == [(message_vk, scan | (0x100 if extended else 0))]


def test_send_input_moves_the_mouse_relative_and_absolute_on_the_virtual_desk():
    simdesk.set_monitors([(0, 0, 1920, 1080), (-1280, 0, 1280, 1024)])
    mouse = lambda dx, dy, flags: INPUT(type=0, mi=MOUSEINPUT(dx, dy, 0, flags))  # noqa: E731
    assert send(mouse(100, 50, c.MOUSEEVENTF_MOVE), mouse(-30, 0, c.MOUSEEVENTF_MOVE)) == 2
    assert simdesk.cursor() == (70, 50)
    send(mouse(32768, 32768, c.MOUSEEVENTF_MOVE | c.MOUSEEVENTF_ABSOLUTE))
    assert simdesk.cursor() == (960, 540)
    send(mouse(0, 0, c.MOUSEEVENTF_MOVE | c.MOUSEEVENTF_ABSOLUTE | c.MOUSEEVENTF_VIRTUALDESK))
    assert simdesk.cursor() == (-1280, 0)
    send(mouse(0, 0, c.MOUSEEVENTF_LEFTDOWN))
    assert win32api.GetAsyncKeyState(c.VK_LBUTTON) < 0 and simdesk.keys_down() == {c.VK_LBUTTON}
    send(mouse(0, 0, c.MOUSEEVENTF_LEFTUP))
    assert win32api.GetAsyncKeyState(c.VK_LBUTTON) == 0


@pytest.mark.windows_api
@pytest.mark.parametrize(
    "code, kind, expected",
    [
        (ord("A"), 0, 0x1E), (c.VK_SHIFT, 0, 0x2A), (c.VK_RSHIFT, 0, 0x36), (c.VK_CONTROL, 0, 0x1D),
        (c.VK_RCONTROL, 4, 0xE01D), (c.VK_LEFT, 0, 0x4B),
        pytest.param(c.VK_LEFT, 4, 0xE04B, marks=WINE_DEPARTS("gives an arrow's scan code without its E0 prefix")),
        pytest.param(c.VK_NUMPAD4, 4, 0x4B, marks=WINE_DEPARTS("gives the keypad's digits no scan code")),
        (0x2A, 1, c.VK_SHIFT), (0x2A, 3, c.VK_LSHIFT),
        pytest.param(0xE01D, 3, c.VK_RCONTROL, marks=WINE_DEPARTS("maps E0 1D to the left Ctrl")),
        (0x4B, 1, c.VK_LEFT),
        (0x1E, 1, ord("A")), (ord("A"), 2, ord("A")), (VK_OEM_1, 2, ord(";")), (c.VK_F1, 2, 0), (0x7F, 0, 0),
        (0xE01C, 3, c.VK_RETURN), (c.VK_RETURN, 4, 0x1C),  # the keypad's Enter; VK_RETURN is the main one's
    ],
)
def test_map_virtual_key(code, kind, expected):
    assert win32api.MapVirtualKey(code, kind) == expected
    assert ctypes.windll.user32.MapVirtualKeyW(code, kind) == expected


@pytest.mark.windows_api
@pytest.mark.parametrize(
    "char, expected",
    [("a", 0x41), ("A", 0x141), ("!", 0x131), ("7", 0x37), ("*", 0x138), ("-", 0xBD), ("/", 0xBF), (" ", 0x20),
     ("\r", 0x0D), pytest.param("\n", 0x20D, marks=WINE_DEPARTS("answers 0xE4, not Ctrl+Enter")), ("\x01", 0x241),
     ("\b", 0x08), ("é", -1)],
)
def test_vk_key_scan(char, expected):
    assert win32api.VkKeyScan(char) == expected
    assert ctypes.windll.user32.VkKeyScanW(ord(char)) == expected


def test_ctrl_released_while_alt_is_down_is_a_plain_key_up():
    hwnd = simdesk.create_window((0, 0, 100, 100))
    press(c.VK_MENU, c.VK_CONTROL)
    release(c.VK_CONTROL, c.VK_MENU)
    simdesk.pump()
    assert [m for m, _, _ in simdesk.messages(hwnd)] == [c.WM_SYSKEYDOWN, c.WM_KEYDOWN, c.WM_KEYUP, c.WM_SYSKEYUP]
    assert win32gui.GetDoubleClickTime() == ctypes.windll.user32.GetDoubleClickTime() == 500


def test_unicode_input_reaches_the_focused_edit_control():
    top = simdesk.create_window((0, 0, 400, 300), title="Form")
    edit = win32gui.CreateWindowEx(0, "Edit", "", c.WS_CHILD | c.WS_VISIBLE, 10, 10, 200, 24, top, 0, 0, None)
    win32gui.SetFocus(edit)
    for unit in struct.unpack("<3H", "é\U0001F600".encode("utf-16-le")):
        send(key(scan=unit, flags=c.KEYEVENTF_UNICODE), key(scan=unit, flags=c.KEYEVENTF_UNICODE | c.KEYEVENTF_KEYUP))
    simdesk.pump()
    assert win32gui.GetWindowText(edit) == "é\U0001F600"
    assert all(m != c.WM_CHAR for m, _, _ in simdesk.messages(top))  # the focus got them, not its parent
