"""Messages (sent, posted, pumped) and real mouse input."""

import ctypes
import math

import pytest

import pywintypes
import simdesk
import win32api
import win32con as c
import win32gui

DOWN = {"left": c.MOUSEEVENTF_LEFTDOWN, "right": c.MOUSEEVENTF_RIGHTDOWN, "middle": c.MOUSEEVENTF_MIDDLEDOWN}
UP = {"left": c.MOUSEEVENTF_LEFTUP, "right": c.MOUSEEVENTF_RIGHTUP, "middle": c.MOUSEEVENTF_MIDDLEUP}


@pytest.mark.windows_api
@pytest.mark.parametrize(
    "low, high, packed",
    [
        (-5, 0, 65531),
        (0, -120, -7864320),
        (1, 2, 0x20001),
        (0xFFFF, 0x7FFF, 0x7FFFFFFF),
        (0, 0x8000, -0x80000000),
        (0x12345, 0x1FFFF, -56507),  # only the low 16 bits of each half count
    ],
)
def test_makelong_packs_a_signed_32_bit_value(low, high, packed):
    assert win32api.MAKELONG(low, high) == packed
    assert (win32api.LOWORD(packed), win32api.HIWORD(packed)) == (low & 0xFFFF, high & 0xFFFF)


@pytest.mark.windows_api
@pytest.mark.parametrize("low, high", [(2**70 + 3, -1), (0, 2**31), (-(2**31) - 1, 0)])
def test_makelong_takes_c_longs(low, high):
    with pytest.raises(OverflowError):
        win32api.MAKELONG(low, high)


def recorder(log):
    def wndproc(hwnd, msg, wparam, lparam):
        log.append((hwnd, msg, wparam, lparam))
        return msg + 1 if msg >= c.WM_USER else None

    return wndproc


def test_posted_messages_wait_for_the_pump_and_keep_their_order():
    log = []
    a = simdesk.create_window((0, 0, 100, 100), wndproc=recorder(log))
    b = simdesk.create_window((0, 0, 100, 100), wndproc=recorder(log))
    win32gui.PostMessage(a, c.WM_USER, 1, 2)
    win32api.PostMessage(b, c.WM_USER + 1)
    win32gui.PostMessage(a, c.WM_KEYDOWN, 65, -1)
    assert log == [] and simdesk.messages(a) == []
    # The loop's TranslateMessage makes WM_CHAR of the key-down, read next.
    assert simdesk.pump() == 4
    assert log == [(a, c.WM_USER, 1, 2), (b, c.WM_USER + 1, 0, 0), (a, c.WM_KEYDOWN, 65, -1), (a, c.WM_CHAR, 97, -1)]
    assert simdesk.messages(a) == [(c.WM_USER, 1, 2), (c.WM_KEYDOWN, 65, -1), (c.WM_CHAR, 97, -1)]
    assert simdesk.pump() == 0


def test_the_pump_delivers_what_is_posted_meanwhile_and_skips_destroyed_windows():
    order = []
    doomed = simdesk.create_window((0, 0, 10, 10))

    def chain(hwnd, msg, wparam, lparam):
        order.append(wparam)
        if wparam < 3:
            win32gui.PostMessage(hwnd, msg, wparam + 1)
        if wparam == 1:
            simdesk.destroy_window(doomed)

    hwnd = simdesk.create_window((0, 0, 10, 10), wndproc=chain)
    win32gui.PostMessage(hwnd, c.WM_USER, 1)
    win32gui.PostMessage(doomed, c.WM_USER)
    assert simdesk.pump() == 3
    assert order == [1, 2, 3]


def test_send_message_runs_the_window_procedure_at_once():
    log = []
    hwnd = simdesk.create_window((0, 0, 10, 10), wndproc=recorder(log))
    win32gui.PostMessage(hwnd, c.WM_USER + 5)
    assert win32gui.SendMessage(hwnd, c.WM_USER, 7, 8) == c.WM_USER + 1
    assert win32api.SendMessage(hwnd, c.WM_CLOSE) == 0  # None counts as 0
    assert simdesk.messages(hwnd) == [(c.WM_USER, 7, 8), (c.WM_CLOSE, 0, 0)]
    quiet = simdesk.create_window((0, 0, 10, 10))
    assert win32gui.SendMessage(quiet, c.WM_USER, 1, 1) == 0
    assert simdesk.messages(quiet) == [(c.WM_USER, 1, 1)]
    simdesk.clear_messages(hwnd)
    assert simdesk.messages(hwnd) == []


def test_window_procedure_errors_reach_the_sender():
    def failing(hwnd, msg, wparam, lparam):
        raise RuntimeError(f"cannot handle {msg:#x}")

    hwnd = simdesk.create_window((0, 0, 10, 10), wndproc=failing)
    with pytest.raises(RuntimeError, match="0x400"):
        win32gui.SendMessage(hwnd, c.WM_USER)
    win32gui.PostMessage(hwnd, c.WM_USER + 1)
    win32gui.PostMessage(hwnd, c.WM_USER + 2)
    with pytest.raises(RuntimeError, match="0x401"):
        simdesk.pump()
    simdesk.set_wndproc(hwnd, None)
    assert simdesk.pump() == 1  # the rest stayed queued
    simdesk.set_wndproc(hwnd, lambda *args: "no")
    with pytest.raises(TypeError):
        win32gui.SendMessage(hwnd, c.WM_USER)


def test_a_window_procedure_may_destroy_its_window():
    def close(hwnd, msg, wparam, lparam):
        simdesk.destroy_window(hwnd)
        return 5

    hwnd = simdesk.create_window((0, 0, 10, 10), wndproc=close)
    assert win32gui.SendMessage(hwnd, c.WM_CLOSE) == 5
    assert not win32gui.IsWindow(hwnd)


def test_posted_buffers_are_bare_addresses_and_system_messages_refuse_them():
    hwnd = simdesk.create_window((0, 0, 10, 10))
    buffer = bytearray(4)
    win32gui.PostMessage(hwnd, c.WM_USER, 0, buffer)
    address = simdesk.pump() and simdesk.messages(hwnd)[0][2]
    assert address == ctypes.addressof(ctypes.c_char.from_buffer(buffer))
    with pytest.raises(OSError, match="access violation"):
        simdesk.read_memory(address, 4)  # not lent: the message outlived the call
    for msg, param in ((c.WM_SETTEXT, bytearray(2)), (c.WM_USER, "text")):
        with pytest.raises(pywintypes.error) as caught:
            win32api.PostMessage(hwnd, msg, 0, param)
        assert caught.value.args == (1159, "PostMessage", "The message can be used only with synchronous operations.")
    assert simdesk.pump() == 0


@pytest.mark.windows_api
def test_post_message_to_an_unknown_window_raises():
    with pytest.raises(pywintypes.error) as caught:
        win32api.PostMessage(0x999, c.WM_USER)
    assert caught.value.args == (1400, "PostMessage", "Invalid window handle.")


# --- the mouse ---------------------------------------------------------------

@pytest.mark.parametrize("button, mk", [("left", c.MK_LBUTTON), ("right", c.MK_RBUTTON), ("middle", c.MK_MBUTTON)])
def test_a_click_reaches_the_window_covering_the_point(button, mk):
    below = simdesk.create_window((0, 0, 400, 300))
    above = simdesk.create_window((200, 100, 600, 400))  # client starts at (208, 131)
    win32api.SetCursorPos((250, 150))
    win32api.mouse_event(DOWN[button], 0, 0)
    assert simdesk.buttons_down() == {button}
    win32api.mouse_event(UP[button], 0, 0)
    assert simdesk.messages(above) == []  # queued, not yet delivered
    assert simdesk.pump() == 2
    down_msg = {"left": c.WM_LBUTTONDOWN, "right": c.WM_RBUTTONDOWN, "middle": c.WM_MBUTTONDOWN}[button]
    at = win32api.MAKELONG(42, 19)
    assert simdesk.messages(above) == [(down_msg, mk, at), (down_msg + 1, 0, at)]
    assert simdesk.messages(below) == []
    assert simdesk.buttons_down() == frozenset()


def test_a_click_on_the_frame_is_a_non_client_message():
    hwnd = simdesk.create_window((100, 100, 500, 400))
    win32api.SetCursorPos((300, 110))
    win32api.mouse_event(c.MOUSEEVENTF_LEFTDOWN | c.MOUSEEVENTF_LEFTUP, 0, 0)
    win32api.mouse_event(c.MOUSEEVENTF_RIGHTDOWN | c.MOUSEEVENTF_RIGHTUP, 0, 0)
    simdesk.pump()
    at = win32api.MAKELONG(300, 110)
    assert simdesk.messages(hwnd) == [(c.WM_NCLBUTTONDOWN, c.HTCAPTION, at), (c.WM_NCLBUTTONUP, c.HTCAPTION, at),
                                      (c.WM_NCRBUTTONDOWN, c.HTCAPTION, at), (c.WM_NCRBUTTONUP, c.HTCAPTION, at)]


def test_key_state_carries_every_button_held():
    hwnd = simdesk.create_window((0, 0, 400, 300), client=(0, 0, 0, 0))
    win32api.SetCursorPos((10, 20))
    for flags in (c.MOUSEEVENTF_LEFTDOWN, c.MOUSEEVENTF_RIGHTDOWN, c.MOUSEEVENTF_LEFTUP, c.MOUSEEVENTF_RIGHTUP):
        win32api.mouse_event(flags, 0, 0)
    simdesk.pump()
    assert [wparam for _, wparam, _ in simdesk.messages(hwnd)] == [1, 3, 2, 0]


def test_a_click_on_the_bare_desktop_goes_nowhere():
    win32api.mouse_event(c.MOUSEEVENTF_LEFTDOWN, 0, 0)
    assert simdesk.buttons_down() == {"left"}
    assert simdesk.pump() == 0


DBLCLK = {"left": c.WM_LBUTTONDBLCLK, "right": c.WM_RBUTTONDBLCLK, "middle": c.WM_MBUTTONDBLCLK}
DOWN_MSG = {"left": c.WM_LBUTTONDOWN, "right": c.WM_RBUTTONDOWN, "middle": c.WM_MBUTTONDOWN}


@pytest.mark.parametrize("button", ["left", "right", "middle"])
@pytest.mark.parametrize(
    "offset, delay, same_window, double",
    [
        ((0, 0), 0.0, True, True),
        ((2, -2), 0.45, True, True),  # inside the 4 x 4 rectangle centred on the first press
        ((3, 0), 0.0, True, False),
        ((0, -3), 0.0, True, False),
        ((0, 0), 0.55, True, False),
        ((0, 0), 0.0, False, False),
    ],
)
def test_double_click_synthesis(button, offset, delay, same_window, double):
    first = simdesk.create_window((0, 0, 400, 300), client=(0, 0, 0, 0))
    win32api.SetCursorPos((100, 100))
    win32api.mouse_event(DOWN[button] | UP[button], 0, 0)
    if not same_window:
        simdesk.create_window((0, 0, 400, 300), client=(0, 0, 0, 0))  # now on top, under the cursor
    simdesk.advance_clock(delay)
    win32api.mouse_event(c.MOUSEEVENTF_MOVE, *offset)
    win32api.mouse_event(DOWN[button] | UP[button], 0, 0)
    simdesk.pump()
    target = simdesk.z_order()[0]
    assert [m for m, _, _ in simdesk.messages(target)][-2:] == [
        DBLCLK[button] if double else DOWN_MSG[button], DOWN_MSG[button] + 1]
    assert simdesk.messages(first)[0][0] == DOWN_MSG[button]


def test_a_press_of_another_button_is_no_double_click():
    hwnd = simdesk.create_window((0, 0, 400, 300))
    win32api.SetCursorPos((100, 100))
    for flags in (DOWN["left"] | UP["left"], DOWN["right"] | UP["right"], DOWN["left"] | UP["left"]):
        win32api.mouse_event(flags, 0, 0)
    simdesk.pump()
    assert [m for m, _, _ in simdesk.messages(hwnd)] == [
        c.WM_LBUTTONDOWN, c.WM_LBUTTONUP, c.WM_RBUTTONDOWN, c.WM_RBUTTONUP, c.WM_LBUTTONDOWN, c.WM_LBUTTONUP]
    assert (win32api.GetSystemMetrics(c.SM_CXDOUBLECLK), win32api.GetSystemMetrics(c.SM_CYDOUBLECLK)) == (4, 4)


def test_a_third_quick_click_starts_a_new_pair(click):
    hwnd = simdesk.create_window((0, 0, 400, 300))
    click((100, 100), times=4)
    downs = [m for m, _, _ in simdesk.messages(hwnd) if m != c.WM_LBUTTONUP]
    assert downs == [c.WM_LBUTTONDOWN, c.WM_LBUTTONDBLCLK, c.WM_LBUTTONDOWN, c.WM_LBUTTONDBLCLK]


@pytest.mark.parametrize(
    "monitors, flags, dx, dy, expected",
    [
        (None, c.MOUSEEVENTF_MOVE, 10, -20, (110, 80)),
        (None, c.MOUSEEVENTF_MOVE, -500, 0, (0, 100)),
        (None, c.MOUSEEVENTF_MOVE | c.MOUSEEVENTF_ABSOLUTE, 32768, 32768, (960, 540)),
        (None, c.MOUSEEVENTF_MOVE | c.MOUSEEVENTF_ABSOLUTE, 65535, 65535, (1919, 1079)),
        (None, c.MOUSEEVENTF_MOVE | c.MOUSEEVENTF_ABSOLUTE, 32767, 32767, (959, 539)),  # truncated
        (None, c.MOUSEEVENTF_MOVE | c.MOUSEEVENTF_ABSOLUTE, 0, 0, (0, 0)),
        (None, c.MOUSEEVENTF_LEFTDOWN | c.MOUSEEVENTF_ABSOLUTE, 0, 0, (100, 100)),  # no MOVE: no move
        (None, c.MOUSEEVENTF_LEFTDOWN, 50, 50, (100, 100)),
        ("left", c.MOUSEEVENTF_MOVE | c.MOUSEEVENTF_ABSOLUTE, 0, 0, (0, 0)),
        ("left", c.MOUSEEVENTF_MOVE | c.MOUSEEVENTF_ABSOLUTE | c.MOUSEEVENTF_VIRTUALDESK, 0, 0, (-1920, 0)),
        ("left", c.MOUSEEVENTF_MOVE | c.MOUSEEVENTF_ABSOLUTE | c.MOUSEEVENTF_VIRTUALDESK, 16384, 0, (-960, 0)),
        ("left", c.MOUSEEVENTF_MOVE, -2000, 0, (-1900, 100)),
    ],
)
def test_mouse_moves(monitors, flags, dx, dy, expected):
    if monitors == "left":
        simdesk.set_monitors([(0, 0, 1920, 1080), (-1920, 0, 1920, 1080)])
    win32api.SetCursorPos((100, 100))
    win32api.mouse_event(flags, dx, dy)
    assert win32api.GetCursorPos() == expected


@pytest.mark.parametrize(
    "normalise",
    [
        lambda x, size: math.ceil(x * 65536 / size),
        lambda x, size: x * 65536 // size + 1,
        lambda x, size: round(x * 65535 / (size - 1)),
    ],
    ids=["ceil", "floor-plus-1", "round-over-size-1"],
)
def test_absolute_moves_land_on_the_pixel_meant(normalise):
    simdesk.set_monitors([(0, 0, 1366, 768)])
    for x in range(0, 1366, 7):
        win32api.mouse_event(c.MOUSEEVENTF_MOVE | c.MOUSEEVENTF_ABSOLUTE, normalise(x, 1366), normalise(x // 2, 768))
        assert win32api.GetCursorPos() == (x, x // 2)


@pytest.mark.parametrize("data", [-120, 0xFFFFFF88, 240])
def test_the_wheel_goes_to_the_window_under_the_cursor(data):
    hwnd = simdesk.create_window((100, 100, 500, 400))
    simdesk.create_window((600, 100, 900, 400))
    win32api.SetCursorPos((300, 250))
    win32api.mouse_event(c.MOUSEEVENTF_LEFTDOWN, 0, 0)
    win32api.mouse_event(c.MOUSEEVENTF_WHEEL, 0, 0, data)
    simdesk.pump()
    delta = data - 2**32 if data >= 2**31 else data
    assert simdesk.messages(hwnd)[-1] == (
        c.WM_MOUSEWHEEL, win32api.MAKELONG(c.MK_LBUTTON, delta), win32api.MAKELONG(300, 250))
