"""The ScrollBar control: SBM_ messages through win32gui and ctypes, and WM_HSCROLL/WM_VSCROLL to its parent from clicks and keys."""

import array
import ctypes
from ctypes import wintypes

import pytest

import simdesk
import win32api
import win32con as c
import pywintypes
import win32gui
from simdesk import elements

CHILD = c.WS_CHILD | c.WS_VISIBLE
SBS_HORZ, SBS_VERT, SBS_SIZEGRIP = 0, 1, 0x10
SETPOS, GETPOS, SETRANGE, GETRANGE, ENABLE_ARROWS, SETRANGEREDRAW = 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE6
SETSCROLLINFO, GETSCROLLINFO, GETSCROLLBARINFO = 0xE9, 0xEA, 0xEB
SIF_RANGE, SIF_PAGE, SIF_POS, SIF_TRACKPOS, SIF_ALL = 1, 2, 4, 0x10, 0x17
LINEUP, LINEDOWN, PAGEUP, PAGEDOWN, THUMBPOSITION, THUMBTRACK, TOP, BOTTOM, ENDSCROLL = 0, 1, 2, 3, 4, 5, 6, 7, 8


class SCROLLINFO(ctypes.Structure):
    _fields_ = [("cbSize", wintypes.UINT), ("fMask", wintypes.UINT), ("nMin", ctypes.c_int), ("nMax", ctypes.c_int),
                ("nPage", wintypes.UINT), ("nPos", ctypes.c_int), ("nTrackPos", ctypes.c_int)]


class SCROLLBARINFO(ctypes.Structure):
    _fields_ = [("cbSize", wintypes.DWORD), ("rcScrollBar", wintypes.RECT), ("dxyLineButton", ctypes.c_int),
                ("xyThumbTop", ctypes.c_int), ("xyThumbBottom", ctypes.c_int), ("reserved", ctypes.c_int),
                ("rgstate", wintypes.DWORD * 6)]


@pytest.fixture
def dialog():
    """A top-level window that records the scroll messages it gets: (hwnd, [(msg, code, pos, bar), ...])."""
    seen = []

    def scroll(hwnd, msg, wparam, lparam):
        seen.append((msg, win32api.LOWORD(wparam), win32api.HIWORD(wparam), lparam))

    wc = win32gui.WNDCLASS()
    wc.lpszClassName = "ScrollDialog"
    wc.lpfnWndProc = {c.WM_HSCROLL: scroll, c.WM_VSCROLL: scroll}
    win32gui.RegisterClass(wc)
    hwnd = win32gui.CreateWindow("ScrollDialog", "Dialog", c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE, 100, 100, 400, 400, 0, 0, 0, None)
    simdesk.pump()
    return hwnd, seen


def bar(dialog, style=SBS_VERT, rect=(10, 10, 17, 200)):
    x, y, width, height = rect
    return win32gui.CreateWindow("ScrollBar", "", CHILD | c.WS_TABSTOP | style, x, y, width, height, dialog[0], 5, 0, None)


def scroll_info(hwnd, mask=SIF_ALL):
    info = SCROLLINFO(cbSize=ctypes.sizeof(SCROLLINFO), fMask=mask)
    assert ctypes.windll.user32.SendMessageW(hwnd, GETSCROLLINFO, 0, ctypes.byref(info)) == 1
    return info.nMin, info.nMax, info.nPage, info.nPos


def test_the_range_is_empty_until_set_and_the_position_stays_within_it(dialog):
    hwnd = bar(dialog)
    assert win32gui.SendMessage(hwnd, GETPOS) == 0 and scroll_info(hwnd) == (0, 0, 0, 0)
    assert win32gui.SendMessage(hwnd, SETPOS, 5, 1) == 0 and win32gui.SendMessage(hwnd, GETPOS) == 0
    win32gui.SendMessage(hwnd, SETRANGE, 10, 50)
    assert win32gui.SendMessage(hwnd, GETPOS) == 10  # pulled into the range
    assert win32gui.SendMessage(hwnd, SETPOS, 70, 1) == 10 and win32gui.SendMessage(hwnd, GETPOS) == 50
    assert win32gui.SendMessage(hwnd, SETRANGEREDRAW, 0, 20) == 50 and win32gui.SendMessage(hwnd, GETPOS) == 20
    low, high = array.array("i", [0]), array.array("i", [0])
    win32gui.SendMessage(hwnd, GETRANGE, low, high)
    assert (low[0], high[0]) == (0, 20)


def test_scroll_info_through_ctypes_and_the_page_limits_the_position(dialog):
    hwnd = bar(dialog)
    info = SCROLLINFO(cbSize=ctypes.sizeof(SCROLLINFO), fMask=SIF_ALL, nMin=0, nMax=99, nPage=10, nPos=95)
    assert ctypes.windll.user32.SendMessageW(hwnd, SETSCROLLINFO, 1, ctypes.byref(info)) == 90  # the last page starts at 90
    assert scroll_info(hwnd) == (0, 99, 10, 90)
    info = SCROLLINFO(cbSize=ctypes.sizeof(SCROLLINFO), fMask=SIF_POS, nPos=40)
    ctypes.windll.user32.SendMessageW(hwnd, SETSCROLLINFO, 1, ctypes.byref(info))
    assert scroll_info(hwnd, SIF_POS)[3] == 40 and scroll_info(hwnd, SIF_PAGE)[2] == 10
    wrong = SCROLLINFO(cbSize=12, fMask=SIF_POS, nPos=1)
    assert ctypes.windll.user32.SendMessageW(hwnd, SETSCROLLINFO, 1, ctypes.byref(wrong)) == 0
    assert win32gui.SendMessage(hwnd, GETPOS) == 40


def test_clicks_on_the_parts_tell_the_parent(dialog, click):
    hwnd = bar(dialog)
    win32gui.SendMessage(hwnd, SETRANGE, 0, 100)
    win32gui.SendMessage(hwnd, SETPOS, 50, 1)
    info = SCROLLBARINFO(cbSize=ctypes.sizeof(SCROLLBARINFO))
    assert ctypes.windll.user32.SendMessageW(hwnd, GETSCROLLBARINFO, 0, ctypes.byref(info)) == 1
    left, top, right, bottom = win32gui.GetWindowRect(hwnd)
    assert (info.rcScrollBar.left, info.rcScrollBar.top, info.rcScrollBar.right, info.rcScrollBar.bottom) == (left, top, right, bottom)
    assert info.dxyLineButton == 17 and 17 < info.xyThumbTop < info.xyThumbBottom < 200 - 17
    x = (left + right) // 2
    for y, code in [(top + 5, LINEUP), (bottom - 5, LINEDOWN), (top + 20, PAGEUP), (bottom - 20, PAGEDOWN)]:
        dialog[1].clear()
        click((x, y))
        assert dialog[1] == [(c.WM_VSCROLL, code, 0, hwnd), (c.WM_VSCROLL, ENDSCROLL, 0, hwnd)]
    assert win32gui.SendMessage(hwnd, GETPOS) == 50  # the bar moves nothing itself


def test_the_thumb_is_dragged_by_mouse_moves_and_let_go_where_the_button_comes_up(dialog):
    hwnd = bar(dialog, SBS_HORZ, rect=(10, 10, 217, 17))
    win32gui.SendMessage(hwnd, SETRANGE, 0, 100)
    info = SCROLLBARINFO(cbSize=ctypes.sizeof(SCROLLBARINFO))
    ctypes.windll.user32.SendMessageW(hwnd, GETSCROLLBARINFO, 0, ctypes.byref(info))
    grip = (info.xyThumbTop + info.xyThumbBottom) // 2
    win32gui.SendMessage(hwnd, c.WM_LBUTTONDOWN, c.MK_LBUTTON, win32api.MAKELONG(grip, 8))
    win32gui.SendMessage(hwnd, 0x200, c.MK_LBUTTON, win32api.MAKELONG(grip + 60, 8))  # WM_MOUSEMOVE
    assert scroll_info(hwnd, SIF_POS)[3] == 0
    track = SCROLLINFO(cbSize=ctypes.sizeof(SCROLLINFO), fMask=SIF_TRACKPOS)
    ctypes.windll.user32.SendMessageW(hwnd, GETSCROLLINFO, 0, ctypes.byref(track))
    win32gui.SendMessage(hwnd, c.WM_LBUTTONUP, 0, win32api.MAKELONG(500, 8))  # past the end: the last position
    assert [(code, pos) for _, code, pos, _ in dialog[1]] == [(THUMBTRACK, track.nTrackPos), (THUMBPOSITION, 100), (ENDSCROLL, 0)]
    assert 0 < track.nTrackPos < 100 and all(msg == c.WM_HSCROLL for msg, *_ in dialog[1])


@pytest.mark.parametrize(
    "vk, code", [(c.VK_UP, LINEUP), (c.VK_RIGHT, LINEDOWN), (c.VK_PRIOR, PAGEUP), (c.VK_NEXT, PAGEDOWN), (c.VK_HOME, TOP), (c.VK_END, BOTTOM)]
)
def test_keys_tell_the_parent(dialog, vk, code):
    hwnd = bar(dialog)
    win32gui.SetFocus(hwnd)
    win32api.keybd_event(vk, 0, 0, 0)
    win32api.keybd_event(vk, 0, c.KEYEVENTF_KEYUP, 0)
    simdesk.pump()
    assert [entry[1] for entry in dialog[1]] == [code, ENDSCROLL]


def test_disabled_arrows_do_nothing(dialog, click):
    hwnd = bar(dialog)
    win32gui.SendMessage(hwnd, SETRANGE, 0, 10)
    assert win32gui.SendMessage(hwnd, ENABLE_ARROWS, 1) == 1  # ESB_DISABLE_LTUP
    left, top, right, _ = win32gui.GetWindowRect(hwnd)
    click(((left + right) // 2, top + 5))
    assert [entry[1] for entry in dialog[1]] == [ENDSCROLL]
    info = SCROLLBARINFO(cbSize=ctypes.sizeof(SCROLLBARINFO))
    ctypes.windll.user32.SendMessageW(hwnd, GETSCROLLBARINFO, 0, ctypes.byref(info))
    assert info.rgstate[1] & 1 and not info.rgstate[5] & 1  # STATE_SYSTEM_UNAVAILABLE on the up arrow only


def test_its_element_and_what_is_not_modelled(dialog):
    assert elements.element(bar(dialog)).ControlType == "ScrollBarControl"
    with pytest.raises(NotImplementedError, match="ScrollBar: a size box"):
        bar(dialog, SBS_SIZEGRIP)


# --- the scroll bar functions: a window's standard bars and SB_CTL ---------------------------------------------

SB_HORZ, SB_VERT, SB_CTL = 0, 1, 2


@pytest.fixture
def user32():
    return ctypes.WinDLL("user32", use_last_error=True)


def test_a_windows_standard_bar_through_win32gui(dialog):
    hwnd = win32gui.CreateWindow("ScrollDialog", "Doc", c.WS_OVERLAPPEDWINDOW | c.WS_VSCROLL, 0, 0, 300, 300, 0, 0, 0, None)
    assert win32gui.GetScrollInfo(hwnd, SB_VERT) == (SIF_ALL, 0, 100, 0, 0, 0)  # "0 through 100" by default
    assert win32gui.SetScrollInfo(hwnd, SB_VERT, (SIF_RANGE | SIF_PAGE | SIF_POS, 0, 49, 10, 45)) == 40
    assert win32gui.GetScrollInfo(hwnd, SB_VERT, SIF_POS | SIF_PAGE)[3:5] == (10, 40)
    with pytest.raises(pywintypes.error) as raised:
        win32gui.GetScrollInfo(hwnd, SB_HORZ)  # the window has no horizontal bar
    assert raised.value.winerror == 1447


def test_the_scroll_functions_through_ctypes(dialog, user32):
    hwnd = win32gui.CreateWindow("ScrollDialog", "Doc", c.WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, 0, 0, 0, None)
    low, high = ctypes.c_int(7), ctypes.c_int(7)
    assert user32.GetScrollPos(hwnd, SB_HORZ) == 0 and ctypes.get_last_error() == 1447
    assert user32.GetScrollRange(hwnd, SB_HORZ, ctypes.byref(low), ctypes.byref(high)) == 0 and (low.value, high.value) == (0, 0)
    # Setting a range shows the bar; an empty one hides it again.
    assert user32.SetScrollRange(hwnd, SB_HORZ, 5, 25, 1) == 1
    assert win32gui.GetWindowLong(hwnd, c.GWL_STYLE) & c.WS_HSCROLL
    assert user32.GetScrollRange(hwnd, SB_HORZ, ctypes.byref(low), ctypes.byref(high)) == 1 and (low.value, high.value) == (5, 25)
    assert user32.SetScrollPos(hwnd, SB_HORZ, 30, 1) == 5 and user32.GetScrollPos(hwnd, SB_HORZ) == 25
    info = SCROLLINFO(cbSize=ctypes.sizeof(SCROLLINFO), fMask=SIF_ALL)
    assert user32.GetScrollInfo(hwnd, SB_HORZ, ctypes.byref(info)) == 1 and (info.nMin, info.nMax, info.nPos) == (5, 25, 25)
    info = SCROLLINFO(cbSize=ctypes.sizeof(SCROLLINFO), fMask=SIF_RANGE, nMin=0, nMax=0)
    assert user32.SetScrollInfo(hwnd, SB_HORZ, ctypes.byref(info), 1) == 0
    assert not win32gui.GetWindowLong(hwnd, c.GWL_STYLE) & c.WS_HSCROLL
    assert user32.GetScrollPos(hwnd, 5) == 0 and ctypes.get_last_error() == 87  # no such bar


def test_sb_ctl_reaches_the_scroll_bar_control(dialog, user32):
    hwnd = bar(dialog)
    assert win32gui.SetScrollInfo(hwnd, SB_CTL, (SIF_RANGE | SIF_POS, 0, 10, 0, 4)) == 4
    assert win32gui.SendMessage(hwnd, GETPOS) == 4 and user32.SetScrollPos(hwnd, SB_CTL, 9, 1) == 4
    assert scroll_info(hwnd, SIF_POS)[3] == 9
    assert user32.GetScrollPos(dialog[0], SB_CTL) == 0 and ctypes.get_last_error() == 1447  # not a scroll bar control


def test_show_scroll_bar(dialog, user32):
    hwnd = win32gui.CreateWindow("ScrollDialog", "Doc", c.WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, 0, 0, 0, None)
    assert user32.ShowScrollBar(hwnd, 3, 1) == 1  # SB_BOTH
    assert win32gui.GetWindowLong(hwnd, c.GWL_STYLE) & (c.WS_HSCROLL | c.WS_VSCROLL) == c.WS_HSCROLL | c.WS_VSCROLL
    assert user32.ShowScrollBar(hwnd, SB_VERT, 0) == 1 and win32gui.GetScrollInfo(hwnd, SB_HORZ)[2] == 100
    assert not win32gui.GetWindowLong(hwnd, c.GWL_STYLE) & c.WS_VSCROLL
    control = bar(dialog)
    assert user32.ShowScrollBar(control, SB_CTL, 0) == 1 and not win32gui.IsWindowVisible(control)
