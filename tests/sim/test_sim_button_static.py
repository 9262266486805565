"""The Button and Static controls' styles, BM_/BCM_ and STM_ messages and their notifications."""

import ctypes
from ctypes import wintypes

import pytest

import simdesk
import win32api
import win32con as c
import win32gui

CHILD = c.WS_CHILD | c.WS_VISIBLE
BS_NOTIFY, BS_PUSHLIKE, BS_LEFTTEXT, BS_OWNERDRAW, BS_COMMANDLINK, BS_SPLITBUTTON = 0x4000, 0x1000, 0x20, 0xB, 0xE, 0xC
SS_ETCHEDHORZ, SS_BLACKFRAME, SS_OWNERDRAW, SS_ENDELLIPSIS, SS_BITMAP = 0x10, 0x7, 0xD, 0x4000, 0xE
BM_SETSTYLE, BM_GETIMAGE, BM_SETIMAGE, BM_SETDONTCLICK = 0xF4, 0xF6, 0xF7, 0xF8
BCM_GETIDEALSIZE, BCM_SETIMAGELIST, BCM_SETTEXTMARGIN, BCM_GETTEXTMARGIN = 0x1601, 0x1602, 0x1604, 0x1605
BCM_SETNOTE, BCM_GETNOTE, BCM_GETNOTELENGTH = 0x1609, 0x160A, 0x160B
STM_SETICON, STM_GETICON, STM_SETIMAGE, STM_GETIMAGE = 0x170, 0x171, 0x172, 0x173
BN_CLICKED, BN_DBLCLK, BN_SETFOCUS, BN_KILLFOCUS = 0, 5, 6, 7
STN_ENABLE, STN_DISABLE = 2, 3


@pytest.fixture
def dialog():
    commands = []
    wc = win32gui.WNDCLASS()
    wc.lpszClassName = "ButtonDialog"
    wc.lpfnWndProc = {c.WM_COMMAND: lambda h, m, w, l: commands.append((win32api.LOWORD(w), win32api.HIWORD(w)))}
    win32gui.RegisterClass(wc)
    hwnd = win32gui.CreateWindow("ButtonDialog", "Dialog", c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE, 100, 100, 400, 300, 0, 0, 0, None)
    simdesk.pump()
    return hwnd, commands


def make(dialog, cls, style, text="Press", rect=(10, 10, 120, 30), control_id=1):
    x, y, width, height = rect
    hwnd = win32gui.CreateWindow(cls, text, CHILD | style, x, y, width, height, dialog[0], control_id, 0, None)
    simdesk.pump()
    dialog[1].clear()
    return hwnd


def centre(hwnd):
    left, top, right, bottom = win32gui.GetWindowRect(hwnd)
    return (left + right) // 2, (top + bottom) // 2


@pytest.mark.parametrize(
    "style, codes",
    [
        (c.BS_PUSHBUTTON, [BN_CLICKED, BN_CLICKED]),  # a double click is a second click
        (c.BS_PUSHBUTTON | BS_NOTIFY, [BN_SETFOCUS, BN_CLICKED, BN_DBLCLK]),
        (c.BS_RADIOBUTTON, [BN_CLICKED, BN_DBLCLK]),  # always, for a radio button
        (c.BS_AUTOCHECKBOX, [BN_CLICKED, BN_CLICKED]),
    ],
)
def test_a_double_click(dialog, click, style, codes):
    hwnd = make(dialog, "Button", style)
    click(centre(hwnd), times=2)
    assert [code for _, code in dialog[1]] == codes


def test_focus_notifications_need_bs_notify(dialog):
    plain = make(dialog, "Button", c.BS_PUSHBUTTON, control_id=1)
    notify = make(dialog, "Button", BS_NOTIFY, rect=(10, 50, 120, 30), control_id=2)
    for hwnd in (plain, notify, plain):
        win32gui.SetFocus(hwnd)
    assert dialog[1] == [(2, BN_SETFOCUS), (2, BN_KILLFOCUS)]


def test_bm_setstyle_changes_the_kind(dialog):
    hwnd = make(dialog, "Button", c.BS_PUSHBUTTON)
    assert win32gui.SendMessage(hwnd, c.BM_GETCHECK) == 0
    win32gui.SendMessage(hwnd, BM_SETSTYLE, c.BS_AUTOCHECKBOX, 1)
    assert win32gui.GetWindowLong(hwnd, c.GWL_STYLE) & 0xF == c.BS_AUTOCHECKBOX
    win32gui.SendMessage(hwnd, c.BM_CLICK)
    assert win32gui.SendMessage(hwnd, c.BM_GETCHECK) == c.BST_CHECKED


def test_images_are_kept_by_type(dialog):
    hwnd = make(dialog, "Button", c.BS_PUSHBUTTON)
    assert win32gui.SendMessage(hwnd, BM_SETIMAGE, 0, 0x1234) == 0 and win32gui.SendMessage(hwnd, BM_SETIMAGE, 0, 0x5678) == 0x1234
    assert win32gui.SendMessage(hwnd, BM_GETIMAGE, 0) == 0x5678 and win32gui.SendMessage(hwnd, BM_GETIMAGE, 1) == 0
    label = make(dialog, "Static", SS_BITMAP, rect=(10, 50, 50, 50), control_id=2)
    assert win32gui.SendMessage(label, STM_SETIMAGE, 0, 0xABC) == 0 and win32gui.SendMessage(label, STM_GETIMAGE, 0) == 0xABC
    assert win32gui.SendMessage(label, STM_SETICON, 0x77) == 0 and win32gui.SendMessage(label, STM_GETICON) == 0x77
    assert win32gui.SendMessage(label, STM_GETIMAGE, 1) == 0x77


def test_ideal_size_margins_and_a_command_links_note(dialog):
    hwnd = make(dialog, "Button", BS_COMMANDLINK, text="Go")
    size = wintypes.SIZE()
    assert ctypes.windll.user32.SendMessageW(hwnd, BCM_GETIDEALSIZE, 0, ctypes.byref(size)) == 1
    assert size.cx > 16 and size.cy >= 18
    margin = wintypes.RECT(5, 6, 7, 8)
    ctypes.windll.user32.SendMessageW(hwnd, BCM_SETTEXTMARGIN, 0, ctypes.byref(margin))
    got = wintypes.RECT()
    ctypes.windll.user32.SendMessageW(hwnd, BCM_GETTEXTMARGIN, 0, ctypes.byref(got))
    assert (got.left, got.top, got.right, got.bottom) == (5, 6, 7, 8)
    assert win32gui.SendMessage(hwnd, BCM_SETNOTE, 0, "a note") == 1 and win32gui.SendMessage(hwnd, BCM_GETNOTELENGTH) == 6
    push = make(dialog, "Button", c.BS_PUSHBUTTON, rect=(10, 50, 100, 30), control_id=2)
    assert win32gui.SendMessage(push, BCM_SETNOTE, 0, "no") == 0  # only a command link has one


def test_a_split_button_and_a_command_link_click_as_push_buttons(dialog, click):
    for style in (BS_SPLITBUTTON, BS_COMMANDLINK):
        hwnd = make(dialog, "Button", style)
        click(centre(hwnd))
        assert dialog[1] == [(1, BN_CLICKED)]
        win32gui.DestroyWindow(hwnd)


def test_a_pushlike_check_box_paints_pushed_while_checked(dialog):
    hwnd = make(dialog, "Button", c.BS_AUTOCHECKBOX | BS_PUSHLIKE)
    before = simdesk.surface(hwnd).convert("RGB").getpixel((60, 3))
    win32gui.SendMessage(hwnd, c.BM_SETCHECK, c.BST_CHECKED)
    simdesk.pump()
    assert simdesk.surface(hwnd).convert("RGB").getpixel((60, 3)) != before


def test_the_mark_goes_right_with_bs_lefttext(dialog):
    left = make(dialog, "Button", c.BS_AUTOCHECKBOX, rect=(10, 10, 200, 20))
    right = make(dialog, "Button", c.BS_AUTOCHECKBOX | BS_LEFTTEXT, rect=(10, 40, 200, 20), control_id=2)
    # The box's left edge, at the left or 13 pixels from the right.
    assert simdesk.surface(left).convert("L").getpixel((0, 10)) < 128
    assert simdesk.surface(right).convert("L").getpixel((187, 10)) < 128
    assert simdesk.surface(left).convert("L").getpixel((187, 10)) > 128


def test_static_frames_etched_lines_and_ellipsis(dialog):
    frame = make(dialog, "Static", SS_BLACKFRAME, rect=(10, 10, 50, 50))
    shot = simdesk.surface(frame).convert("L")
    assert shot.getpixel((0, 25)) < 128 and shot.getpixel((25, 25)) > 128
    line = make(dialog, "Static", SS_ETCHEDHORZ, rect=(10, 70, 100, 2), control_id=2)
    assert simdesk.surface(line).convert("L").getpixel((50, 0)) < 200
    long_text = "a long label that does not fit in its control"
    cut = make(dialog, "Static", SS_ENDELLIPSIS, text=long_text, rect=(10, 100, 100, 20), control_id=3)
    whole = make(dialog, "Static", 0, text=long_text, rect=(10, 130, 100, 60), control_id=4)
    inked_rows = [y for y in range(60) if any(simdesk.surface(whole).convert("L").getpixel((x, y)) < 128 for x in range(100))]
    assert inked_rows[-1] > 20  # it wraps
    assert any(simdesk.surface(cut).convert("L").getpixel((x, y)) < 128 for x in range(90, 100) for y in range(20))


def test_a_notifying_static_tells_of_enabling(dialog):
    hwnd = make(dialog, "Static", c.SS_NOTIFY)
    win32gui.EnableWindow(hwnd, False)
    win32gui.EnableWindow(hwnd, True)
    assert dialog[1] == [(1, STN_DISABLE), (1, STN_ENABLE)]


@pytest.mark.parametrize("cls, style, name", [("Button", BS_OWNERDRAW, "BS_OWNERDRAW"), ("Static", SS_OWNERDRAW, "SS_OWNERDRAW")])
def test_owner_drawn_controls_are_not_modelled(dialog, cls, style, name):
    with pytest.raises(NotImplementedError, match=f"{cls}: {name} is not modelled"):
        win32gui.CreateWindow(cls, "x", CHILD | style, 0, 0, 10, 10, dialog[0], 5, 0, None)


def test_a_button_message_left_out_says_so_through_ctypes(dialog):
    hwnd = make(dialog, "Button", BS_SPLITBUTTON)
    with pytest.raises(NotImplementedError, match="Button: BCM_SETIMAGELIST is not modelled"):
        ctypes.windll.user32.SendMessageW(hwnd, BCM_SETIMAGELIST, 0, 0)
