"""The standard controls: Edit, Button, Static and ListBox, their messages, input, notifications, painting and elements."""

import pytest

import brelvo
import simdesk
import win32api
import win32clipboard
import win32con as c
import win32gui

CHILD = c.WS_CHILD | c.WS_VISIBLE


@pytest.fixture
def dialog():
    """A top-level window (client area at (108, 131)) that records the WM_COMMANDs
    its controls send: commands == [(id, code), ...]."""
    commands = []
    wc = win32gui.WNDCLASS()
    wc.lpszClassName = "Dialog"
    wc.hbrBackground = c.COLOR_BTNFACE + 1
    wc.lpfnWndProc = {c.WM_COMMAND: lambda h, m, w, l: commands.append((win32api.LOWORD(w), win32api.HIWORD(w)))}
    win32gui.RegisterClass(wc)
    hwnd = win32gui.CreateWindow("Dialog", "Dialog", c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE, 100, 100, 400, 300, 0, 0, 0, None)
    return hwnd, commands


def control(dialog, cls, style=0, rect=(10, 10, 200, 24), control_id=100, text=""):
    x, y, width, height = rect
    return win32gui.CreateWindow(cls, text, CHILD | style, x, y, width, height, dialog[0], control_id, 0, None)


def chars(hwnd, text):
    """WM_CHAR per UTF-16 code unit, as typing sends them."""
    data = text.encode("utf-16-le", "surrogatepass")
    for i in range(0, len(data), 2):
        win32gui.SendMessage(hwnd, c.WM_CHAR, int.from_bytes(data[i:i + 2], "little"), 0)


def keys(hwnd, *vks, shift=False):
    """Key-downs sent to the control, Shift held system-wide if asked."""
    if shift:
        win32api.keybd_event(c.VK_SHIFT, 0, 0, 0)
    for vk in vks:
        win32gui.SendMessage(hwnd, c.WM_KEYDOWN, vk, 0)
    if shift:
        win32api.keybd_event(c.VK_SHIFT, 0, c.KEYEVENTF_KEYUP, 0)


def selection(edit):
    packed = win32gui.SendMessage(edit, c.EM_GETSEL)
    return win32api.LOWORD(packed), win32api.HIWORD(packed)


def centre(hwnd):
    left, top, right, bottom = win32gui.GetWindowRect(hwnd)
    return (left + right) // 2, (top + bottom) // 2


def clipboard(text=None):
    """Puts text on the clipboard, or reads it."""
    win32clipboard.OpenClipboard()
    try:
        if text is None:
            return win32clipboard.GetClipboardData(c.CF_UNICODETEXT)
        win32clipboard.EmptyClipboard()
        win32clipboard.SetClipboardText(text, c.CF_UNICODETEXT)
    finally:
        win32clipboard.CloseClipboard()


# --- Edit ----------------------------------------------------------------------


@pytest.mark.parametrize(
    "style, typed, text",
    [
        (0, "Grüße 😀", "Grüße 😀"),
        (0, "ab\bc", "ac"),
        (0, "one\rtwo\t", "onetwo"),  # a single-line edit takes no line break nor tab
        (c.ES_MULTILINE, "one\rtwo\t", "one\r\ntwo\t"),
        (c.ES_MULTILINE, "x\r\b", "x"),  # Backspace takes the line break whole
        (c.ES_NUMBER, "4a2", "42"),
        (c.ES_UPPERCASE, "abc", "ABC"),
        (c.ES_READONLY, "abc", ""),
    ],
)
def test_typed_characters(dialog, style, typed, text):
    edit = control(dialog, "Edit", style)
    chars(edit, typed)
    assert win32gui.GetWindowText(edit) == text


def test_caret_keys_and_selection(dialog):
    edit = control(dialog, "Edit")
    chars(edit, "a😀bc")
    assert selection(edit) == (5, 5)  # UTF-16 units
    keys(edit, c.VK_LEFT, c.VK_LEFT)
    assert selection(edit) == (3, 3)  # the pair is stepped over whole
    keys(edit, c.VK_HOME, shift=True)
    assert selection(edit) == (0, 3)
    keys(edit, c.VK_DELETE)
    assert win32gui.GetWindowText(edit) == "bc"
    keys(edit, c.VK_END, c.VK_LEFT)
    chars(edit, "X")
    assert win32gui.GetWindowText(edit) == "bXc"


def test_multiline_lines_home_end_up_down(dialog):
    edit = control(dialog, "Edit", c.ES_MULTILINE, rect=(10, 10, 200, 100))
    chars(edit, "first\rab")
    keys(edit, c.VK_UP)
    assert selection(edit) == (2, 2)
    keys(edit, c.VK_END)
    assert selection(edit) == (5, 5)
    keys(edit, c.VK_DOWN, c.VK_HOME)
    assert selection(edit) == (7, 7)
    assert win32gui.SendMessage(edit, c.EM_GETLINECOUNT) == 2


@pytest.mark.parametrize(
    "start, end, expected",
    [(1, 3, (1, 3)), (3, 1, (1, 3)), (0, -1, (0, 5)), (2, 99, (2, 5)), (-1, 0, (5, 5))],
)
def test_em_setsel_and_em_replacesel(dialog, start, end, expected):
    edit = control(dialog, "Edit", text="hello")
    win32gui.SendMessage(edit, c.EM_SETSEL, 5, 5)
    win32gui.SendMessage(edit, c.EM_SETSEL, start, end)
    assert selection(edit) == expected
    out_start, out_end = bytearray(4), bytearray(4)
    win32gui.SendMessage(edit, c.EM_GETSEL, out_start, out_end)
    assert (int.from_bytes(out_start, "little"), int.from_bytes(out_end, "little")) == expected
    win32gui.SendMessage(edit, c.EM_REPLACESEL, 1, "<>")
    text = "hello"
    assert win32gui.GetWindowText(edit) == text[:expected[0]] + "<>" + text[expected[1]:]


def test_text_by_message_and_en_change(dialog):
    hwnd, commands = dialog
    single = control(dialog, "Edit", control_id=1)
    multi = control(dialog, "Edit", c.ES_MULTILINE, control_id=2)
    for edit in (single, multi):
        assert win32gui.SendMessage(edit, c.WM_SETTEXT, 0, "Zeile 😀") == 1
        assert win32gui.SendMessage(edit, c.WM_GETTEXTLENGTH) == 8 and selection(edit) == (0, 0)
        buffer = bytearray(2 * 9)
        assert win32gui.SendMessage(edit, c.WM_GETTEXT, 9, buffer) == 8
        assert bytes(buffer).decode("utf-16-le") == "Zeile 😀\0"
    # "The EN_CHANGE notification is not sent when the ES_MULTILINE style is
    # used and the text is sent through WM_SETTEXT."
    assert (1, c.EN_CHANGE) in commands and (2, c.EN_CHANGE) not in commands
    commands.clear()
    chars(multi, "!")
    assert commands == [(2, 0x400), (2, c.EN_CHANGE)]  # EN_UPDATE: formatted, not yet shown


def test_clipboard_messages(dialog):
    edit = control(dialog, "Edit", text="copy me")
    clipboard("old")
    win32gui.SendMessage(edit, c.EM_SETSEL, 0, 4)
    win32gui.SendMessage(edit, c.WM_COPY)
    assert clipboard() == "copy" == simdesk.clipboard_text() and simdesk.clipboard_owner() == edit
    win32gui.SendMessage(edit, c.WM_CUT)
    assert win32gui.GetWindowText(edit) == " me"
    win32gui.SendMessage(edit, c.EM_SETSEL, -1, 0)
    win32gui.SendMessage(edit, c.EM_SETSEL, 3, 3)
    win32gui.SendMessage(edit, c.WM_PASTE)
    assert win32gui.GetWindowText(edit) == " mecopy"
    win32gui.SendMessage(edit, c.EM_SETSEL, 0, 3)
    win32gui.SendMessage(edit, c.WM_CLEAR)
    assert win32gui.GetWindowText(edit) == "copy"
    simdesk.hold_clipboard()  # another application holds it: nothing happens
    win32gui.SendMessage(edit, c.WM_PASTE)
    simdesk.release_clipboard()
    assert win32gui.GetWindowText(edit) == "copy"


def test_ctrl_keys_typed_for_real_reach_the_focused_edit(dialog):
    edit = control(dialog, "Edit", text="abc")
    win32gui.SetFocus(edit)
    clipboard("XY")
    for vk, flags in ((c.VK_CONTROL, 0), (ord("A"), 0), (ord("A"), c.KEYEVENTF_KEYUP), (ord("V"), 0),
                      (ord("V"), c.KEYEVENTF_KEYUP), (c.VK_CONTROL, c.KEYEVENTF_KEYUP)):
        win32api.keybd_event(vk, 0, flags, 0)
    simdesk.pump()  # Ctrl+A selects all, Ctrl+V pastes over it
    assert win32gui.GetWindowText(edit) == "XY"


@pytest.mark.parametrize("style", [c.ES_PASSWORD, c.ES_READONLY])
def test_password_and_read_only_edits(dialog, style):
    edit = control(dialog, "Edit", style, text="secret")
    clipboard("old")
    win32gui.SendMessage(edit, c.EM_SETSEL, 0, -1)
    win32gui.SendMessage(edit, c.WM_CUT)
    win32gui.SendMessage(edit, c.WM_COPY)
    # A password is not copied; a read-only text is, and stays.
    assert clipboard() == ("old" if style == c.ES_PASSWORD else "secret")
    assert win32gui.GetWindowText(edit) == "secret"


def test_a_password_edit_paints_dots(dialog):
    plain = control(dialog, "Edit", text="secret", control_id=1)
    hidden = control(dialog, "Edit", c.ES_PASSWORD, rect=(10, 40, 200, 24), text="secret", control_id=2)
    assert win32gui.SendMessage(hidden, c.EM_GETPASSWORDCHAR) == 0x25CF
    assert simdesk.surface(plain).tobytes() != simdesk.surface(hidden).tobytes()
    win32gui.SendMessage(hidden, c.EM_SETPASSWORDCHAR, 0)
    assert simdesk.surface(plain).tobytes() == simdesk.surface(hidden).tobytes()


def test_the_limit_stops_typing(dialog):
    edit = control(dialog, "Edit")
    assert win32gui.SendMessage(edit, c.EM_GETLIMITTEXT) == 32767
    win32gui.SendMessage(edit, c.EM_LIMITTEXT, 3)
    chars(edit, "abcdef")
    assert win32gui.GetWindowText(edit) == "abc"


def test_a_click_focuses_an_edit_and_places_the_caret(dialog, click):
    edit = control(dialog, "Edit", text="abcdef")
    left, top, _, _ = win32gui.GetWindowRect(edit)
    click((left + 1, top + 5))
    assert win32gui.GetFocus() == edit and selection(edit) == (0, 0)
    click((left + 150, top + 5))
    assert selection(edit) == (6, 6)


# --- Button --------------------------------------------------------------------


def test_a_push_button_click_tells_the_parent(dialog, click):
    hwnd, commands = dialog
    ok = control(dialog, "Button", c.BS_DEFPUSHBUTTON, control_id=c.IDOK, text="OK")
    click(centre(ok))
    assert commands == [(c.IDOK, c.BN_CLICKED)] and win32gui.GetFocus() == ok
    win32gui.SendMessage(ok, c.BM_CLICK)
    assert commands[-1] == (c.IDOK, c.BN_CLICKED) and len(commands) == 2
    assert [m for m, _, _ in simdesk.messages(ok)][-3:] == [c.BM_CLICK, c.WM_LBUTTONDOWN, c.WM_LBUTTONUP]
    win32api.keybd_event(c.VK_SPACE, 0, 0, 0)  # the space bar clicks the focused button
    win32api.keybd_event(c.VK_SPACE, 0, c.KEYEVENTF_KEYUP, 0)
    simdesk.pump()
    assert len(commands) == 3


def test_a_press_released_elsewhere_is_no_click(dialog):
    hwnd, commands = dialog
    ok = control(dialog, "Button", text="OK")
    win32api.SetCursorPos(centre(ok))
    win32api.mouse_event(c.MOUSEEVENTF_LEFTDOWN, 0, 0)
    win32api.SetCursorPos((300, 300))
    win32api.mouse_event(c.MOUSEEVENTF_LEFTUP, 0, 0)
    simdesk.pump()
    win32gui.SendMessage(ok, c.WM_LBUTTONDOWN, 0, 0)
    win32gui.SendMessage(ok, c.WM_LBUTTONUP, 0, win32api.MAKELONG(500, 5))
    assert commands == []


@pytest.mark.parametrize(
    "style, clicks, checks",
    [
        (c.BS_AUTOCHECKBOX, 3, [1, 0, 1]),
        (c.BS_AUTO3STATE, 3, [1, 2, 0]),
        (c.BS_CHECKBOX, 2, [0, 0]),  # the program checks it
        (c.BS_PUSHBUTTON, 1, [0]),
    ],
)
def test_check_boxes(dialog, style, clicks, checks):
    box = control(dialog, "Button", style, text="Check")
    seen = []
    for _ in range(clicks):
        win32gui.SendMessage(box, c.BM_CLICK)
        seen.append(win32gui.SendMessage(box, c.BM_GETCHECK))
    assert seen == checks


def test_radio_buttons_check_one_of_their_group(dialog):
    radios = [control(dialog, "Button", c.BS_AUTORADIOBUTTON | (c.WS_GROUP if i in (0, 2) else 0),
                      rect=(10, 10 + 30 * i, 100, 24), control_id=i) for i in range(4)]
    win32gui.SendMessage(radios[0], c.BM_CLICK)
    win32gui.SendMessage(radios[2], c.BM_CLICK)
    win32gui.SendMessage(radios[1], c.BM_CLICK)
    assert [win32gui.SendMessage(r, c.BM_GETCHECK) for r in radios] == [0, 1, 1, 0]
    win32gui.SendMessage(radios[3], c.BM_SETCHECK, c.BST_CHECKED)  # the program: no group rule
    assert [win32gui.SendMessage(r, c.BM_GETCHECK) for r in radios] == [0, 1, 1, 1]


# --- Static --------------------------------------------------------------------


def test_a_static_is_transparent_to_the_mouse_unless_it_notifies(dialog, click):
    hwnd, commands = dialog
    label = control(dialog, "Static", text="Label", control_id=1)
    button = control(dialog, "Static", c.SS_NOTIFY, rect=(10, 50, 100, 20), text="Link", control_id=2)
    assert win32gui.WindowFromPoint(centre(label)) == hwnd
    assert win32gui.WindowFromPoint(centre(button)) == button
    click(centre(label))
    click(centre(button))
    assert commands == [(2, c.STN_CLICKED)]


@pytest.mark.parametrize("style", [c.SS_LEFT, c.SS_CENTER, c.SS_RIGHT])
def test_a_static_paints_its_text_where_its_style_aligns_it(dialog, style):
    label = control(dialog, "Static", style, rect=(10, 10, 300, 20), text="&Name")
    shot = simdesk.surface(label).convert("L")
    inked = [x for x in range(300) if any(shot.getpixel((x, y)) < 128 for y in range(20))]
    middle = (inked[0] + inked[-1]) / 2
    assert {c.SS_LEFT: middle < 100, c.SS_CENTER: 100 < middle < 200, c.SS_RIGHT: middle > 200}[style]


# --- ListBox -------------------------------------------------------------------


@pytest.fixture
def listbox(dialog):
    box = control(dialog, "ListBox", c.LBS_NOTIFY | c.LBS_SORT, rect=(10, 10, 200, 60), control_id=7)
    for name in ("pear", "Apple", "fig", "banana", "cherry"):
        win32gui.SendMessage(box, c.LB_ADDSTRING, 0, name)
    return box


def item_texts(box):
    texts = []
    for i in range(win32gui.SendMessage(box, c.LB_GETCOUNT)):
        buffer = bytearray(2 * (win32gui.SendMessage(box, c.LB_GETTEXTLEN, i) + 1))
        win32gui.SendMessage(box, c.LB_GETTEXT, i, buffer)
        texts.append(bytes(buffer[:-2]).decode("utf-16-le"))
    return texts


def test_list_box_strings(listbox):
    assert item_texts(listbox) == ["Apple", "banana", "cherry", "fig", "pear"]  # sorted, without regard to case
    assert win32gui.SendMessage(listbox, c.LB_INSERTSTRING, 1, "kiwi") == 1
    assert win32gui.SendMessage(listbox, c.LB_INSERTSTRING, 9, "x") == c.LB_ERR
    assert win32gui.SendMessage(listbox, c.LB_DELETESTRING, 0) == 5
    assert item_texts(listbox) == ["kiwi", "banana", "cherry", "fig", "pear"]
    assert win32gui.SendMessage(listbox, c.LB_FINDSTRING, -1, "CH") == 2
    assert win32gui.SendMessage(listbox, c.LB_FINDSTRINGEXACT, -1, "fi") == c.LB_ERR
    assert win32gui.SendMessage(listbox, c.LB_FINDSTRING, 3, "k") == 0  # round to the start
    assert (win32gui.SendMessage(listbox, c.LB_GETTEXTLEN, 9), win32gui.SendMessage(listbox, c.LB_GETTEXT, 9, bytearray(4))) == (
        c.LB_ERR, c.LB_ERR)


def test_list_box_selection_by_message_tells_no_one(dialog, listbox):
    hwnd, commands = dialog
    commands.clear()
    assert win32gui.SendMessage(listbox, c.LB_GETCURSEL) == c.LB_ERR
    assert win32gui.SendMessage(listbox, c.LB_SETCURSEL, 4) == 4
    assert win32gui.SendMessage(listbox, c.LB_GETCURSEL) == 4 and win32gui.SendMessage(listbox, c.LB_GETTOPINDEX) > 0
    assert win32gui.SendMessage(listbox, c.LB_SETCURSEL, -1) == c.LB_ERR  # "even though no error occurred"
    assert win32gui.SendMessage(listbox, c.LB_GETCURSEL) == c.LB_ERR
    assert win32gui.SendMessage(listbox, c.LB_SELECTSTRING, -1, "fig") == 3 and commands == []


# The selection stays with its item as items are inserted, added and deleted
# around it: an item inserted at the selected index goes before the selected one.
@pytest.mark.parametrize(
    "message, index, text, selected",
    [
        (c.LB_INSERTSTRING, 0, "kiwi", 3),
        (c.LB_INSERTSTRING, 2, "kiwi", 3),
        (c.LB_INSERTSTRING, 3, "kiwi", 2),
        (c.LB_INSERTSTRING, -1, "kiwi", 2),
        (c.LB_ADDSTRING, 0, "apricot", 3),  # sorted in before it
        (c.LB_ADDSTRING, 0, "date", 2),
        (c.LB_DELETESTRING, 1, None, 1),
        (c.LB_DELETESTRING, 3, None, 2),
    ],
)
def test_the_selection_moves_with_its_item(listbox, message, index, text, selected):
    assert win32gui.SendMessage(listbox, c.LB_SETCURSEL, 2) == 2  # cherry
    win32gui.SendMessage(listbox, message, index, text)
    assert win32gui.SendMessage(listbox, c.LB_GETCURSEL) == selected
    assert item_texts(listbox)[selected] == "cherry"


def test_deleting_the_selected_item_leaves_no_selection(listbox):
    win32gui.SendMessage(listbox, c.LB_SETCURSEL, 2)
    win32gui.SendMessage(listbox, c.LB_DELETESTRING, 2)
    assert win32gui.SendMessage(listbox, c.LB_GETCURSEL) == c.LB_ERR


@pytest.mark.parametrize("notify", [True, False])
def test_a_click_selects_and_tells_the_parent_with_lbs_notify(dialog, click, notify):
    hwnd, commands = dialog
    box = control(dialog, "ListBox", c.LBS_NOTIFY if notify else 0, rect=(10, 10, 200, 100), control_id=7)
    for name in ("one", "two", "three"):
        win32gui.SendMessage(box, c.LB_ADDSTRING, 0, name)
    item = bytearray(16)
    win32gui.SendMessage(box, c.LB_GETITEMRECT, 1, item)
    top, bottom = int.from_bytes(item[4:8], "little"), int.from_bytes(item[12:16], "little")
    left, client_top = win32gui.ClientToScreen(box, (0, 0))
    click((left + 20, client_top + (top + bottom) // 2))
    assert win32gui.SendMessage(box, c.LB_GETCURSEL) == 1
    win32api.keybd_event(c.VK_DOWN, 0, 0, 0)
    simdesk.pump()
    assert win32gui.SendMessage(box, c.LB_GETCURSEL) == 2
    assert commands == ([(7, c.LBN_SETFOCUS), (7, c.LBN_SELCHANGE), (7, c.LBN_SELCHANGE)] if notify else [])


def test_the_wheel_scrolls_a_list_box(dialog):
    box = control(dialog, "ListBox", rect=(10, 10, 200, 60))
    for i in range(20):
        win32gui.SendMessage(box, c.LB_ADDSTRING, 0, f"item {i:02}")
    win32api.SetCursorPos(centre(box))
    win32api.mouse_event(c.MOUSEEVENTF_WHEEL, 0, 0, -120)
    simdesk.pump()
    assert win32gui.SendMessage(box, c.LB_GETTOPINDEX) == 3


def test_a_list_box_paints_the_selected_item_highlighted(listbox):
    highlight = (0, 120, 215)
    assert highlight not in {colour for _, colour in simdesk.surface(listbox).getcolors(4096)}
    win32gui.SendMessage(listbox, c.LB_SETCURSEL, 0)
    assert highlight in {colour for _, colour in simdesk.surface(listbox).getcolors(4096)}


# --- elements ------------------------------------------------------------------


def test_controls_carry_ui_automation_like_elements(dialog, listbox):
    hwnd, _ = dialog
    control(dialog, "Static", rect=(10, 80, 80, 20), text="&User name:", control_id=1)
    user = control(dialog, "Edit", rect=(100, 80, 150, 22), control_id=2)
    check = control(dialog, "Button", c.BS_AUTOCHECKBOX, rect=(10, 110, 150, 22), text="&Remember me", control_id=3)
    window = simdesk.element(hwnd)
    kinds = [(e.ControlType, e.Name) for e in window.GetChildren()]
    assert kinds == [("ListControl", ""), ("TextControl", "User name:"), ("EditControl", "User name:"),
                     ("CheckBoxControl", "Remember me")]
    assert (window.ControlType, window.Name, window.NativeWindowHandle) == ("WindowControl", "Dialog", hwnd)
    assert tuple(simdesk.element(user).BoundingRectangle) == win32gui.GetWindowRect(user)
    assert simdesk.element(check).BoundingRectangle.width() == 150
    items = simdesk.element(listbox).GetChildren()
    assert [(i.ControlType, i.Name) for i in items] == [("ListItemControl", n) for n in item_texts(listbox)]
    # brelvo's element geometry works on them: the last item is below the list, until scrolled into view.
    assert not brelvo.IsElementInWindow(simdesk.element(listbox), items[4])
    win32gui.SendMessage(listbox, c.LB_SETTOPINDEX, 2)
    assert brelvo.IsElementInWindow(simdesk.element(listbox), items[4])
    win32gui.SendMessage(listbox, c.LB_DELETESTRING, 4)
    assert not items[4].Exists(0) and items[3].Exists(0)
