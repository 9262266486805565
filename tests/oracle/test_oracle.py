"""Scenarios run on both the simulated desktop and Windows (Wine in the test
command), with the same calls, compared with what the Windows API
documentation says. Wine stands in for Windows as an oracle; where it departs
from the documentation, the documentation wins and the departure is named in
DEPARTURES, as is every place where the simulated desktop departs. Each
departure is what that host is seen to do, so a change on either side fails."""

import ctypes

import pytest
import win32api
import win32con as c
import win32gui
import win32ui

from tests.oracle.conftest import CLIENT_COLOUR

KEY_A, SCAN_A = 0x41, 0x1E  # the A key and its set-1 scan code
KEY_B, SCAN_B = 0x42, 0x30
KEY_MESSAGES = (c.WM_KEYDOWN, c.WM_KEYUP, c.WM_CHAR)
WA_INACTIVE, WA_ACTIVE = 0, 1  # WM_ACTIVATE's states (SDK values)

# (scenario, host): (what that host gives, why it differs from the documentation)
DEPARTURES = {
    ("real key, key state", "simdesk"): (
        [True, False, False, False, False],
        "the scene's window stands for another program's: the script's thread does not read its key messages, "
        "so its own GetKeyState does not follow them (as documented for a window of another thread)"),
    ("real key-up, raw lParam", "simdesk"): (
        [0xC01E0001 - (1 << 32)], "a key-up's lParam reaches the window procedure sign-extended, a negative int"),
    ("clipboard held for no window, opened for no window", "windows"): (
        True, "Wine lets a second opener in when both open the clipboard for no window"),
    ("activation", "simdesk"): ([], "activation sends no WM_ACTIVATE, WM_KILLFOCUS or WM_SETFOCUS"),
    **{(f"PrintWindow flags {flags}", "windows"): (
        (True, True, True), "Wine's PrintWindow draws no frame: the client area lands at the bitmap's origin")
       for flags in (0, 2)},
}


def expect(host, scenario, documented):
    """What `host` is expected to give: the documented result unless it departs."""
    return DEPARTURES.get((scenario, host.name), (documented,))[0]


def bits(lparam):
    """A key message's lParam fields: repeat count, scan code, extended,
    context (Alt), previous state, transition."""
    value = lparam & 0xFFFFFFFF
    return (value & 0xFFFF, (value >> 16) & 0xFF, (value >> 24) & 1, (value >> 29) & 1, (value >> 30) & 1,
            value >> 31)


def key_records(host):
    return [(message, wparam, bits(lparam), None if state is None else state < 0)
            for _, message, wparam, lparam, state in host.log if message in KEY_MESSAGES]


def in_front(host, hwnd):
    win32gui.SetForegroundWindow(hwnd)
    host.pump()
    host.log.clear()


def test_a_real_key_press(host):
    in_front(host, host.window())
    win32api.keybd_event(KEY_A, SCAN_A, 0, 0)
    state = [win32api.GetAsyncKeyState(KEY_A) < 0, win32api.GetKeyState(KEY_A) < 0]
    host.pump()
    state.append(win32api.GetKeyState(KEY_A) < 0)
    win32api.keybd_event(KEY_A, SCAN_A, c.KEYEVENTF_KEYUP, 0)
    host.pump()
    state += [win32api.GetAsyncKeyState(KEY_A) < 0, win32api.GetKeyState(KEY_A) < 0]
    # WM_KEYDOWN, WM_KEYUP: bits 30 (previous state) and 31 (transition) are 0
    # on a first press and 1 on a release; WM_CHAR carries the key-down's lParam.
    # The key state read while handling a key message already includes it.
    assert key_records(host) == [
        (c.WM_KEYDOWN, KEY_A, (1, SCAN_A, 0, 0, 0, 0), True),
        (c.WM_CHAR, ord("a"), (1, SCAN_A, 0, 0, 0, 0), None),
        (c.WM_KEYUP, KEY_A, (1, SCAN_A, 0, 0, 1, 1), False),
    ]
    # The fields make a 32-bit value, which Wine hands over zero-extended in
    # the 64-bit LPARAM (the documentation gives only the bits).
    raw = [lparam for _, message, _, lparam, _ in host.log if message == c.WM_KEYUP]
    assert raw == expect(host, "real key-up, raw lParam", [0xC01E0001])
    # GetAsyncKeyState: the keyboard now. GetKeyState: as the thread has read it.
    assert state == expect(host, "real key, key state", [True, False, True, False, False])


def test_a_posted_key_is_a_message_only(host):
    hwnd = host.window()
    in_front(host, hwnd)
    win32gui.PostMessage(hwnd, c.WM_KEYDOWN, KEY_B, 1 | SCAN_B << 16)
    host.pump()
    # The message reaches the window as posted, and the loop's TranslateMessage
    # makes WM_CHAR of it; the key state does not change.
    assert key_records(host) == expect(host, "posted key, messages", [
        (c.WM_KEYDOWN, KEY_B, (1, SCAN_B, 0, 0, 0, 0), False),
        (c.WM_CHAR, ord("b"), (1, SCAN_B, 0, 0, 0, 0), None),
    ])
    assert [win32api.GetAsyncKeyState(KEY_B) < 0, win32api.GetKeyState(KEY_B) < 0] == [False, False]


def test_clipboard_ownership(host):
    hwnd = host.window()
    user32 = ctypes.windll.user32
    seen = [user32.OpenClipboard(hwnd) != 0, user32.EmptyClipboard() != 0, host.clipboard_owner() == hwnd]
    user32.CloseClipboard()
    seen.append(host.clipboard_owner() == hwnd)  # the owner stays after the close
    user32.OpenClipboard(0)
    user32.EmptyClipboard()
    seen.append(host.clipboard_owner())  # opened for no window: emptying leaves no owner
    user32.CloseClipboard()
    assert seen == [True, True, True, True, 0]


@pytest.mark.parametrize("holder_window", [True, False], ids=["held for its window", "held for no window"])
@pytest.mark.parametrize("own_window", [True, False], ids=["opened for a window", "opened for no window"])
def test_a_clipboard_another_program_holds_cannot_be_opened(host, holder_window, own_window):
    hwnd = host.window()
    host.hold_clipboard(holder_window)
    try:
        opened = ctypes.windll.user32.OpenClipboard(hwnd if own_window else 0) != 0
        if opened:
            ctypes.windll.user32.CloseClipboard()
    finally:
        host.release_clipboard()
    scenario = (f"clipboard held for {'its' if holder_window else 'no'} window, "
                f"opened for {'a' if own_window else 'no'} window")
    assert opened == expect(host, scenario, False)


def test_activation_is_deactivation_first_then_focus(host):
    first, second = host.window(), host.window()
    in_front(host, first)
    win32gui.SetForegroundWindow(second)
    host.pump()
    # WM_ACTIVATE goes to the window being deactivated first; the focus then
    # moves (DefWindowProc's WM_ACTIVATE): WM_KILLFOCUS before WM_SETFOCUS.
    names = {first: "first", second: "second"}
    seen = [(names.get(hwnd), message, wparam & 0xFFFF if message == c.WM_ACTIVATE else None)
            for hwnd, message, wparam, _, _ in host.log
            if message in (c.WM_ACTIVATE, c.WM_KILLFOCUS, c.WM_SETFOCUS)]
    assert seen == expect(host, "activation", [
        ("first", c.WM_ACTIVATE, WA_INACTIVE), ("second", c.WM_ACTIVATE, WA_ACTIVE),
        ("first", c.WM_KILLFOCUS, None), ("second", c.WM_SETFOCUS, None)])


def print_window(hwnd, flags):
    """PrintWindow into a bitmap the size of the window: (succeeded, pixel at
    the origin, pixel where the client area starts in the window)."""
    left, top, right, bottom = win32gui.GetWindowRect(hwnd)
    width, height = right - left, bottom - top
    window_dc = win32gui.GetWindowDC(hwnd)
    dc = win32ui.CreateDCFromHandle(window_dc)
    memory = dc.CreateCompatibleDC()
    bitmap = win32ui.CreateBitmap()
    bitmap.CreateCompatibleBitmap(dc, width, height)
    memory.SelectObject(bitmap)
    try:
        ok = ctypes.windll.user32.PrintWindow(hwnd, memory.GetSafeHdc(), flags) != 0
        data = bitmap.GetBitmapBits(True)
    finally:
        memory.DeleteDC()
        dc.DeleteDC()
        win32gui.ReleaseDC(hwnd, window_dc)
        win32gui.DeleteObject(bitmap.GetHandle())
    client_x, client_y = win32gui.ClientToScreen(hwnd, (0, 0))

    def pixel(x, y):
        blue, green, red = data[4 * (y * width + x): 4 * (y * width + x) + 3]
        return red, green, blue

    return ok, pixel(0, 0), pixel(client_x - left, client_y - top)


@pytest.mark.parametrize("flags, origin_is_client", [(0, False), (1, True), (2, False)],
                         ids=["whole window", "PW_CLIENTONLY", "PW_RENDERFULLCONTENT"])
def test_print_window_flags(host, flags, origin_is_client):
    hwnd = host.window()
    host.pump()
    ok, origin, client_start = print_window(hwnd, flags)
    # The whole window puts its frame at the origin and the client area at its
    # offset; PW_CLIENTONLY puts the client area at the origin.
    assert (ok, origin == CLIENT_COLOUR, client_start == CLIENT_COLOUR) == expect(
        host, f"PrintWindow flags {flags}", (True, origin_is_client, True))
