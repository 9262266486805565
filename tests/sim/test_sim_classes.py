"""Windows built through the Windows API: classes, creation, destruction, backgrounds, frames."""

import os
import threading

import pytest

import pywintypes
from platforms import WINE
import simdesk
import win32api
import win32con as c
import win32gui
import win32process

OVERLAPPED = c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE


def register(name, proc=None, style=0, background=0):
    wc = win32gui.WNDCLASS()
    wc.lpszClassName = name
    wc.lpfnWndProc = proc if proc is not None else win32gui.DefWindowProc
    wc.style = style
    wc.hbrBackground = background
    return win32gui.RegisterClass(wc)


def recorder(log, answers=None):
    """A window procedure that records what it gets and leaves the rest to DefWindowProc."""

    def wndproc(hwnd, msg, wparam, lparam):
        log.append(msg)
        if answers and msg in answers:
            return answers[msg]
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    return wndproc


def create(name, title="", style=OVERLAPPED, rect=(100, 100, 400, 300), parent=0, control_id=0, exstyle=0):
    x, y, width, height = rect
    return win32gui.CreateWindowEx(exstyle, name, title, style, x, y, width, height, parent, control_id, 0, None)


def error_of(call):
    with pytest.raises(pywintypes.error) as caught:
        call()
    return caught.value.args[:2]


@pytest.mark.windows_api
def test_a_class_registers_once_and_is_found_by_name_or_atom():
    atom = register("App")
    assert atom >= 0xC000 and register("Other") == atom + 1
    assert error_of(lambda: register("APP")) == (1410, "RegisterClass")  # names ignore case
    by_atom = win32gui.CreateWindow(atom, "By atom", OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, None)
    assert win32gui.GetClassName(by_atom) == "App" and win32gui.GetClassName(create("app")) == "App"
    assert error_of(lambda: create("Nowhere")) == (1411 if WINE else 1407, "CreateWindowEx")  # Wine: "class does not exist"
    assert error_of(lambda: win32gui.UnregisterClass("App", 0)) == (1412, "UnregisterClass")
    win32gui.UnregisterClass("Other", 0)
    assert error_of(lambda: win32gui.UnregisterClass("Other", 0)) == (1411, "UnregisterClass")
    assert error_of(lambda: win32gui.UnregisterClass("Edit", 0)) == (1411, "UnregisterClass")


def test_creation_sends_its_messages_in_order_unlogged():
    log = []
    register("App", recorder(log))
    hwnd = create("App", "Hello")
    assert log[:4] == [c.WM_NCCREATE, c.WM_CREATE, c.WM_SIZE, c.WM_MOVE]
    assert {c.WM_ERASEBKGND, c.WM_ACTIVATE, c.WM_SETFOCUS} <= set(log[4:])
    assert win32gui.GetForegroundWindow() == hwnd and win32gui.GetFocus() == hwnd
    assert simdesk.messages(hwnd) == []  # the system's own notifications are not recorded
    log.clear()
    assert simdesk.pump() == 1 and log == [c.WM_PAINT]  # painting comes once the queue is empty
    assert simdesk.pump() == 0


@pytest.mark.parametrize(
    "answers, code",
    [({c.WM_NCCREATE: 0}, 0), ({c.WM_CREATE: -1}, 0)],
    ids=["WM_NCCREATE refuses", "WM_CREATE refuses"],
)
def test_a_window_that_refuses_creation_is_not_made(answers, code):
    log = []
    register("App", recorder(log, answers))
    assert error_of(lambda: create("App")) == (code, "CreateWindowEx")
    assert simdesk.z_order() == [] and c.WM_NCDESTROY in log


@pytest.mark.windows_api
def test_the_dict_form_answers_its_messages_and_leaves_the_rest_to_def_window_proc():
    seen = []
    register("App", {c.WM_USER: lambda hwnd, msg, wparam, lparam: seen.append((wparam, lparam)) or 7})
    hwnd = create("App", "Title")
    assert win32gui.SendMessage(hwnd, c.WM_USER, 1, 2) == 7 and seen == [(1, 2)]
    assert win32gui.SendMessage(hwnd, c.WM_GETTEXTLENGTH) == 5


@pytest.mark.windows_api
def test_a_child_needs_a_parent():
    register("App")
    assert error_of(lambda: create("App", style=c.WS_CHILD)) == (1406, "CreateWindowEx")
    assert error_of(lambda: create("App", style=c.WS_CHILD, parent=0x4242)) == (1400, "CreateWindowEx")


@pytest.mark.windows_api
def test_destroy_window_takes_owned_and_child_windows_in_windows_order():
    order = []
    register("App", lambda h, m, w, l: (order.append((names[h], m)) if m in (c.WM_DESTROY, c.WM_NCDESTROY) else None)
             or win32gui.DefWindowProc(h, m, w, l))
    names = {}
    top = create("App")
    names[top] = "top"
    owned = create("App", style=c.WS_POPUP | c.WS_VISIBLE, parent=top)
    child = create("App", style=c.WS_CHILD | c.WS_VISIBLE, parent=top)
    grandchild = create("App", style=c.WS_CHILD | c.WS_VISIBLE, parent=child)
    names.update({owned: "owned", child: "child", grandchild: "grandchild"})
    win32gui.DestroyWindow(top)
    # Owned windows first; WM_DESTROY to the parent before its children, WM_NCDESTROY after.
    assert order == [("owned", c.WM_DESTROY), ("owned", c.WM_NCDESTROY), ("top", c.WM_DESTROY),
                     ("child", c.WM_DESTROY), ("grandchild", c.WM_DESTROY), ("grandchild", c.WM_NCDESTROY),
                     ("child", c.WM_NCDESTROY), ("top", c.WM_NCDESTROY)]
    assert not any(win32gui.IsWindow(h) for h in names)
    assert error_of(lambda: win32gui.DestroyWindow(top)) == (5 if WINE else 1400, "DestroyWindow")  # Wine: access denied


@pytest.mark.windows_api
def test_only_the_creating_thread_destroys_a_window():
    register("App")
    hwnd = create("App")
    errors = []

    def other():
        try:
            win32gui.DestroyWindow(hwnd)
        except pywintypes.error as error:
            errors.append(error.args[:2])

    thread = threading.Thread(target=other)
    thread.start()
    thread.join(10)
    assert errors == [(5, "DestroyWindow")] and win32gui.IsWindow(hwnd)


def test_def_window_proc_closes_on_wm_close_and_alt_f4():
    register("App")
    first, second = create("App"), create("App")
    win32gui.PostMessage(first, c.WM_CLOSE)
    simdesk.pump()
    assert not win32gui.IsWindow(first)
    for vk, flags in ((c.VK_MENU, 0), (c.VK_F4, 0), (c.VK_F4, c.KEYEVENTF_KEYUP), (c.VK_MENU, c.KEYEVENTF_KEYUP)):
        win32api.keybd_event(vk, 0, flags, 0)
    simdesk.pump()
    assert not win32gui.IsWindow(second)


@pytest.mark.parametrize(
    "background, colour",
    [
        (lambda: c.COLOR_WINDOW + 1, (255, 255, 255)),
        (lambda: c.COLOR_BTNFACE + 1, (240, 240, 240)),
        (lambda: win32gui.CreateSolidBrush(win32api.RGB(10, 20, 30)), (10, 20, 30)),
        (lambda: win32gui.GetStockObject(c.BLACK_BRUSH), (0, 0, 0)),
    ],
    ids=["COLOR_WINDOW", "COLOR_BTNFACE", "solid brush", "stock brush"],
)
def test_def_window_proc_erases_with_the_class_background(background, colour):
    register("App", background=background())
    hwnd = create("App", rect=(0, 0, 300, 200))
    assert simdesk.surface(hwnd, client_only=True).getcolors() == [(284 * 161, colour)]


def test_a_window_that_erases_itself_shows_what_it_painted():
    register("App", recorder([], {c.WM_ERASEBKGND: 1}), background=win32gui.GetStockObject(c.BLACK_BRUSH))
    hwnd = create("App", rect=(0, 0, 300, 200))
    assert simdesk.surface(hwnd, client_only=True).getcolors() == [(284 * 161, simdesk.CLIENT_COLOR)]


@pytest.mark.parametrize("style, doubles", [(c.CS_DBLCLKS, 1), (0, 0)])
def test_the_class_style_decides_double_clicks(click, style, doubles):
    log = []
    register("App", recorder(log), style=style)
    create("App", rect=(0, 0, 300, 200))
    click((100, 100), times=2)
    assert log.count(c.WM_LBUTTONDBLCLK) == doubles and log.count(c.WM_LBUTTONDOWN) == 2 - doubles
    click((100, 10), times=2)  # on the caption: a double click whatever the class says
    assert log.count(c.WM_NCLBUTTONDBLCLK) == 1


@pytest.mark.parametrize(
    "style, exstyle, insets",
    [
        (c.WS_OVERLAPPEDWINDOW, 0, (8, 31, 8, 8)),
        (c.WS_OVERLAPPED, 0, (3, 26, 3, 3)),  # an overlapped window always gets a caption
        (c.WS_POPUP | c.WS_CAPTION, 0, (3, 26, 3, 3)),
        (c.WS_POPUP | c.WS_BORDER, 0, (1, 1, 1, 1)),
        (c.WS_POPUP, c.WS_EX_CLIENTEDGE, (2, 2, 2, 2)),
        (c.WS_POPUP, 0, (0, 0, 0, 0)),
    ],
)
def test_the_frame_follows_the_style(style, exstyle, insets):
    register("App")
    hwnd = create("App", style=style | c.WS_VISIBLE, rect=(100, 100, 300, 200), exstyle=exstyle)
    left, top, right, bottom = win32gui.GetWindowRect(hwnd)
    assert win32gui.ClientToScreen(hwnd, (0, 0)) == (left + insets[0], top + insets[1])
    assert win32gui.GetClientRect(hwnd)[2:] == (300 - insets[0] - insets[2], 200 - insets[1] - insets[3])


@pytest.mark.windows_api
def test_module_handle_and_ids_of_the_creator():
    register("App")
    hwnd = create("App")
    assert win32gui.GetModuleHandle(None) == win32api.GetModuleHandle(None) > 0
    assert win32process.GetWindowThreadProcessId(hwnd) == [threading.get_native_id(), os.getpid()]  # a list, as pywin32 gives it
    assert (win32api.GetCurrentThreadId(), win32api.GetCurrentProcessId()) == (threading.get_native_id(), os.getpid())


def test_other_modules_handles_are_not_modelled():
    with pytest.raises(NotImplementedError, match="own module only"):
        win32api.GetModuleHandle("user32.dll")


def test_titles_are_painted_in_the_caption_bar():
    hwnd = simdesk.create_window((0, 0, 300, 200), title="Untitled")
    caption = simdesk.surface(hwnd).crop((8, 8, 292, 31))
    assert simdesk.FRAME_COLOR in dict((colour, n) for n, colour in caption.getcolors())
    inked = {colour for _, colour in caption.getcolors() if colour != simdesk.FRAME_COLOR}
    assert (255, 255, 255) in inked  # the title, in white
    win32gui.SetWindowText(hwnd, "")
    assert simdesk.surface(hwnd).crop((8, 8, 292, 31)).getcolors() == [(284 * 23, simdesk.FRAME_COLOR)]


def test_a_window_made_larger_is_erased_again():
    register("App", background=win32gui.CreateSolidBrush(win32api.RGB(10, 20, 30)))
    hwnd = create("App", rect=(0, 0, 300, 200))
    win32gui.MoveWindow(hwnd, 0, 0, 400, 300, True)
    assert simdesk.surface(hwnd, client_only=True).getcolors() == [(384 * 261, (10, 20, 30))]
