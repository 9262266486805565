"""The window tree: enumeration, lookups, child geometry and input, enabling, focus, the foreground lock."""

import os
import threading

import pytest

import pywintypes
import simdesk
import win32api
import win32con as c
import win32gui
import win32process

CHILD = c.WS_CHILD | c.WS_VISIBLE


@pytest.fixture
def app():
    """A registered class "App" whose windows record what reaches them: log[hwnd] = [msg, ...]."""
    log = {}

    def wndproc(hwnd, msg, wparam, lparam):
        log.setdefault(hwnd, []).append((msg, wparam, lparam))
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    wc = win32gui.WNDCLASS()
    wc.lpszClassName = "App"
    wc.lpfnWndProc = wndproc
    wc.style = c.CS_DBLCLKS
    win32gui.RegisterClass(wc)
    return log


def window(cls="App", title="", style=c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE, rect=(100, 100, 400, 300), parent=0,
           control_id=0):
    x, y, width, height = rect
    return win32gui.CreateWindow(cls, title, style, x, y, width, height, parent, control_id, 0, None)


@pytest.fixture
def tree(app):
    """A top-level window (client area 384 x 261 at (108, 131)) with two
    children, the first with a child of its own."""
    top = window(title="Top")
    first = window(style=CHILD, rect=(10, 10, 200, 100), parent=top, control_id=11, title="First")
    inner = window(style=CHILD, rect=(5, 5, 50, 30), parent=first, control_id=12, title="Inner")
    second = window(cls="Button", style=CHILD, rect=(220, 10, 50, 30), parent=top, control_id=13, title="OK")
    return top, first, inner, second


INPUT = {c.WM_LBUTTONDOWN, c.WM_LBUTTONUP, c.WM_KEYDOWN, c.WM_KEYUP, c.WM_CHAR, c.WM_SYSKEYDOWN, c.WM_SYSCHAR}


def inputs(log, hwnd):
    """The mouse and key messages that reached a window."""
    return [m for m, _, _ in log.get(hwnd, []) if m in INPUT]


def collect(enumerate_call, *args):
    found = []
    enumerate_call(*args, lambda hwnd, extra: extra.append(hwnd), found)
    return found


def test_enum_windows_gives_every_top_level_window_in_z_order(tree):
    top = tree[0]
    hidden = simdesk.create_window((0, 0, 10, 10), visible=False)
    other = simdesk.create_window((0, 0, 10, 10))
    assert collect(win32gui.EnumWindows) == [other, hidden, top] == simdesk.z_order()


def test_the_common_idiom_finds_a_visible_window_by_its_title(tree):
    simdesk.create_window((0, 0, 10, 10), title="Top", visible=False)

    def visible_titled(hwnd, found):
        if win32gui.IsWindowVisible(hwnd) and win32gui.GetWindowText(hwnd) == "Top":
            found.append(hwnd)

    found = []
    win32gui.EnumWindows(visible_titled, found)
    assert found == [tree[0]]


def test_a_callback_that_stops_enum_windows_ends_it_quietly_as_pywin32_does(tree):
    # EnumWindows answers FALSE and sets no error; pywin32 raises only for an error, so None.
    seen = []
    assert win32gui.EnumWindows(lambda hwnd, extra: extra.append(hwnd) or False, seen) is None
    assert seen == [tree[0]]
    with pytest.raises(ZeroDivisionError):
        win32gui.EnumWindows(lambda hwnd, extra: 1 / 0, None)


def test_enum_child_windows_gives_all_descendants_and_may_stop_quietly(tree):
    top, first, inner, second = tree
    assert collect(win32gui.EnumChildWindows, top) == [first, inner, second]
    assert collect(win32gui.EnumChildWindows, first) == [inner]
    seen = []
    assert win32gui.EnumChildWindows(top, lambda hwnd, extra: extra.append(hwnd) or 0, seen) is None
    assert seen == [first]
    assert collect(win32gui.EnumChildWindows, None) == collect(win32gui.EnumWindows)


@pytest.mark.parametrize(
    "args, expected",
    [
        (("top", 0, None, None), "first"),
        (("top", "first", None, None), "second"),
        (("top", 0, "button", None), "second"),
        (("top", 0, None, "ok"), "second"),
        (("first", 0, "App", "Inner"), "inner"),
        ((0, 0, "App", "Top"), "top"),
        (("desktop", 0, None, "Top"), "top"),
        (("top", "second", None, None), None),
        (("top", 0, "App", "Inner"), None),  # children, not all descendants
    ],
)
def test_find_window_ex(tree, args, expected):
    names = dict(zip(("top", "first", "inner", "second"), tree), desktop=win32gui.GetDesktopWindow())
    parent, after, class_name, title = (names.get(a, a) for a in args)
    if expected is None:
        with pytest.raises(pywintypes.error) as caught:
            win32gui.FindWindowEx(parent, after, class_name, title)
        assert caught.value.args[:2] == (2, "FindWindowEx")
    else:
        assert win32gui.FindWindowEx(parent, after, class_name, title) == names[expected]


def test_get_window_and_friends(tree, app):
    top, first, inner, second = tree
    owned = window(style=c.WS_POPUP | c.WS_VISIBLE, parent=inner)  # the owner is always a top-level window
    table = {
        (top, c.GW_CHILD): first, (first, c.GW_HWNDNEXT): second, (second, c.GW_HWNDPREV): first,
        (second, c.GW_HWNDNEXT): 0, (second, c.GW_HWNDFIRST): first, (first, c.GW_HWNDLAST): second,
        (inner, c.GW_CHILD): 0, (owned, c.GW_OWNER): top, (owned, c.GW_HWNDNEXT): top,
    }
    assert {key: win32gui.GetWindow(*key) for key in table} == table
    assert [win32gui.GetParent(h) for h in (top, first, inner, owned)] == [0, top, first, top]
    assert (win32gui.IsChild(top, inner), win32gui.IsChild(first, second)) == (1, 0)
    assert simdesk.z_order()[:2] == [owned, top]  # an owned window stays above its owner
    assert (win32gui.GetDlgItem(top, 13), win32gui.GetDlgCtrlID(inner)) == (second, 12)
    with pytest.raises(pywintypes.error) as caught:
        win32gui.GetDlgItem(top, 12)  # GetDlgItem looks among the children only
    assert caught.value.args == (1421, "GetDlgItem", "Control ID not found.")


def test_the_desktop_window(tree):
    desktop = win32gui.GetDesktopWindow()
    assert win32gui.IsWindow(desktop) and win32gui.GetClassName(desktop) == "#32769"
    assert win32gui.GetWindowRect(desktop) == (0, 0, 1920, 1080)
    assert desktop not in simdesk.z_order()


def test_children_move_with_their_parent_and_are_clipped_to_it(tree):
    top, first, inner, second = tree
    assert win32gui.GetWindowRect(first) == (118, 141, 318, 241)
    assert win32gui.GetWindowRect(inner) == (123, 146, 173, 176)
    win32gui.SetWindowPos(top, 0, 0, 0, 0, 0, c.SWP_NOSIZE | c.SWP_NOZORDER)
    assert win32gui.GetWindowRect(inner) == (23, 46, 73, 76)
    win32gui.MoveWindow(first, 330, 10, 100, 50, True)  # sticks out of the parent's client area (384 wide)
    assert win32gui.GetClientRect(first) == (0, 0, 100, 50)
    assert simdesk.window(first).rect == (338, 41, 438, 91)
    shot = simdesk.surface(top)
    assert shot.size == (400, 300) and shot.getpixel((395, 60)) == simdesk.FRAME_COLOR  # clipped at the frame
    assert win32gui.WindowFromPoint((395, 60)) == top and win32gui.WindowFromPoint((360, 80)) == first
    assert win32gui.GetWindowPlacement(first)[4] == (330, 10, 430, 60)


@pytest.mark.windows_api
def test_hiding_a_parent_hides_its_children(tree):
    top, first, inner, second = tree
    win32gui.ShowWindow(first, c.SW_HIDE)
    assert (win32gui.IsWindowVisible(first), win32gui.IsWindowVisible(inner)) == (0, 0)
    assert win32gui.GetWindowLong(inner, c.GWL_STYLE) & c.WS_VISIBLE
    assert win32gui.WindowFromPoint((130, 150)) == top


def test_real_clicks_reach_the_deepest_enabled_child(tree, app, click):
    top, first, inner, second = tree
    click((130, 150))  # inner, at (7, 4) of its client area
    assert (c.WM_LBUTTONDOWN, c.MK_LBUTTON, win32api.MAKELONG(7, 4)) in app[inner]
    win32gui.EnableWindow(inner, False)
    assert (win32gui.IsWindowEnabled(inner), win32gui.EnableWindow(inner, False)) == (0, 1)
    app.clear()
    click((130, 150))  # a disabled child gives the point to its parent
    assert (c.WM_LBUTTONDOWN, c.MK_LBUTTON, win32api.MAKELONG(12, 9)) in app[first]
    assert inputs(app, inner) == []
    assert win32gui.WindowFromPoint((130, 150)) == first


def test_a_disabled_window_takes_no_input(app, click):
    hwnd = window(rect=(0, 0, 300, 200))
    win32gui.EnableWindow(hwnd, False)
    app.clear()
    click((100, 100))
    win32api.keybd_event(ord("A"), 0, 0, 0)
    win32api.keybd_event(ord("A"), 0, c.KEYEVENTF_KEYUP, 0)
    simdesk.pump()
    assert inputs(app, hwnd) == []
    assert win32gui.WindowFromPoint((100, 100)) == hwnd


def test_keys_go_to_the_focus_of_the_foreground_window(tree, app):
    top, first, inner, second = tree
    assert win32gui.GetFocus() == top  # DefWindowProc gives the activated window the focus
    assert win32gui.SetFocus(inner) == top and win32gui.GetFocus() == inner == simdesk.focus()
    assert (c.WM_KILLFOCUS, inner, 0) in app[top] and (c.WM_SETFOCUS, top, 0) in app[inner]
    win32api.keybd_event(ord("K"), 0, 0, 0)
    win32api.keybd_event(ord("K"), 0, c.KEYEVENTF_KEYUP, 0)
    simdesk.pump()
    assert inputs(app, inner) == [c.WM_KEYDOWN, c.WM_CHAR, c.WM_KEYUP]
    other = window()  # activation takes the focus along, and it comes back
    assert win32gui.GetFocus() == other
    win32gui.SetForegroundWindow(top)
    assert win32gui.GetFocus() == inner
    win32gui.SetFocus(0)  # nothing focused: keys go to the active window as system keys
    win32api.keybd_event(ord("K"), 0, 0, 0)
    simdesk.pump()
    assert inputs(app, top) == [c.WM_SYSKEYDOWN, c.WM_SYSCHAR]


def test_focus_and_the_active_window_are_per_thread(tree):
    answers = []

    def other():
        answers.extend([win32gui.GetFocus(), win32gui.GetActiveWindow(), win32gui.SetFocus(tree[1])])

    thread = threading.Thread(target=other)
    thread.start()
    thread.join(10)
    assert answers == [0, 0, 0] and win32gui.GetFocus() == tree[0] == win32gui.GetActiveWindow()


def test_a_window_records_the_thread_that_created_it_and_goes_with_it(app):
    made, built, checked = [], threading.Event(), threading.Event()

    def other():
        made.append(window())
        built.set()
        checked.wait(10)

    thread = threading.Thread(target=other)
    thread.start()
    try:
        assert built.wait(10)
        assert win32process.GetWindowThreadProcessId(made[0]) == [thread.native_id, os.getpid()]
    finally:
        checked.set()
        thread.join(10)
    # "When a thread terminates ... any windows created by the thread are destroyed."
    assert not win32gui.IsWindow(made[0])


def test_the_foreground_lock_refuses_set_foreground_window_until_the_script_sends_input(app):
    first, second = window(), window()
    simdesk.lock_foreground()
    with pytest.raises(pywintypes.error) as caught:
        win32gui.SetForegroundWindow(first)
    assert caught.value.args == (0, "SetForegroundWindow", "No error message is available")
    assert win32gui.GetForegroundWindow() == second
    win32gui.SetForegroundWindow(second)  # the foreground window itself is no change
    win32api.keybd_event(c.VK_MENU, 0, 0, 0)  # the fallback: input from the script, then again
    win32api.keybd_event(c.VK_MENU, 0, c.KEYEVENTF_KEYUP, 0)
    win32gui.SetForegroundWindow(first)
    assert win32gui.GetForegroundWindow() == first
    with pytest.raises(pywintypes.error):
        win32gui.SetForegroundWindow(second)
    simdesk.lock_foreground(False)
    win32gui.SetForegroundWindow(second)
    assert win32gui.GetForegroundWindow() == second


def test_set_window_text_sends_wm_settext_to_any_window(tree, app):
    top, first, inner, second = tree
    win32gui.SetWindowText(inner, "Renamed")
    assert win32gui.GetWindowText(inner) == "Renamed" and win32gui.GetWindowTextLength(inner) == 7
    assert simdesk.messages(inner)[-1][0] == c.WM_SETTEXT
