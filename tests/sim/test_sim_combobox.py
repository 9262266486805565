"""The ComboBox control: its parts per style, its CB_ messages through win32gui and ctypes, CBN_ notifications, and the list dropped and closed by mouse and keys."""

import ctypes
from ctypes import wintypes

import pytest

import simdesk
import win32api
import win32con as c
import win32gui
from simdesk import elements

CHILD = c.WS_CHILD | c.WS_VISIBLE
SIMPLE, DROPDOWN, DROPDOWNLIST, SORT, UPPERCASE, OWNERDRAWFIXED = 0x1, 0x2, 0x3, 0x100, 0x2000, 0x10


class CB:
    """Combo box messages and notifications, numbered as in the SDK headers."""

    GETEDITSEL, LIMITTEXT, SETEDITSEL, ADDSTRING, DELETESTRING, DIR, GETCOUNT = 0x140, 0x141, 0x142, 0x143, 0x144, 0x145, 0x146
    GETCURSEL, GETLBTEXT, GETLBTEXTLEN, INSERTSTRING, RESETCONTENT = 0x147, 0x148, 0x149, 0x14A, 0x14B
    FINDSTRING, SELECTSTRING, SETCURSEL, SHOWDROPDOWN, GETITEMDATA, SETITEMDATA = 0x14C, 0x14D, 0x14E, 0x14F, 0x150, 0x151
    GETDROPPEDCONTROLRECT, SETITEMHEIGHT, GETITEMHEIGHT, SETEXTENDEDUI, GETEXTENDEDUI = 0x152, 0x153, 0x154, 0x155, 0x156
    GETDROPPEDSTATE, FINDSTRINGEXACT, GETCOMBOBOXINFO, SETMINVISIBLE, GETMINVISIBLE = 0x157, 0x158, 0x164, 0x1701, 0x1702
    SELCHANGE, DBLCLK, SETFOCUS, KILLFOCUS, EDITCHANGE, EDITUPDATE = 1, 2, 3, 4, 5, 6
    DROPDOWN, CLOSEUP, SELENDOK, SELENDCANCEL = 7, 8, 9, 10


class COMBOBOXINFO(ctypes.Structure):
    _fields_ = [
        ("cbSize", wintypes.DWORD),
        ("rcItem", wintypes.RECT),
        ("rcButton", wintypes.RECT),
        ("stateButton", wintypes.DWORD),
        ("hwndCombo", wintypes.HWND),
        ("hwndItem", wintypes.HWND),
        ("hwndList", wintypes.HWND),
    ]


@pytest.fixture
def dialog():
    """A top-level window that records its controls' WM_COMMANDs: (hwnd, [code, ...]) for id 7."""
    codes = []
    wc = win32gui.WNDCLASS()
    wc.lpszClassName = "ComboDialog"

    def command(hwnd, msg, wparam, lparam):
        if win32api.LOWORD(wparam) == 7:
            codes.append(win32api.HIWORD(wparam))

    wc.lpfnWndProc = {c.WM_COMMAND: command}
    win32gui.RegisterClass(wc)
    hwnd = win32gui.CreateWindow("ComboDialog", "Dialog", c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE, 100, 100, 500, 400, 0, 0, 0, None)
    simdesk.pump()
    return hwnd, codes


def combo(dialog, style, items=("beta", "alpha", "gamma"), rect=(10, 10, 150, 200)):
    x, y, width, height = rect
    hwnd = win32gui.CreateWindow("ComboBox", "", CHILD | c.WS_TABSTOP | style, x, y, width, height, dialog[0], 7, 0, None)
    for item in items:
        win32gui.SendMessage(hwnd, CB.ADDSTRING, 0, item)
    simdesk.pump()
    dialog[1].clear()
    return hwnd


def info(hwnd):
    got = COMBOBOXINFO(cbSize=ctypes.sizeof(COMBOBOXINFO))
    assert ctypes.windll.user32.SendMessageW(hwnd, CB.GETCOMBOBOXINFO, 0, ctypes.byref(got)) == 1
    return got


def key(vk, alt=False):
    """A real key press and release, the Alt key held around it if asked."""
    if alt:
        win32api.keybd_event(c.VK_MENU, 0, 0, 0)
    win32api.keybd_event(vk, 0, 0, 0)
    win32api.keybd_event(vk, 0, c.KEYEVENTF_KEYUP, 0)
    if alt:
        win32api.keybd_event(c.VK_MENU, 0, c.KEYEVENTF_KEYUP, 0)
    simdesk.pump()


@pytest.mark.parametrize(
    "style, edit, list_is_child, height",
    [(SIMPLE, True, True, 200), (DROPDOWN, True, False, 24), (DROPDOWNLIST, False, False, 24)],
)
def test_the_parts_of_each_style(dialog, style, edit, list_is_child, height):
    hwnd = combo(dialog, style)
    got = info(hwnd)
    assert ctypes.sizeof(COMBOBOXINFO) == 64 and got.hwndCombo == hwnd
    if edit:
        assert got.hwndItem == win32gui.GetDlgItem(hwnd, 1001) and win32gui.GetClassName(got.hwndItem) == "Edit"
    else:
        assert got.hwndItem == hwnd and win32gui.GetWindow(hwnd, c.GW_CHILD) in (0, None)
    assert win32gui.GetClassName(got.hwndList) == "ComboLBox"
    assert (win32gui.GetParent(got.hwndList) == hwnd) == list_is_child
    assert (ctypes.windll.user32.FindWindowW("ComboLBox", None) == got.hwndList) == (not list_is_child)
    left, top, right, bottom = win32gui.GetWindowRect(hwnd)
    assert (right - left, bottom - top) == (150, height)
    assert win32gui.SendMessage(hwnd, CB.GETDROPPEDSTATE) == 0 and win32gui.IsWindowVisible(got.hwndList) == list_is_child


class Pywin32:
    @staticmethod
    def send(hwnd, msg, wparam=0, lparam=0):
        return win32gui.SendMessage(hwnd, msg, wparam, lparam)

    @staticmethod
    def item(hwnd, index):
        length = win32gui.SendMessage(hwnd, CB.GETLBTEXTLEN, index)
        buffer = win32gui.PyMakeBuffer(2 * (length + 1))
        assert win32gui.SendMessage(hwnd, CB.GETLBTEXT, index, buffer) == length
        return bytes(buffer[: 2 * length]).decode("utf-16-le")


class Ctypes:
    @staticmethod
    def send(hwnd, msg, wparam=0, lparam=0):
        return ctypes.windll.user32.SendMessageW(hwnd, msg, wparam, lparam)

    @staticmethod
    def item(hwnd, index):
        buffer = ctypes.create_unicode_buffer(64)
        Ctypes.send(hwnd, CB.GETLBTEXT, index, buffer)
        return buffer.value


@pytest.mark.parametrize("face", [Pywin32, Ctypes], ids=["win32gui", "ctypes"])
@pytest.mark.parametrize("style", [SIMPLE, DROPDOWN, DROPDOWNLIST])
def test_the_list_messages_through_both_faces(dialog, face, style):
    hwnd = combo(dialog, style | SORT, items=())
    for item in ("beta", "Alpha", "gamma 😀"):
        face.send(hwnd, CB.ADDSTRING, 0, item)
    assert [face.item(hwnd, k) for k in range(face.send(hwnd, CB.GETCOUNT))] == ["Alpha", "beta", "gamma 😀"]
    assert face.send(hwnd, CB.INSERTSTRING, 1, "inserted") == 1 and face.item(hwnd, 1) == "inserted"
    assert face.send(hwnd, CB.FINDSTRING, -1, "GAM") == 3 and face.send(hwnd, CB.FINDSTRINGEXACT, -1, "gam") == -1
    assert face.send(hwnd, CB.GETCURSEL) == -1 and win32gui.GetWindowText(hwnd) == ""
    assert face.send(hwnd, CB.SELECTSTRING, -1, "be") == 2 and face.send(hwnd, CB.GETCURSEL) == 2
    assert win32gui.GetWindowText(hwnd) == "beta"  # the field shows it, in the edit or the field
    assert face.send(hwnd, CB.SETCURSEL, 0) == 0 and win32gui.GetWindowText(hwnd) == "Alpha"
    assert face.send(hwnd, CB.SETITEMDATA, 1, 1234) == 1 and face.send(hwnd, CB.GETITEMDATA, 1) == 1234
    assert face.send(hwnd, CB.DELETESTRING, 0) == 3 and face.send(hwnd, CB.GETCURSEL) == -1
    assert face.send(hwnd, CB.GETLBTEXTLEN, 9) == -1 and face.send(hwnd, CB.SETCURSEL, 9) == -1
    face.send(hwnd, CB.RESETCONTENT)
    assert face.send(hwnd, CB.GETCOUNT) == 0 and win32gui.GetWindowText(hwnd) == ""
    assert dialog[1] == []  # what the program does is not told to it


def test_the_field_text_by_wm_settext(dialog):
    drop_down = combo(dialog, DROPDOWN)
    assert win32gui.SendMessage(drop_down, c.WM_SETTEXT, 0, "free text") == 1
    assert win32gui.GetWindowText(drop_down) == "free text" == win32gui.GetWindowText(win32gui.GetDlgItem(drop_down, 1001))
    drop_list = combo(dialog, DROPDOWNLIST, rect=(200, 10, 150, 200))
    assert win32gui.SendMessage(drop_list, c.WM_SETTEXT, 0, "GAMMA") == 1 and win32gui.SendMessage(drop_list, CB.GETCURSEL) == 2
    assert win32gui.SendMessage(drop_list, c.WM_SETTEXT, 0, "none") == -1 and win32gui.GetWindowText(drop_list) == "gamma"


def test_a_click_drops_the_list_and_a_click_on_an_item_chooses_it(dialog, click):
    hwnd = combo(dialog, DROPDOWNLIST)
    left, top, right, bottom = win32gui.GetWindowRect(hwnd)
    click(((left + right) // 2, (top + bottom) // 2))
    listbox = info(hwnd).hwndList
    assert win32gui.SendMessage(hwnd, CB.GETDROPPEDSTATE) == 1 and win32gui.IsWindowVisible(listbox)
    assert dialog[1] == [CB.SETFOCUS, CB.DROPDOWN]
    list_left, list_top, _, _ = win32gui.GetWindowRect(listbox)
    assert (list_left, list_top) == (left, bottom)  # just below the field
    dialog[1].clear()
    item_rect = win32gui.SendMessage(listbox, c.LB_GETITEMHEIGHT)
    click((list_left + 20, list_top + 1 + item_rect * 2 + item_rect // 2))  # the third item
    assert win32gui.SendMessage(hwnd, CB.GETCURSEL) == 2 and win32gui.GetWindowText(hwnd) == "gamma"
    assert dialog[1] == [CB.SELCHANGE, CB.SELENDOK, CB.CLOSEUP]
    assert not win32gui.IsWindowVisible(listbox) and win32gui.GetForegroundWindow() == dialog[0]
    assert win32gui.GetFocus() == hwnd


@pytest.mark.parametrize(
    "keys, dropped, selected, codes",
    [
        ([(c.VK_F4, False)], 1, -1, [CB.DROPDOWN]),
        ([(c.VK_DOWN, True)], 1, -1, [CB.DROPDOWN]),
        ([(c.VK_F4, False), (c.VK_F4, False)], 0, -1, [CB.DROPDOWN, CB.SELENDOK, CB.CLOSEUP]),
        ([(c.VK_DOWN, True), (c.VK_UP, True)], 0, -1, [CB.DROPDOWN, CB.SELENDOK, CB.CLOSEUP]),
        ([(c.VK_F4, False), (c.VK_DOWN, False), (c.VK_DOWN, False), (c.VK_RETURN, False)], 0, 1,
         [CB.DROPDOWN, CB.SELCHANGE, CB.SELCHANGE, CB.SELENDOK, CB.CLOSEUP]),
        ([(c.VK_F4, False), (c.VK_DOWN, False), (c.VK_ESCAPE, False)], 0, 0,
         [CB.DROPDOWN, CB.SELCHANGE, CB.SELENDCANCEL, CB.CLOSEUP]),
        ([(c.VK_DOWN, False), (c.VK_DOWN, False), (c.VK_UP, False)], 0, 0, [CB.SELCHANGE] * 3),  # closed: the arrows select
    ],
)
@pytest.mark.parametrize("style", [DROPDOWN, DROPDOWNLIST])
def test_the_keys_drop_close_and_select(dialog, style, keys, dropped, selected, codes):
    hwnd = combo(dialog, style)
    win32gui.SetFocus(hwnd)
    simdesk.pump()
    dialog[1].clear()
    for vk, alt in keys:
        key(vk, alt)
    assert win32gui.SendMessage(hwnd, CB.GETDROPPEDSTATE) == dropped and win32gui.SendMessage(hwnd, CB.GETCURSEL) == selected
    assert dialog[1] == codes
    assert win32gui.GetWindowText(hwnd) == ("" if selected < 0 else ["beta", "alpha", "gamma"][selected])


def test_the_extended_interface_drops_with_down_and_not_with_f4(dialog):
    hwnd = combo(dialog, DROPDOWNLIST)
    assert win32gui.SendMessage(hwnd, CB.SETEXTENDEDUI, 1) == 0 and win32gui.SendMessage(hwnd, CB.GETEXTENDEDUI) == 1
    win32gui.SetFocus(hwnd)
    key(c.VK_F4)
    assert win32gui.SendMessage(hwnd, CB.GETDROPPEDSTATE) == 0
    key(c.VK_DOWN)
    assert win32gui.SendMessage(hwnd, CB.GETDROPPEDSTATE) == 1 and win32gui.SendMessage(hwnd, CB.GETCURSEL) == -1


def test_the_edit_part_tells_the_combo_box_which_tells_its_parent(dialog):
    hwnd = combo(dialog, DROPDOWN | UPPERCASE)
    edit = win32gui.GetDlgItem(hwnd, 1001)
    win32gui.SetFocus(hwnd)  # the focus goes on to the edit
    assert win32gui.GetFocus() == edit and dialog[1] == [CB.SETFOCUS]
    dialog[1].clear()
    win32gui.SendMessage(edit, c.WM_CHAR, ord("x"), 0)
    assert dialog[1] == [CB.EDITUPDATE, CB.EDITCHANGE] and win32gui.GetWindowText(hwnd) == "X"
    assert win32gui.SendMessage(hwnd, CB.LIMITTEXT, 1) == 1
    win32gui.SendMessage(edit, c.WM_CHAR, ord("y"), 0)
    assert win32gui.GetWindowText(hwnd) == "X"
    win32gui.SendMessage(hwnd, CB.SETEDITSEL, 0, win32api.MAKELONG(0, 1))
    start, end = ctypes.c_uint32(), ctypes.c_uint32()
    ctypes.windll.user32.SendMessageW(hwnd, CB.GETEDITSEL, ctypes.byref(start), ctypes.byref(end))
    assert (start.value, end.value) == (0, 1)
    dialog[1].clear()
    win32gui.SendMessage(hwnd, CB.SHOWDROPDOWN, 1)
    other = win32gui.CreateWindow("Button", "Other", CHILD, 10, 300, 80, 24, dialog[0], 8, 0, None)
    win32gui.SetFocus(other)  # the focus leaves: the list closes, the choice given up
    assert dialog[1] == [CB.DROPDOWN, CB.SELENDCANCEL, CB.CLOSEUP, CB.KILLFOCUS]


def test_a_simple_combo_box_selects_by_click_and_double_click(dialog, click):
    hwnd = combo(dialog, SIMPLE)
    listbox = info(hwnd).hwndList
    left, top, _, _ = win32gui.GetWindowRect(listbox)
    height = win32gui.SendMessage(listbox, c.LB_GETITEMHEIGHT)
    click((left + 20, top + 1 + height + height // 2), times=2)
    assert win32gui.GetWindowText(hwnd) == "alpha" and CB.SELCHANGE in dialog[1] and CB.DBLCLK in dialog[1]
    assert CB.DROPDOWN not in dialog[1]


def test_heights_widths_and_the_dropped_rectangle(dialog):
    hwnd = combo(dialog, DROPDOWNLIST)
    assert win32gui.SendMessage(hwnd, CB.GETITEMHEIGHT, -1) == 24 and win32gui.SendMessage(hwnd, CB.GETITEMHEIGHT, 0) == 18
    assert win32gui.SendMessage(hwnd, CB.SETMINVISIBLE, 2) == 1 and win32gui.SendMessage(hwnd, CB.GETMINVISIBLE) == 2
    rect = wintypes.RECT()
    ctypes.windll.user32.SendMessageW(hwnd, CB.GETDROPPEDCONTROLRECT, 0, ctypes.byref(rect))
    left, top, right, bottom = win32gui.GetWindowRect(hwnd)
    assert (rect.left, rect.top, rect.right, rect.bottom) == (left, top, right, bottom + 2 * 18 + 2)


def test_what_is_not_modelled_says_so(dialog):
    hwnd = combo(dialog, DROPDOWN)
    with pytest.raises(NotImplementedError, match="ComboBox: CB_DIR is not modelled"):
        win32gui.SendMessage(hwnd, CB.DIR, 0, "*.*")
    with pytest.raises(NotImplementedError, match="owner-drawn combo box"):
        win32gui.CreateWindow("ComboBox", "", CHILD | OWNERDRAWFIXED | DROPDOWNLIST, 0, 0, 100, 100, dialog[0], 9, 0, None)


def test_the_elements_of_a_combo_box(dialog):
    hwnd = combo(dialog, DROPDOWN)
    element = elements.element(hwnd)
    assert element.ControlType == "ComboBoxControl"
    kinds = [child.ControlType for child in element.GetChildren()]
    assert kinds == ["EditControl", "ListControl"]
    assert [item.Name for item in element.GetChildren()[1].GetChildren()] == ["beta", "alpha", "gamma"]


def test_a_drop_down_list_paints_its_selection(dialog):
    hwnd = combo(dialog, DROPDOWNLIST)
    blank = simdesk.surface(hwnd).convert("L")
    win32gui.SendMessage(hwnd, CB.SETCURSEL, 0)
    simdesk.pump()
    shot = simdesk.surface(hwnd).convert("L")
    inked = [x for x in range(120) if any(shot.getpixel((x, y)) < 128 for y in range(24))]
    assert inked and inked[0] < 20 and blank.tobytes() != shot.tobytes()


def test_typing_in_the_edit_finds_the_item_while_dropped_and_drops_the_selection_otherwise(dialog):
    hwnd = combo(dialog, DROPDOWN)
    edit = win32gui.GetDlgItem(hwnd, 1001)
    win32gui.SendMessage(hwnd, CB.SETCURSEL, 0)
    win32gui.SendMessage(edit, c.WM_CHAR, ord("!"), 0)  # the text no longer is the item's
    assert win32gui.SendMessage(hwnd, CB.GETCURSEL) == -1
    win32gui.SendMessage(hwnd, CB.SHOWDROPDOWN, 1)
    win32gui.SendMessage(hwnd, c.WM_SETTEXT, 0, "")
    win32gui.SendMessage(edit, c.WM_CHAR, ord("g"), 0)
    assert win32gui.SendMessage(hwnd, CB.GETCURSEL) == 2 and CB.SELCHANGE not in dialog[1]


def test_get_combo_box_info_through_user32(dialog):
    hwnd = combo(dialog, DROPDOWN)
    got = COMBOBOXINFO(cbSize=ctypes.sizeof(COMBOBOXINFO))
    assert ctypes.windll.user32.GetComboBoxInfo(hwnd, ctypes.byref(got)) == 1
    assert (got.hwndCombo, got.hwndItem, got.hwndList) == (hwnd, win32gui.GetDlgItem(hwnd, 1001), info(hwnd).hwndList)
    wrong = COMBOBOXINFO(cbSize=8)
    assert ctypes.windll.user32.GetComboBoxInfo(hwnd, ctypes.byref(wrong)) == 0
