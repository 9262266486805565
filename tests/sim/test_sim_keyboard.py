"""The keyboard: key state, keybd_event and the key messages it makes for the foreground window."""

import ctypes

import pytest

import simdesk
import win32api
import win32con as c
import win32gui

UP = c.KEYEVENTF_KEYUP
VK_OEM_1, VK_OEM_7 = 0xBA, 0xDE  # winuser.h: ";:" and "'\"" on a US keyboard; not in win32con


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
    assert win32api.GetKeyState(c.VK_SHIFT) < 0 and win32api.GetAsyncKeyState(c.VK_LSHIFT) < 0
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
    assert (user32.GetKeyState(c.VK_MENU), user32.GetAsyncKeyState(c.VK_LMENU)) == (-32768, -32768)
    user32.keybd_event(c.VK_MENU, 0, UP, 0)
    assert user32.GetKeyState(c.VK_MENU) == 0 and user32.GetForegroundWindow() == hwnd
    assert simdesk.pump() == 2
