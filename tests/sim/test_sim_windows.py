"""Top-level windows: Z-order, show states, geometry, lookups and errors."""

import ctypes

import pytest

import pywintypes
import simdesk
import win32api
import win32con as c
import win32gui

RECT = (100, 100, 500, 400)
user32 = ctypes.windll.user32  # IsZoomed: user32's, not in win32gui
MINIMIZED = (-32000, -32000, -31840, -31972)


def names(handles, by_name):
    by_handle = {h: n for n, h in by_name.items()}
    return " ".join(by_handle[h] for h in handles)


def test_handles_are_distinct_and_restart_after_a_reset():
    first = [simdesk.create_window(RECT) for _ in range(3)]
    simdesk.destroy_window(first[-1])
    later = simdesk.create_window(RECT)
    assert first[0] == 0x10010 and len(set(first + [later])) == 4
    simdesk.reset()
    assert simdesk.create_window(RECT) == first[0]


def test_new_windows_go_on_top_of_their_band():
    w = {n: simdesk.create_window(RECT, topmost=(n == "t"), title=n) for n in ("a", "t", "b")}
    assert names(simdesk.z_order(), w) == "t b a"


@pytest.mark.parametrize(
    "steps, order, topmost",
    [
        ([("a", c.HWND_TOP)], "t a b", "t"),
        ([("t", c.HWND_BOTTOM)], "b a t", ""),
        ([("a", c.HWND_TOPMOST)], "a t b", "a t"),
        ([("a", c.HWND_TOPMOST), ("a", c.HWND_NOTOPMOST)], "t a b", "t"),
        ([("b", c.HWND_NOTOPMOST)], "t b a", "t"),  # not topmost: stays where it is
        ([("a", "t")], "t a b", "a t"),  # just below t, in t's band
        ([("t", "a")], "b a t", ""),  # just below a, in a's band
        ([("b", "b")], "t b a", "t"),
        ([("a", c.HWND_TOP, c.SWP_NOZORDER)], "t b a", "t"),
    ],
)
def test_set_window_pos_z_order(steps, order, topmost):
    w = {n: simdesk.create_window(RECT, topmost=(n == "t")) for n in ("a", "b", "t")}
    for name, after, *flags in steps:
        after = w.get(after, after)
        # Placement alone: without SWP_NOACTIVATE the window would also be activated (below).
        win32gui.SetWindowPos(w[name], after, 0, 0, 0, 0, c.SWP_NOMOVE | c.SWP_NOSIZE | c.SWP_NOACTIVATE | sum(flags))
    assert names(simdesk.z_order(), w) == order
    assert {n for n, h in w.items() if simdesk.window(h).topmost} == set(topmost.split())


@pytest.mark.parametrize(
    "flags, args, rect",
    [
        (c.SWP_NOSIZE, (10, 20, 0, 0), (10, 20, 410, 320)),
        (c.SWP_NOMOVE, (10, 20, 300, 200), (100, 100, 400, 300)),
        (0, (-10, 20, 300, 200), (-10, 20, 290, 220)),
        (c.SWP_NOMOVE | c.SWP_NOSIZE, (10, 20, 300, 200), RECT),
    ],
)
def test_set_window_pos_moves_and_sizes(flags, args, rect):
    hwnd = simdesk.create_window(RECT)
    win32gui.SetWindowPos(hwnd, 0, *args, flags | c.SWP_NOZORDER)
    assert win32gui.GetWindowRect(hwnd) == rect


def test_set_window_pos_moves_the_restore_rect_of_a_maximized_window():
    hwnd = simdesk.create_window(RECT, state="maximized")
    win32gui.SetWindowPos(hwnd, 0, 10, 10, 0, 0, c.SWP_NOSIZE | c.SWP_NOZORDER)
    assert win32gui.GetWindowRect(hwnd) == (0, 0, 1920, 1080)
    win32gui.ShowWindow(hwnd, c.SW_RESTORE)
    assert win32gui.GetWindowRect(hwnd) == (10, 10, 410, 310)


@pytest.mark.parametrize("flag, visible", [(c.SWP_HIDEWINDOW, 0), (c.SWP_SHOWWINDOW, 1)])
def test_set_window_pos_shows_and_hides(flag, visible):
    hwnd = simdesk.create_window(RECT, visible=not visible)
    win32gui.SetWindowPos(hwnd, 0, 0, 0, 0, 0, flag | c.SWP_NOMOVE | c.SWP_NOSIZE | c.SWP_NOZORDER)
    assert win32gui.IsWindowVisible(hwnd) == visible


@pytest.mark.parametrize(
    "commands, state, visible, rect, returns",
    [
        ([c.SW_SHOWMINIMIZED], "minimized", True, MINIMIZED, [1]),
        ([c.SW_MINIMIZE], "minimized", True, MINIMIZED, [1]),
        ([c.SW_SHOWMAXIMIZED], "maximized", True, (0, 0, 1920, 1080), [1]),
        ([c.SW_MAXIMIZE, c.SW_RESTORE], "normal", True, RECT, [1, 1]),
        ([c.SW_MINIMIZE, c.SW_SHOWNORMAL], "normal", True, RECT, [1, 1]),
        ([c.SW_MAXIMIZE, c.SW_MINIMIZE, c.SW_RESTORE], "normal", True, RECT, [1, 1, 1]),
        ([c.SW_HIDE, c.SW_HIDE, c.SW_SHOW], "normal", True, RECT, [1, 0, 0]),
        ([c.SW_HIDE, c.SW_SHOWNA], "normal", True, RECT, [1, 0]),
        ([c.SW_MAXIMIZE, c.SW_HIDE], "maximized", False, (0, 0, 1920, 1080), [1, 1]),
        ([c.SW_HIDE, c.SW_SHOWMINNOACTIVE], "minimized", True, MINIMIZED, [1, 0]),
    ],
)
def test_show_window_states(commands, state, visible, rect, returns):
    hwnd = simdesk.create_window(RECT)
    assert [win32gui.ShowWindow(hwnd, cmd) for cmd in commands] == returns
    info = simdesk.window(hwnd)
    assert (info.state, info.visible, info.rect, info.normal_rect) == (state, visible, rect, RECT)
    assert win32gui.GetWindowRect(hwnd) == rect
    assert (win32gui.IsIconic(hwnd), user32.IsZoomed(hwnd)) == (state == "minimized", state == "maximized")


def test_maximize_fills_the_monitor_holding_the_window_centre():
    simdesk.set_monitors([(0, 0, 1920, 1080), (-1280, -200, 1280, 1024)])
    hwnd = simdesk.create_window((-900, 100, -100, 700))
    win32gui.ShowWindow(hwnd, c.SW_MAXIMIZE)
    assert win32gui.GetWindowRect(hwnd) == (-1280, -200, 0, 824)


def test_maximize_picks_the_monitor_below_when_monitors_are_stacked():
    simdesk.set_monitors([(0, 0, 1920, 1080), (0, 1080, 1920, 1200)])
    hwnd = simdesk.create_window((100, 1500, 900, 1900))
    win32gui.ShowWindow(hwnd, c.SW_MAXIMIZE)
    assert win32gui.GetWindowRect(hwnd) == (0, 1080, 1920, 2280)


# ShowWindow's commands that activate, and those that do not; SetWindowPos
# activates unless SWP_NOACTIVATE.
ACTIVATIONS = [
    (lambda h: win32gui.ShowWindow(h, c.SW_SHOWNORMAL), True),
    (lambda h: win32gui.ShowWindow(h, c.SW_SHOW), True),
    (lambda h: win32gui.ShowWindow(h, c.SW_RESTORE), True),
    (lambda h: win32gui.ShowWindow(h, c.SW_SHOWMAXIMIZED), True),
    (lambda h: win32gui.ShowWindow(h, c.SW_SHOWNA), False),
    (lambda h: win32gui.ShowWindow(h, c.SW_SHOWNOACTIVATE), False),
    (lambda h: win32gui.ShowWindow(h, c.SW_SHOWMINNOACTIVE), False),
    (lambda h: win32gui.SetWindowPos(h, 0, 0, 0, 0, 0, c.SWP_NOMOVE | c.SWP_NOSIZE | c.SWP_NOZORDER), True),
    (lambda h: win32gui.SetWindowPos(h, 0, 5, 5, 0, 0, c.SWP_NOSIZE | c.SWP_NOZORDER | c.SWP_NOACTIVATE), False),
    (lambda h: win32gui.BringWindowToTop(h), True),
    (lambda h: win32gui.SetActiveWindow(h), True),
]


@pytest.mark.parametrize("call, activates", ACTIVATIONS)
def test_activation_as_the_calls_document_it(call, activates):
    below = simdesk.create_window(RECT)
    above = simdesk.create_window(RECT)
    call(below)
    assert (win32gui.GetForegroundWindow() == below) == activates
    assert simdesk.z_order() == ([below, above] if activates else [above, below])


# "A window must be enabled before it can be activated", whatever activates it.
@pytest.mark.parametrize(
    "call",
    [call for call, activates in ACTIVATIONS if activates]
    + [
        lambda h: win32gui.SetForegroundWindow(h),
        lambda h: win32gui.SetFocus(h),
        lambda h: ctypes.windll.user32.SetForegroundWindow(h),
        lambda h: (
            win32api.SetCursorPos((150, 150)),
            win32api.mouse_event(c.MOUSEEVENTF_LEFTDOWN, 0, 0),
            win32api.mouse_event(c.MOUSEEVENTF_LEFTUP, 0, 0),
            simdesk.pump(),
        ),
    ],
)
def test_a_disabled_window_is_never_activated(call):
    below = simdesk.create_window(RECT)
    above = simdesk.create_window((200, 200, 600, 500), title="above")
    win32gui.EnableWindow(below, False)
    try:
        call(below)
    except pywintypes.error:
        pass  # SetForegroundWindow fails, as documented
    assert win32gui.GetForegroundWindow() == above
    win32gui.EnableWindow(below, True)
    call(below)
    assert win32gui.GetForegroundWindow() == below


@pytest.mark.parametrize("insets", [(8, 31, 8, 8), (0, 0, 0, 0), (3, 50, 20, 10)])
def test_client_coordinates(insets):
    hwnd = simdesk.create_window(RECT, client=insets)
    left, top, right, bottom = insets
    origin = (RECT[0] + left, RECT[1] + top)
    assert win32gui.ScreenToClient(hwnd, origin) == (0, 0)
    assert win32gui.ScreenToClient(hwnd, (150, 90)) == (150 - origin[0], 90 - origin[1])
    assert win32gui.ClientToScreen(hwnd, (5, 7)) == (origin[0] + 5, origin[1] + 7)
    size = (400 - left - right, 300 - top - bottom)
    assert win32gui.GetClientRect(hwnd) == (0, 0, *size)
    assert simdesk.window(hwnd).client_rect == (*origin, origin[0] + size[0], origin[1] + size[1])


def test_window_from_point_takes_the_top_visible_unminimized_window():
    low = simdesk.create_window((0, 0, 400, 300))
    high = simdesk.create_window((200, 100, 600, 400))
    simdesk.create_window((0, 0, 1920, 1080), visible=False)
    simdesk.create_window((0, 0, 1920, 1080), state="minimized")
    table = {(250, 150): high, (50, 50): low, (399, 299): high, (400, 50): 0, (599, 399): high,
             (600, 150): 0, (200, 100): high, (199, 99): low, (1000, 1000): 0}
    assert {p: win32gui.WindowFromPoint(p) for p in table} == table


def test_lookups():
    a = simdesk.create_window(RECT, title="Editor", class_name="Notepad")
    b = simdesk.create_window(RECT, title="Calc", class_name="CalcFrame")
    simdesk.create_window(RECT, title="Ghost", visible=False)
    assert win32gui.GetForegroundWindow() == b
    assert (win32gui.FindWindow("Notepad", None), win32gui.FindWindow(None, "Calc")) == (a, b)
    for class_name, title in (("Notepad", "Calc"), (None, "nope")):
        with pytest.raises(pywintypes.error) as caught:  # pywin32 raises when nothing matches
            win32gui.FindWindow(class_name, title)
        assert caught.value.args == (2, "FindWindow", "The system cannot find the file specified.")
    assert win32gui.GetWindowText(a) == "Editor"
    win32gui.ShowWindow(b, c.SW_MINIMIZE)
    assert win32gui.GetForegroundWindow() == a


def test_window_longs_mirror_state_and_keep_what_is_set():
    hwnd = simdesk.create_window(RECT, topmost=True)
    assert win32gui.GetWindowLong(hwnd, c.GWL_EXSTYLE) == c.WS_EX_TOPMOST
    layered = c.WS_EX_LAYERED | c.WS_EX_TRANSPARENT
    assert win32gui.SetWindowLong(hwnd, c.GWL_EXSTYLE, layered) == c.WS_EX_TOPMOST
    assert win32gui.GetWindowLong(hwnd, c.GWL_EXSTYLE) == layered | c.WS_EX_TOPMOST
    win32gui.SetWindowLong(hwnd, c.GWL_EXSTYLE, 0)  # the topmost bit is not the style's to clear
    assert simdesk.window(hwnd).topmost
    win32gui.ShowWindow(hwnd, c.SW_MAXIMIZE)
    assert win32gui.GetWindowLong(hwnd, c.GWL_STYLE) == c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE | c.WS_MAXIMIZE
    win32gui.SetWindowLong(hwnd, c.GWL_STYLE, c.WS_POPUP | c.WS_VISIBLE)
    win32gui.ShowWindow(hwnd, c.SW_HIDE)
    assert win32gui.GetWindowLong(hwnd, c.GWL_STYLE) == c.WS_POPUP | c.WS_MAXIMIZE
    assert win32gui.GetParent(hwnd) == 0


@pytest.mark.parametrize(
    "call",
    [
        lambda h: win32gui.SetWindowPos(h, 0, 0, 0, 0, 0, 0),
        lambda h: win32gui.ScreenToClient(h, (0, 0)),
        lambda h: win32gui.ClientToScreen(h, (0, 0)),
        lambda h: win32gui.GetWindowRect(h),
        lambda h: win32gui.GetClientRect(h),
        lambda h: win32gui.PostMessage(h, c.WM_USER),
    ],
)
def test_unknown_handles_raise_the_windows_error(call):
    gone = simdesk.create_window(RECT)
    simdesk.destroy_window(gone)
    with pytest.raises(pywintypes.error) as caught:
        call(gone)
    assert (caught.value.winerror, caught.value.strerror) == (1400, "Invalid window handle.")
    assert caught.value.args == (1400, caught.value.funcname, "Invalid window handle.")


def test_set_window_pos_after_an_unknown_window_raises():
    hwnd = simdesk.create_window(RECT)
    with pytest.raises(pywintypes.error, match="SetWindowPos"):
        win32gui.SetWindowPos(hwnd, 0x777, 10, 10, 0, 0, c.SWP_NOSIZE)
    assert win32gui.GetWindowRect(hwnd) == RECT


@pytest.mark.windows_api
@pytest.mark.parametrize(
    "query, answer",
    [(win32gui.IsWindow, 0), (win32gui.IsWindowVisible, 0), (win32gui.IsIconic, 0), (lambda h: user32.IsZoomed(h or 0), 0),
     (win32gui.GetWindowText, ""), (lambda h: win32gui.ShowWindow(h, c.SW_SHOW), 0),
     (lambda h: win32gui.SendMessage(h, c.WM_USER), 0), (lambda h: win32gui.GetWindowLong(h, c.GWL_STYLE), 0),
     (lambda h: win32gui.SetWindowLong(h, c.GWL_EXSTYLE, 1), 0)],
)
def test_queries_on_unknown_handles_answer_nothing(query, answer):
    assert query(0x4242) == answer
    assert query(None) == answer


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: simdesk.destroy_window(0x4242), KeyError),
        (lambda: simdesk.window(0x4242), KeyError),
        (lambda: simdesk.messages(0x4242), KeyError),
        (lambda: simdesk.set_wndproc(0x4242, None), KeyError),
        (lambda: simdesk.create_window(RECT, state="hidden"), ValueError),
        (lambda: simdesk.create_window((10, 10, 0, 0)), ValueError),
        (lambda: simdesk.create_window(RECT, client=(-1, 0, 0, 0)), ValueError),
        (lambda: simdesk.create_window((1, 2, 3)), TypeError),
        (lambda: simdesk.create_window(RECT, wndproc=42), TypeError),
        (lambda: win32gui.ScreenToClient(0x10010, "xy"), TypeError),
        (lambda: win32gui.ShowWindow(0x10010, 2**40), OverflowError),
        (lambda: win32gui.ShowWindow(0x10010), TypeError),
    ],
)
def test_scene_and_argument_errors(call, error):
    with pytest.raises(error):
        call()
    assert simdesk.z_order() == []


def test_the_foreground_window_is_the_one_last_brought_there(click):
    a = simdesk.create_window((0, 0, 400, 300))
    b = simdesk.create_window((500, 0, 900, 300))
    assert win32gui.GetForegroundWindow() == b  # a new application's window comes up in front
    win32gui.SetWindowPos(a, c.HWND_TOPMOST, 0, 0, 0, 0, c.SWP_NOMOVE | c.SWP_NOSIZE | c.SWP_NOACTIVATE)
    win32gui.ShowWindow(a, c.SW_SHOWNA)
    assert simdesk.z_order()[0] == a and win32gui.GetForegroundWindow() == b  # topmost is not foreground
    hidden = simdesk.create_window((0, 0, 10, 10), visible=False)
    assert win32gui.GetForegroundWindow() == b
    click((600, 100))
    assert win32gui.GetForegroundWindow() == b
    c_ = simdesk.create_window((0, 0, 400, 300))
    click((100, 100))  # a press activates the window it lands on (a, topmost, covers c)
    assert win32gui.GetForegroundWindow() == a
    win32gui.SetForegroundWindow(b)
    assert win32gui.GetForegroundWindow() == b and simdesk.z_order() == [a, b, c_, hidden]
    with pytest.raises(pywintypes.error):
        win32gui.SetForegroundWindow(hidden)
    simdesk.destroy_window(b)  # the foreground passes on, down the Z-order
    assert win32gui.GetForegroundWindow() == a
    win32gui.ShowWindow(a, c.SW_HIDE)
    assert win32gui.GetForegroundWindow() == c_


@pytest.mark.parametrize(
    "class_name, title, found",
    [
        ("notepad", None, True),
        (None, "UNTITLED - ÉDITEUR ΑΒΓ ЖУК", True),
        ("NotePad", "untitled - éditeur αβγ жук", True),
        (None, "untitled - editeur αβγ жук", False),  # accents matter
        (None, "Untitled", False),  # whole titles only
    ],
)
def test_find_window_ignores_case(class_name, title, found):
    hwnd = simdesk.create_window(RECT, title="Untitled - Éditeur αβγ Жук", class_name="Notepad")
    if found:
        assert win32gui.FindWindow(class_name, title) == hwnd
    else:
        with pytest.raises(pywintypes.error):
            win32gui.FindWindow(class_name, title)


def test_every_window_answers_its_text_by_message():
    plain = simdesk.create_window(RECT, title="Rechnung 😀")
    assert win32gui.SendMessage(plain, c.WM_GETTEXTLENGTH) == 11
    buffer = bytearray(2 * 12)
    assert win32gui.SendMessage(plain, c.WM_GETTEXT, 12, buffer) == 11
    assert bytes(buffer).decode("utf-16-le") == "Rechnung 😀\0"
    assert win32gui.SendMessage(plain, c.WM_SETTEXT, 0, "Quittung") == 1
    assert win32gui.GetWindowText(plain) == "Quittung" and win32gui.FindWindow(None, "quittung") == plain
    # A procedure leaves what it does not handle to DefWindowProc.
    log = []

    def app(hwnd, msg, wparam, lparam):
        log.append(msg)
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    hwnd = simdesk.create_window(RECT, title="App", wndproc=app)
    small = bytearray(4)
    assert win32api.SendMessage(hwnd, c.WM_GETTEXT, 2, small) == 1 and bytes(small) == b"A\0\0\0"
    assert log == [c.WM_GETTEXT]
    with pytest.raises(OSError, match="access violation writing"):
        win32gui.SendMessage(hwnd, c.WM_GETTEXT, 3, small)  # 3 units do not fit 4 bytes
