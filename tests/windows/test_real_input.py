"""Mouse and keyboard input reaching real windows, in this process and in a
second one: clicks as messages and as real input, typed text in an Edit
control, and the shortcut methods against a window that reads the key state."""

import pytest
import win32api
import win32con as c

import brelvo
from tests.windows.conftest import records

BUTTONS = [
    ("left", c.WM_LBUTTONDOWN, c.MK_LBUTTON, c.WM_LBUTTONUP),
    ("right", c.WM_RBUTTONDOWN, c.MK_RBUTTON, c.WM_RBUTTONUP),
    ("mid", c.WM_MBUTTONDOWN, c.MK_MBUTTON, c.WM_MBUTTONUP),
]


def at(x, y):
    return win32api.MAKELONG(x, y)


def key_records(window, count):
    """The next `count` key-down and key-up records (the message loop also
    makes WM_CHAR of posted key-downs)."""
    found = []
    while len(found) < count:
        found += [record for record in records(window, 1) if record[0] in (c.WM_KEYDOWN, c.WM_KEYUP)]
    return found


@pytest.mark.parametrize("button, down, held, up", BUTTONS)
def test_a_message_click_lands_at_the_client_point(window, button, down, held, up):
    brelvo.Win32(window.hwnd).click(*window.client_point(30, 40), button=button)
    assert [record[:3] for record in records(window, 2)] == [(down, held, at(30, 40)), (up, 0, at(30, 40))]


@pytest.mark.parametrize("button, down, held, up", BUTTONS)
def test_a_real_click_lands_at_the_client_point(window, button, down, held, up):
    brelvo.Win32(window.hwnd).click(*window.client_point(250, 60), button=button, move=True)
    assert [record[:3] for record in records(window, 2)] == [(down, held, at(250, 60)), (up, 0, at(250, 60))]
    assert win32api.GetCursorPos() == window.client_point(250, 60)


def test_a_real_double_click_is_paired_by_the_system(window):
    brelvo.Win32(window.hwnd).double_click(*window.client_point(20, 20), move=True)
    assert [record[0] for record in records(window, 4)] == [
        c.WM_LBUTTONDOWN, c.WM_LBUTTONUP, c.WM_LBUTTONDBLCLK, c.WM_LBUTTONUP]


def test_typed_text_reaches_an_edit_control(window):
    text = "Grüße 😀 ok"
    brelvo.Win32(window.edit).input(text, delay=0.001)
    brelvo.Win32(window.hwnd).click(*window.client_point(1, 1))  # a record that reads the Edit control after it
    assert records(window, 1)[0][4] == text


@pytest.mark.parametrize("method, letter", [("shortcut_paste", "V"), ("shortcut_copy", "C"),
                                            ("shortcut_search", "F"), ("shortcut_select_all", "A")])
def test_a_shortcut_holds_ctrl_in_the_key_state_of_the_window_it_activated(window, method, letter):
    target = brelvo.Win32(window.hwnd)
    target.activate()
    getattr(target, method)()
    keys = key_records(window, 4)
    # Ctrl comes as real input to the window with the focus, the letter as a
    # sent message, which finds Ctrl down in the window's own key state.
    assert [(message, key, ctrl) for message, key, _, ctrl, _ in keys] == [
        (c.WM_KEYDOWN, c.VK_CONTROL, True), (c.WM_KEYDOWN, ord(letter), True),
        (c.WM_KEYUP, ord(letter), True), (c.WM_KEYUP, c.VK_CONTROL, False)]
    assert win32api.GetAsyncKeyState(c.VK_CONTROL) >= 0  # nothing is left held


def test_send_keys_shortcut_posts_the_keys_and_releases_them_in_reverse(window):
    target = brelvo.Win32(window.hwnd)
    target.activate()
    target.send_keys_shortcut("{SHIFT}{A}{B}")
    keys = [(message, key) for message, key, *_ in key_records(window, 6)]
    # Shift goes down as real input and the letters as posted messages; all
    # come up as real input. Each kind keeps its own order, but GetMessage
    # takes posted messages before input ("About Messages and Message
    # Queues"), so Shift, queued first, may still be read after a letter.
    posted = [(c.WM_KEYDOWN, ord("A")), (c.WM_KEYDOWN, ord("B"))]
    real = [(c.WM_KEYDOWN, c.VK_SHIFT), (c.WM_KEYUP, ord("B")), (c.WM_KEYUP, ord("A")), (c.WM_KEYUP, c.VK_SHIFT)]
    assert [key for key in keys if key in posted] == posted
    assert [key for key in keys if key in real] == real
    assert keys.index((c.WM_KEYDOWN, ord("B"))) < keys.index((c.WM_KEYUP, ord("B")))  # posted before it came up
