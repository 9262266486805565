"""The sample text editor: typing, shortcuts through the clipboard, its text by message, its painting."""

import array
import ctypes

import pytest

import pywintypes
import simdesk
import win32api
import win32con as c
import win32gui
from simdesk.apps import Editor

UP = c.KEYEVENTF_KEYUP


@pytest.fixture
def editor():
    return Editor((100, 50, 700, 450))


def type_units(hwnd, text):
    """WM_CHAR per UTF-16 code unit, as a typing script sends them."""
    data = text.encode("utf-16-le", "surrogatepass")
    for i in range(0, len(data), 2):
        win32api.SendMessage(hwnd, c.WM_CHAR, int.from_bytes(data[i:i + 2], "little"), 0)


def shortcut(hwnd, letter, control=c.VK_CONTROL):
    """Control held system-wide, the letter's key-down sent to the window, the keys released."""
    win32api.keybd_event(control, 0, 0, 0)
    win32gui.SendMessage(hwnd, c.WM_KEYDOWN, ord(letter), 0)
    win32api.keybd_event(ord(letter), 0, UP, 0)
    win32api.keybd_event(control, 0, UP, 0)


def put_on_clipboard(text):
    import win32clipboard

    win32clipboard.OpenClipboard()
    win32clipboard.EmptyClipboard()
    win32clipboard.SetClipboardText(text, c.CF_UNICODETEXT)
    win32clipboard.CloseClipboard()


@pytest.mark.parametrize(
    "typed, text",
    [
        ("Hello, 世界 😀", "Hello, 世界 😀"),
        ("ab\b\bc", "c"),
        ("line\rnext\t!", "line\nnext\t!"),
        ("a\x01\x16\x7fb", "ab"),  # other control characters are ignored
        ("\ud83dx", "\ud83dx"),  # a high surrogate without its low half stays as it came
    ],
)
def test_typed_characters_make_the_text(editor, typed, text):
    type_units(editor.hwnd, typed)
    assert editor.text == text


def test_paste_with_the_control_key_held_system_wide(editor):
    type_units(editor.hwnd, "one")
    put_on_clipboard("\n")
    shortcut(editor.hwnd, "V", control=c.VK_LCONTROL)
    type_units(editor.hwnd, "two")
    assert editor.text == "one\ntwo"
    simdesk.pump()  # the key messages of the real input change nothing
    assert editor.text == "one\ntwo" and editor.events == ["paste '\\n'"]


def test_posted_key_downs_do_not_hold_the_control_key(editor):
    put_on_clipboard("x")
    for vk in (c.VK_LCONTROL, ord("V")):
        win32gui.PostMessage(editor.hwnd, c.WM_KEYDOWN, vk, 0)
    win32api.keybd_event(ord("V"), 0, UP, 0)
    win32api.keybd_event(c.VK_LCONTROL, 0, UP, 0)
    simdesk.pump()
    assert editor.text == "v"  # no paste: the V types itself, as TranslateMessage makes it


def test_real_key_presses_type_and_paste(editor):
    put_on_clipboard("🙂")
    events = [(c.VK_SHIFT, 0), (ord("H"), 0), (ord("H"), UP), (c.VK_SHIFT, UP), (ord("I"), 0), (ord("I"), UP),
              (c.VK_CONTROL, 0), (ord("V"), 0), (ord("V"), UP), (c.VK_CONTROL, UP)]
    for vk, flags in events:
        win32api.keybd_event(vk, 0, flags, 0)
    simdesk.pump()  # the editor handles each key with the key state of its moment
    assert editor.text == "Hi🙂"


def test_select_all_then_copy_puts_the_text_on_the_clipboard(editor):
    type_units(editor.hwnd, "Hello, 世界 😀")
    shortcut(editor.hwnd, "A")
    assert editor.selected_text == editor.text
    shortcut(editor.hwnd, "C")
    assert simdesk.clipboard_text() == "Hello, 世界 😀"
    assert simdesk.clipboard_owner() == editor.hwnd and simdesk.clipboard_holder() is None
    type_units(editor.hwnd, "new")  # typing replaces the selection
    assert editor.text == "new"


def test_copy_while_another_holds_the_clipboard_leaves_it_unchanged(editor):
    put_on_clipboard("kept")
    type_units(editor.hwnd, "text")
    shortcut(editor.hwnd, "A")
    simdesk.hold_clipboard()
    shortcut(editor.hwnd, "C")
    shortcut(editor.hwnd, "V")
    simdesk.release_clipboard()
    assert simdesk.clipboard_text() == "kept" and editor.text == "text"
    assert editor.events[-2:] == ["copy failed: clipboard busy", "paste failed: clipboard busy"]


def test_cut_and_navigation_keys(editor):
    type_units(editor.hwnd, "abcd")
    for vk in (c.VK_HOME, c.VK_RIGHT, c.VK_DELETE, c.VK_END, c.VK_LEFT):
        win32gui.SendMessage(editor.hwnd, c.WM_KEYDOWN, vk, 0)
    type_units(editor.hwnd, "X")
    assert editor.text == "acXd"
    shortcut(editor.hwnd, "A")
    shortcut(editor.hwnd, "X")
    assert (editor.text, simdesk.clipboard_text()) == ("", "acXd")


@pytest.mark.parametrize(
    "make",
    [
        lambda n: bytearray(2 * n),
        lambda n: win32gui.PyMakeBuffer(2 * n),
        lambda n: array.array("H", [0xFFFF] * n),
        lambda n: (ctypes.c_uint16 * n)(),
    ],
    ids=["bytearray", "PyMakeBuffer", "array", "ctypes"],
)
def test_set_and_get_text_by_message(editor, make):
    assert win32gui.SendMessage(editor.hwnd, c.WM_SETTEXT, 0, "Zeile 1\nZeile 2 😀") == 1
    assert editor.text == "Zeile 1\nZeile 2 😀"
    length = win32gui.SendMessage(editor.hwnd, c.WM_GETTEXTLENGTH, 0, 0)
    assert length == 18  # UTF-16 code units: the emoji counts two
    buffer = make(length + 1)
    assert win32gui.SendMessage(editor.hwnd, c.WM_GETTEXT, length + 1, buffer) == length
    assert bytes(buffer).decode("utf-16-le") == "Zeile 1\nZeile 2 😀\0"
    small = bytearray(8)
    assert win32api.SendMessage(editor.hwnd, c.WM_GETTEXT, 4, small) == 3  # room for 3 units and the NUL
    assert bytes(small) == "Zei\0".encode("utf-16-le")


def test_message_buffers_are_lent_for_the_call_only(editor):
    win32gui.SendMessage(editor.hwnd, c.WM_SETTEXT, 0, "abcdef")
    with pytest.raises(OSError, match="access violation writing"):
        win32gui.SendMessage(editor.hwnd, c.WM_GETTEXT, 100, bytearray(8))  # the count overstates the buffer
    with pytest.raises(OSError, match="access violation reading 0x0000000000001000"):
        simdesk.read_wide_string(0x1000)
    with pytest.raises(OSError, match="access violation writing"):
        win32gui.SendMessage(editor.hwnd, c.WM_GETTEXT, 4, b"12345678")  # read-only
    with pytest.raises(TypeError, match="a message parameter must be"):
        win32gui.SendMessage(editor.hwnd, c.WM_SETTEXT, 0, 1.5)
    with pytest.raises(pywintypes.error) as caught:
        win32gui.PostMessage(editor.hwnd, c.WM_SETTEXT, 0, "posted")
    assert caught.value.args[0] == 1159 and editor.text == "abcdef"


def test_the_editor_paints_what_it_holds(editor):
    blank = simdesk.surface(editor.hwnd, client_only=True)
    type_units(editor.hwnd, "Hi 😀")
    shot = simdesk.surface(editor.hwnd, client_only=True)
    assert shot.size == (584, 361) and shot.tobytes() != blank.tobytes()
    assert shot.tobytes() == Editor.render("Hi 😀", shot.size, editor.selection).tobytes()
    assert shot.getpixel((0, 0)) == Editor.BACKGROUND
    assert shot.getbbox() is not None and blank.convert("L").getextrema() == (255, 255)
