"""The Edit control's messages and notifications as its reference pages give them, through win32gui and ctypes."""

import array
import ctypes

import pytest

import simdesk
import win32api
import win32con as c
import win32gui

CHILD = c.WS_CHILD | c.WS_VISIBLE


class EM:
    """The Edit messages and notifications, numbered as in the SDK headers."""

    GETSEL, GETRECT, SETRECT, SCROLL, LINESCROLL, SCROLLCARET = 0xB0, 0xB2, 0xB3, 0xB5, 0xB6, 0xB7
    GETMODIFY, SETMODIFY, GETLINECOUNT, LINEINDEX, GETHANDLE, GETTHUMB = 0xB8, 0xB9, 0xBA, 0xBB, 0xBD, 0xBE
    LINELENGTH, REPLACESEL, GETLINE, LIMITTEXT, CANUNDO, UNDO = 0xC1, 0xC2, 0xC4, 0xC5, 0xC6, 0xC7
    FMTLINES, LINEFROMCHAR, EMPTYUNDOBUFFER, GETFIRSTVISIBLELINE = 0xC8, 0xC9, 0xCD, 0xCE
    SETMARGINS, GETMARGINS, POSFROMCHAR, CHARFROMPOS, SETSEL = 0xD3, 0xD4, 0xD6, 0xD7, 0xB1
    SETCUEBANNER, GETCUEBANNER, SHOWBALLOONTIP = 0x1501, 0x1502, 0x1503
    WM_UNDO = 0x304
    EN_CHANGE, EN_UPDATE, EN_MAXTEXT, EN_VSCROLL = 0x300, 0x400, 0x501, 0x602


@pytest.fixture
def dialog():
    """A top-level window that records its controls' WM_COMMANDs: (hwnd, [(id, code), ...])."""
    commands = []
    wc = win32gui.WNDCLASS()
    wc.lpszClassName = "EditDialog"
    wc.lpfnWndProc = {c.WM_COMMAND: lambda h, m, w, l: commands.append((win32api.LOWORD(w), win32api.HIWORD(w)))}
    win32gui.RegisterClass(wc)
    hwnd = win32gui.CreateWindow("EditDialog", "Dialog", c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE, 100, 100, 500, 400, 0, 0, 0, None)
    return hwnd, commands


def edit(dialog, style=0, text="", rect=(10, 10, 300, 100)):
    x, y, width, height = rect
    hwnd = win32gui.CreateWindow("Edit", "", CHILD | style, x, y, width, height, dialog[0], 1, 0, None)
    win32gui.SendMessage(hwnd, c.WM_SETTEXT, 0, text)
    dialog[1].clear()
    return hwnd


def chars(hwnd, text):
    for ch in text:
        win32gui.SendMessage(hwnd, c.WM_CHAR, ord(ch), 0)


class Pywin32:
    """Messages as a pywin32 script sends them: buffers are bytearrays of UTF-16."""

    @staticmethod
    def send(hwnd, msg, wparam=0, lparam=0):
        return win32gui.SendMessage(hwnd, msg, wparam, lparam)

    @staticmethod
    def get_line(hwnd, line, size=64):
        buffer = win32gui.PyMakeBuffer(2 * size)
        buffer[:2] = size.to_bytes(2, "little")
        copied = win32gui.SendMessage(hwnd, EM.GETLINE, line, buffer)
        return bytes(buffer[: 2 * copied]).decode("utf-16-le", "surrogatepass")

    @staticmethod
    def get_sel(hwnd):
        start, end = array.array("I", [0]), array.array("I", [0])
        packed = win32gui.SendMessage(hwnd, EM.GETSEL, start, end)
        return packed, start[0], end[0]


class Ctypes:
    """Messages as a ctypes script sends them: the host's wide strings and DWORDs."""

    user32 = None

    @classmethod
    def send(cls, hwnd, msg, wparam=0, lparam=0):
        return cls.user32.SendMessageW(hwnd, msg, wparam, lparam)

    @classmethod
    def get_line(cls, hwnd, line, size=64):
        buffer = ctypes.create_unicode_buffer(size)
        ctypes.cast(buffer, ctypes.POINTER(ctypes.c_ushort))[0] = size
        copied = cls.user32.SendMessageW(hwnd, EM.GETLINE, line, buffer)
        # The count is in UTF-16 units; the host's characters are code points.
        text = ""
        for ch in buffer:
            if len(text.encode("utf-16-le", "surrogatepass")) >= 2 * copied:
                break
            text += ch
        return text

    @classmethod
    def get_sel(cls, hwnd):
        start, end = ctypes.c_uint32(), ctypes.c_uint32()
        packed = cls.user32.SendMessageW(hwnd, EM.GETSEL, ctypes.byref(start), ctypes.byref(end))
        return packed, start.value, end.value


@pytest.fixture(params=[Pywin32, Ctypes], ids=["win32gui", "ctypes"])
def face(request):
    Ctypes.user32 = ctypes.windll.user32
    return request.param


TEXT = "first\r\nsecond line\r\n\r\nlast 😀"


@pytest.mark.parametrize(
    "msg, wparam, expected",
    [
        (EM.GETLINECOUNT, 0, 4),
        (EM.LINEINDEX, 0, 0),
        (EM.LINEINDEX, 1, 7),
        (EM.LINEINDEX, 2, 20),
        (EM.LINEINDEX, 3, 22),
        (EM.LINEINDEX, 4, -1),
        (EM.LINELENGTH, 0, 5),
        (EM.LINELENGTH, 9, 11),
        (EM.LINELENGTH, 20, 0),
        (EM.LINELENGTH, 29, 7),
        (EM.LINEFROMCHAR, 6, 0),
        (EM.LINEFROMCHAR, 7, 1),
        (EM.LINEFROMCHAR, 21, 2),
        (EM.LINEFROMCHAR, 29, 3),
    ],
)
def test_line_messages_of_a_multiline_edit(dialog, face, msg, wparam, expected):
    hwnd = edit(dialog, c.ES_MULTILINE | c.ES_AUTOHSCROLL, TEXT)
    assert face.send(hwnd, msg, wparam, 0) == expected


def test_em_getline_copies_a_line_without_its_break_and_without_a_nul(dialog, face):
    hwnd = edit(dialog, c.ES_MULTILINE | c.ES_AUTOHSCROLL, TEXT)
    assert [face.get_line(hwnd, k) for k in range(4)] == ["first", "second line", "", "last 😀"]
    assert face.get_line(hwnd, 1, size=3) == "sec"  # cut to the buffer's first WORD
    assert face.get_line(hwnd, 4) == ""  # past the last line: 0
    single = edit(dialog, 0, "only line", rect=(10, 150, 200, 24))
    assert face.get_line(single, 5) == "only line" and face.send(single, EM.GETLINECOUNT) == 1


def test_the_line_messages_follow_the_caret_for_minus_one(dialog, face):
    hwnd = edit(dialog, c.ES_MULTILINE | c.ES_AUTOHSCROLL, TEXT)
    face.send(hwnd, EM.SETSEL, 9, 24)  # "cond line" .. "la"
    assert face.send(hwnd, EM.LINEINDEX, -1, 0) == 22  # the caret's line
    assert face.send(hwnd, EM.LINEFROMCHAR, -1, 0) == 1  # the selection's start
    assert face.send(hwnd, EM.LINELENGTH, -1, 0) == 2 + 5  # "se" and "st 😀" are not selected


def test_em_getsel_writes_through_its_pointers(dialog, face):
    hwnd = edit(dialog, 0, "abcdef", rect=(10, 150, 200, 24))
    face.send(hwnd, EM.SETSEL, 4, 1)
    assert face.get_sel(hwnd) == (win32api.MAKELONG(1, 4), 1, 4)


def test_a_multiline_edit_wraps_at_words_unless_it_scrolls_sideways(dialog):
    text = "one two three four five six seven eight nine ten"
    wrapping = edit(dialog, c.ES_MULTILINE, text, rect=(10, 10, 80, 200))
    scrolling = edit(dialog, c.ES_MULTILINE | c.ES_AUTOHSCROLL, text, rect=(100, 10, 80, 200))
    lines = win32gui.SendMessage(wrapping, EM.GETLINECOUNT)
    assert lines > 2 and win32gui.SendMessage(scrolling, EM.GETLINECOUNT) == 1
    got = [Pywin32.get_line(wrapping, k) for k in range(lines)]
    assert "".join(got) == text and all(line.endswith(" ") for line in got[:-1])
    assert win32gui.SendMessage(wrapping, EM.LINEINDEX, 1) == len(got[0])


@pytest.mark.parametrize("undo", [EM.UNDO, EM.WM_UNDO])
def test_one_level_of_undo_that_a_second_undo_redoes(dialog, undo):
    hwnd = edit(dialog, 0, "keep ", rect=(10, 150, 200, 24))
    assert win32gui.SendMessage(hwnd, EM.CANUNDO) == 0  # WM_SETTEXT leaves nothing to undo
    win32gui.SendMessage(hwnd, EM.SETSEL, 5, 5)
    chars(hwnd, "typed")  # one run of typing is one undo
    assert win32gui.SendMessage(hwnd, EM.CANUNDO) == 1
    assert win32gui.SendMessage(hwnd, undo) == 1 and win32gui.GetWindowText(hwnd) == "keep "
    assert win32gui.SendMessage(hwnd, undo) == 1 and win32gui.GetWindowText(hwnd) == "keep typed"
    win32gui.SendMessage(hwnd, EM.EMPTYUNDOBUFFER)
    assert win32gui.SendMessage(hwnd, EM.CANUNDO) == 0


def test_undo_by_ctrl_z_and_replacements_that_cannot_be_undone(dialog):
    hwnd = edit(dialog, 0, "abc", rect=(10, 150, 200, 24))
    win32gui.SendMessage(hwnd, EM.SETSEL, 0, -1)
    win32gui.SendMessage(hwnd, EM.REPLACESEL, 1, "new")
    win32gui.SendMessage(hwnd, c.WM_CHAR, 0x1A, 0)  # Ctrl+Z
    assert win32gui.GetWindowText(hwnd) == "abc"
    win32gui.SendMessage(hwnd, EM.REPLACESEL, 0, "final")
    assert win32gui.SendMessage(hwnd, EM.CANUNDO) == 0
    # A multi-line edit says when there was nothing to undo.
    multi = edit(dialog, c.ES_MULTILINE, "x", rect=(10, 200, 200, 50))
    assert win32gui.SendMessage(multi, EM.UNDO) == 0 and win32gui.SendMessage(hwnd, EM.UNDO) == 1


def test_the_modification_flag(dialog):
    hwnd = edit(dialog, 0, "text", rect=(10, 150, 200, 24))
    assert win32gui.SendMessage(hwnd, EM.GETMODIFY) == 0
    chars(hwnd, "!")
    assert win32gui.SendMessage(hwnd, EM.GETMODIFY) == 1
    win32gui.SendMessage(hwnd, EM.SETMODIFY, 0)
    assert win32gui.SendMessage(hwnd, EM.GETMODIFY) == 0
    win32gui.SendMessage(hwnd, EM.SETMODIFY, 1)
    win32gui.SendMessage(hwnd, c.WM_SETTEXT, 0, "reset")
    assert win32gui.SendMessage(hwnd, EM.GETMODIFY) == 0


def test_typing_notifies_update_then_change_and_the_limit_maxtext(dialog):
    hwnd = edit(dialog, 0, "", rect=(10, 150, 200, 24))
    win32gui.SendMessage(hwnd, EM.LIMITTEXT, 3)
    chars(hwnd, "ab")
    assert dialog[1] == [(1, EM.EN_UPDATE), (1, EM.EN_CHANGE)] * 2
    dialog[1].clear()
    win32gui.SendMessage(hwnd, EM.REPLACESEL, 1, "cde")
    assert win32gui.GetWindowText(hwnd) == "abc"
    assert dialog[1] == [(1, EM.EN_UPDATE), (1, EM.EN_CHANGE), (1, EM.EN_MAXTEXT)]
    dialog[1].clear()
    chars(hwnd, "x")  # full: nothing changes
    assert dialog[1] == [(1, EM.EN_MAXTEXT)] and win32gui.GetWindowText(hwnd) == "abc"


def test_scrolling_a_multiline_edit(dialog):
    text = "\r\n".join(f"line {k}" for k in range(20))
    hwnd = edit(dialog, c.ES_MULTILINE | c.ES_AUTOVSCROLL | c.WS_VSCROLL, text, rect=(10, 10, 200, 5 * 18 + 1))
    assert win32gui.SendMessage(hwnd, EM.GETFIRSTVISIBLELINE) == 0
    assert win32gui.SendMessage(hwnd, EM.LINESCROLL, 0, 5) == 1
    assert win32gui.SendMessage(hwnd, EM.GETFIRSTVISIBLELINE) == 5 and dialog[1] == []
    assert win32gui.SendMessage(hwnd, EM.SCROLL, 3) == win32api.MAKELONG(4, 1)
    assert win32gui.SendMessage(hwnd, EM.GETFIRSTVISIBLELINE) == 9 and dialog[1] == [(1, EM.EN_VSCROLL)]
    assert win32gui.SendMessage(hwnd, EM.SCROLL, 0) == win32api.MAKELONG(0xFFFF, 1)
    assert win32gui.SendMessage(hwnd, EM.SCROLL, 6) == 0  # not a code EM_SCROLL takes
    win32gui.SendMessage(hwnd, EM.SETSEL, len(text), len(text))  # the caret comes into view
    assert win32gui.SendMessage(hwnd, EM.GETFIRSTVISIBLELINE) == 15
    win32gui.SendMessage(hwnd, EM.LINESCROLL, 0, -100)
    assert win32gui.SendMessage(hwnd, EM.SCROLLCARET) and win32gui.SendMessage(hwnd, EM.GETFIRSTVISIBLELINE) == 15
    # The first line shown is painted at the top.
    assert win32gui.SendMessage(hwnd, EM.CHARFROMPOS, 0, win32api.MAKELONG(5, 3)) >> 16 == 15
    single = edit(dialog, 0, "x", rect=(10, 150, 200, 24))
    assert win32gui.SendMessage(single, EM.LINESCROLL, 0, 1) == 0 and win32gui.SendMessage(single, EM.SCROLL, 1) == 0


def test_positions_of_characters_and_characters_at_positions(dialog):
    hwnd = edit(dialog, c.ES_MULTILINE | c.ES_AUTOHSCROLL, "ab\r\ncd")
    assert win32gui.SendMessage(hwnd, EM.GETMARGINS) == win32api.MAKELONG(2, 2)
    rect = array.array("i", [0] * 4)
    win32gui.SendMessage(hwnd, EM.GETRECT, 0, rect)
    left, top = rect[0], rect[1]
    first, second = (win32gui.SendMessage(hwnd, EM.POSFROMCHAR, k) for k in (0, 4))
    assert (win32api.LOWORD(first), win32api.HIWORD(first)) == (left, top)
    assert win32api.LOWORD(second) == left and win32api.HIWORD(second) > top
    assert win32gui.SendMessage(hwnd, EM.POSFROMCHAR, 6) == -1  # past the last character
    x, y = win32api.LOWORD(second), win32api.HIWORD(second)
    assert win32gui.SendMessage(hwnd, EM.CHARFROMPOS, 0, win32api.MAKELONG(x + 1, y + 1)) == win32api.MAKELONG(4, 1)
    win32gui.SendMessage(hwnd, EM.SETMARGINS, 1, win32api.MAKELONG(20, 0))
    assert win32api.LOWORD(win32gui.SendMessage(hwnd, EM.POSFROMCHAR, 0)) == 20
    win32gui.SendMessage(hwnd, EM.SETRECT, 0, array.array("i", [30, 40, 200, 90]))
    win32gui.SendMessage(hwnd, EM.GETRECT, 0, rect)
    assert list(rect) == [30, 40, 200, 90] and win32gui.SendMessage(hwnd, EM.POSFROMCHAR, 0) == win32api.MAKELONG(30, 40)


def test_rect_messages_through_ctypes(dialog):
    user32 = ctypes.windll.user32
    hwnd = edit(dialog, c.ES_MULTILINE, "text")
    user32.SendMessageW(hwnd, EM.SETRECT, 0, ctypes.byref(ctypes.wintypes.RECT(5, 6, 100, 50)))
    got = ctypes.wintypes.RECT()
    user32.SendMessageW(hwnd, EM.GETRECT, 0, ctypes.byref(got))
    assert (got.left, got.top, got.right, got.bottom) == (5, 6, 100, 50)


def test_the_cue_banner(dialog, face):
    hwnd = edit(dialog, 0, "", rect=(10, 150, 200, 24))
    assert face.send(hwnd, EM.SETCUEBANNER, 0, "Search…") == 1
    if face is Pywin32:
        buffer = bytearray(2 * 16)
        assert win32gui.SendMessage(hwnd, EM.GETCUEBANNER, buffer, 16) == 1
        assert bytes(buffer).decode("utf-16-le").split("\0")[0] == "Search…"
    else:
        buffer = ctypes.create_unicode_buffer(16)
        assert Ctypes.user32.SendMessageW(hwnd, EM.GETCUEBANNER, buffer, 16) == 1 and buffer.value == "Search…"
    shot = simdesk.surface(hwnd).convert("L")
    assert any(shot.getpixel((x, y)) < 200 for x in range(60) for y in range(20))  # grey text shows


@pytest.mark.parametrize("msg, name", [(EM.GETHANDLE, "EM_GETHANDLE"), (EM.FMTLINES, "EM_FMTLINES"), (EM.SHOWBALLOONTIP, "EM_SHOWBALLOONTIP")])
def test_what_is_not_modelled_says_so_through_both_faces(dialog, face, msg, name):
    hwnd = edit(dialog, c.ES_MULTILINE, "text")
    with pytest.raises(NotImplementedError, match=f"Edit: {name} is not modelled"):
        face.send(hwnd, msg, 0, 0)


def test_edit_getline_of_win32gui(dialog):
    hwnd = edit(dialog, c.ES_MULTILINE | c.ES_AUTOHSCROLL, TEXT)
    assert win32gui.Edit_GetLine(hwnd, 1) == "second line" and win32gui.Edit_GetLine(hwnd, 3) == "last 😀"
    assert win32gui.Edit_GetLine(hwnd, 1, 3) == "sec" and win32gui.Edit_GetLine(hwnd, 9) == ""
