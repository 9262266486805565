"""The ListBox control's multiple and extended selection, and the LB_ messages beyond the basic ones, through win32gui and ctypes."""

import array
import ctypes

import pytest

import simdesk
import win32api
import win32con as c
import win32gui

CHILD = c.WS_CHILD | c.WS_VISIBLE
NOTIFY, MULTIPLESEL, EXTENDEDSEL, NOSEL, OWNERDRAWFIXED, MULTICOLUMN = 0x1, 0x8, 0x800, 0x4000, 0x10, 0x200
ITEMS = ["zero", "one", "two", "three", "four", "five"]


class LB:
    """List box messages, numbered as in the SDK headers."""

    SELITEMRANGEEX, SETSEL, SETCURSEL, GETSEL, GETCURSEL, DIR = 0x183, 0x185, 0x186, 0x187, 0x188, 0x18D
    GETSELCOUNT, GETSELITEMS, SETTABSTOPS, GETHORIZONTALEXTENT, SETHORIZONTALEXTENT = 0x190, 0x191, 0x192, 0x193, 0x194
    GETITEMDATA, SETITEMDATA, SELITEMRANGE, SETANCHORINDEX, GETANCHORINDEX = 0x199, 0x19A, 0x19B, 0x19C, 0x19D
    SETCARETINDEX, GETCARETINDEX, SETITEMHEIGHT, GETITEMHEIGHT = 0x19E, 0x19F, 0x1A0, 0x1A1
    SETLOCALE, GETLOCALE, SETCOUNT, INITSTORAGE, ITEMFROMPOINT = 0x1A5, 0x1A6, 0x1A7, 0x1A8, 0x1A9
    SELCHANGE, SETFOCUS = 1, 4


@pytest.fixture
def dialog():
    commands = []
    wc = win32gui.WNDCLASS()
    wc.lpszClassName = "ListDialog"
    wc.lpfnWndProc = {c.WM_COMMAND: lambda h, m, w, l: commands.append(win32api.HIWORD(w))}
    win32gui.RegisterClass(wc)
    hwnd = win32gui.CreateWindow("ListDialog", "Dialog", c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE, 100, 100, 400, 300, 0, 0, 0, None)
    simdesk.pump()
    return hwnd, commands


def listbox(dialog, style):
    hwnd = win32gui.CreateWindow("ListBox", "", CHILD | style, 10, 10, 200, 200, dialog[0], 7, 0, None)
    for item in ITEMS:
        win32gui.SendMessage(hwnd, c.LB_ADDSTRING, 0, item)
    dialog[1].clear()
    return hwnd


def selected(hwnd):
    """LB_GETSELITEMS into an array of ints, as a pywin32 script reads it."""
    count = win32gui.SendMessage(hwnd, LB.GETSELCOUNT)
    items = array.array("i", [0] * max(count, 1))
    assert win32gui.SendMessage(hwnd, LB.GETSELITEMS, count, items) == count
    return list(items[:count])


def item_point(hwnd, index):
    left, top, _, _ = win32gui.GetWindowRect(hwnd)
    height = win32gui.SendMessage(hwnd, LB.GETITEMHEIGHT)
    return left + 20, top + index * height + height // 2


def click_with(click, point, *held):
    for vk in held:
        win32api.keybd_event(vk, 0, 0, 0)
    click(point)
    for vk in held:
        win32api.keybd_event(vk, 0, c.KEYEVENTF_KEYUP, 0)
    simdesk.pump()


def test_multiple_selection_by_message(dialog):
    hwnd = listbox(dialog, MULTIPLESEL)
    assert win32gui.SendMessage(hwnd, LB.SETSEL, 1, 1) == 0 and win32gui.SendMessage(hwnd, LB.SETSEL, 1, 4) == 0
    assert selected(hwnd) == [1, 4] and win32gui.SendMessage(hwnd, LB.GETSEL, 4) > 0
    assert win32gui.SendMessage(hwnd, LB.GETCARETINDEX) == 4 and win32gui.SendMessage(hwnd, LB.GETCURSEL) == 4
    win32gui.SendMessage(hwnd, LB.SETSEL, 0, -1)  # -1: every item
    assert selected(hwnd) == []
    win32gui.SendMessage(hwnd, LB.SELITEMRANGE, 1, win32api.MAKELONG(1, 3))
    assert selected(hwnd) == [1, 2, 3]
    win32gui.SendMessage(hwnd, LB.SELITEMRANGEEX, 3, 2)  # last before first: taken out
    assert selected(hwnd) == [1]
    win32gui.SendMessage(hwnd, LB.SELITEMRANGEEX, 4, 5)
    assert selected(hwnd) == [1, 4, 5]
    # The single-selection messages refuse a multiple-selection list.
    assert win32gui.SendMessage(hwnd, LB.SETCURSEL, 2) == c.LB_ERR and selected(hwnd) == [1, 4, 5]
    assert win32gui.SendMessage(hwnd, LB.SETSEL, 1, 9) == c.LB_ERR
    assert dialog[1] == []


def test_a_single_selection_list_refuses_the_multiple_selection_messages(dialog):
    hwnd = listbox(dialog, NOTIFY)
    for msg, wparam, lparam in [(LB.SETSEL, 1, 0), (LB.GETSELCOUNT, 0, 0), (LB.SELITEMRANGE, 1, 3), (LB.SELITEMRANGEEX, 0, 2)]:
        assert win32gui.SendMessage(hwnd, msg, wparam, lparam) == c.LB_ERR
    assert win32gui.SendMessage(hwnd, LB.GETSELITEMS, 4, array.array("i", [0] * 4)) == c.LB_ERR


def test_selected_items_through_ctypes(dialog):
    hwnd = listbox(dialog, EXTENDEDSEL)
    user32 = ctypes.windll.user32
    user32.SendMessageW(hwnd, LB.SELITEMRANGEEX, 2, 4)
    items = (ctypes.c_int * 8)()
    assert user32.SendMessageW(hwnd, LB.GETSELITEMS, 8, items) == 3 and list(items[:3]) == [2, 3, 4]
    assert user32.SendMessageW(hwnd, LB.GETSELITEMS, 2, items) == 2  # no more than asked for


def test_clicks_toggle_items_of_a_multiple_selection_list(dialog, click):
    hwnd = listbox(dialog, MULTIPLESEL | NOTIFY)
    for index in (1, 3, 1):
        click(item_point(hwnd, index))
    assert selected(hwnd) == [3] and dialog[1] == [LB.SETFOCUS] + [LB.SELCHANGE] * 3
    win32gui.SendMessage(hwnd, c.WM_KEYDOWN, c.VK_DOWN, 0)  # the arrows move the focus only
    assert selected(hwnd) == [3] and win32gui.SendMessage(hwnd, LB.GETCARETINDEX) == 2
    win32gui.SendMessage(hwnd, c.WM_KEYDOWN, c.VK_SPACE, 0)  # the space bar toggles it
    assert selected(hwnd) == [2, 3]


def test_extended_selection_by_click_shift_and_ctrl(dialog, click):
    hwnd = listbox(dialog, EXTENDEDSEL | NOTIFY)
    click(item_point(hwnd, 1))
    assert selected(hwnd) == [1] and win32gui.SendMessage(hwnd, LB.GETANCHORINDEX) == 1
    click_with(click, item_point(hwnd, 3), c.VK_SHIFT)
    assert selected(hwnd) == [1, 2, 3]
    click_with(click, item_point(hwnd, 5), c.VK_CONTROL)
    assert selected(hwnd) == [1, 2, 3, 5] and win32gui.SendMessage(hwnd, LB.GETANCHORINDEX) == 5
    click_with(click, item_point(hwnd, 2), c.VK_CONTROL)
    assert selected(hwnd) == [1, 3, 5]
    click(item_point(hwnd, 4))  # a plain click starts over
    assert selected(hwnd) == [4]
    click_with(click, item_point(hwnd, 0), c.VK_SHIFT, c.VK_CONTROL)  # Ctrl+Shift adds the range
    assert selected(hwnd) == [0, 1, 2, 3, 4] and dialog[1] == [LB.SETFOCUS] + [LB.SELCHANGE] * 6


def test_item_data_heights_anchor_caret_and_locale(dialog):
    hwnd = listbox(dialog, EXTENDEDSEL)
    assert win32gui.SendMessage(hwnd, LB.SETITEMDATA, 2, 0xBEEF) == 1 and win32gui.SendMessage(hwnd, LB.GETITEMDATA, 2) == 0xBEEF
    assert win32gui.SendMessage(hwnd, LB.GETITEMDATA, 9) == c.LB_ERR
    assert win32gui.SendMessage(hwnd, LB.SETITEMHEIGHT, 0, 30) == 0 and win32gui.SendMessage(hwnd, LB.GETITEMHEIGHT) == 30
    assert win32gui.SendMessage(hwnd, LB.SETITEMHEIGHT, 0, 300) == c.LB_ERR
    assert win32gui.SendMessage(hwnd, LB.SETANCHORINDEX, 3) == 0 and win32gui.SendMessage(hwnd, LB.GETANCHORINDEX) == 3
    assert win32gui.SendMessage(hwnd, LB.SETCARETINDEX, 4) == 0 and win32gui.SendMessage(hwnd, LB.GETCARETINDEX) == 4
    assert win32gui.SendMessage(hwnd, LB.GETLOCALE) == 0x409 and win32gui.SendMessage(hwnd, LB.SETLOCALE, 0x407) == 0x409
    assert win32gui.SendMessage(hwnd, LB.GETLOCALE) == 0x407
    assert win32gui.SendMessage(hwnd, LB.ITEMFROMPOINT, 0, win32api.MAKELONG(5, 65)) == 2  # inside: high word 0
    assert win32gui.SendMessage(hwnd, LB.ITEMFROMPOINT, 0, win32api.MAKELONG(5, 199)) == win32api.MAKELONG(5, 1)
    assert win32gui.SendMessage(hwnd, LB.SETHORIZONTALEXTENT, 500) == 0 and win32gui.SendMessage(hwnd, LB.GETHORIZONTALEXTENT) == 500
    assert win32gui.SendMessage(hwnd, LB.SETCOUNT, 10) == c.LB_ERR  # only LBS_NODATA takes a count
    assert win32gui.SendMessage(hwnd, LB.INITSTORAGE, 100, 4000) >= 100


def test_no_selection(dialog, click):
    hwnd = listbox(dialog, NOSEL | NOTIFY)
    click(item_point(hwnd, 1))
    assert win32gui.SendMessage(hwnd, LB.GETCURSEL) == c.LB_ERR and win32gui.SendMessage(hwnd, LB.GETSEL, 1) == 0


def test_a_typed_letter_goes_to_the_next_item_that_starts_with_it(dialog):
    hwnd = listbox(dialog, NOTIFY)
    win32gui.SendMessage(hwnd, c.WM_CHAR, ord("T"), 0)
    assert win32gui.SendMessage(hwnd, LB.GETCURSEL) == 2
    win32gui.SendMessage(hwnd, c.WM_CHAR, ord("t"), 0)
    assert win32gui.SendMessage(hwnd, LB.GETCURSEL) == 3 and dialog[1] == [LB.SELCHANGE] * 2


def test_what_is_not_modelled_says_so(dialog):
    hwnd = listbox(dialog, 0)
    with pytest.raises(NotImplementedError, match="ListBox: LB_DIR is not modelled"):
        win32gui.SendMessage(hwnd, LB.DIR, 0, "*.*")
    with pytest.raises(NotImplementedError, match="ListBox: LB_DIR is not modelled"):
        ctypes.windll.user32.SendMessageW(hwnd, LB.DIR, 0, "*.*")
    for style in (OWNERDRAWFIXED, MULTICOLUMN):
        with pytest.raises(NotImplementedError, match="is not modelled"):
            win32gui.CreateWindow("ListBox", "", CHILD | style, 0, 0, 100, 100, dialog[0], 9, 0, None)


def test_strings_and_rectangles_through_ctypes(dialog):
    user32 = ctypes.windll.user32
    hwnd = win32gui.CreateWindow("ListBox", "", CHILD, 10, 10, 200, 200, dialog[0], 7, 0, None)
    assert user32.SendMessageW(hwnd, c.LB_ADDSTRING, 0, "café 😀") == 0
    assert user32.SendMessageW(hwnd, c.LB_INSERTSTRING, 0, "first") == 0
    buffer = ctypes.create_unicode_buffer(16)
    assert user32.SendMessageW(hwnd, c.LB_GETTEXT, 1, buffer) == 7 and buffer.value == "café 😀"  # UTF-16 units
    assert user32.SendMessageW(hwnd, c.LB_FINDSTRINGEXACT, -1, "CAFÉ 😀") == 1
    rect = ctypes.wintypes.RECT()
    assert user32.SendMessageW(hwnd, c.LB_GETITEMRECT, 1, ctypes.byref(rect)) == 1
    assert (rect.left, rect.top, rect.right, rect.bottom) == (0, 18, 200, 36)
