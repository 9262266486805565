"""The clipboard, global memory blocks and the 16-bit wcsncpy, through ctypes as Windows code calls them."""

import ctypes

import pytest

import pywintypes
import simdesk
import win32clipboard
import win32con as c
import win32gui

H = ctypes.c_void_p


@pytest.fixture
def api(monkeypatch):
    """ctypes.windll and msvcrt functions with the Windows headers' types, restored afterwards."""
    user32, kernel32, msvcrt = ctypes.windll.user32, ctypes.windll.kernel32, ctypes.cdll.msvcrt
    types = {
        (user32, "OpenClipboard"): (ctypes.c_int, [H]),
        (user32, "SetClipboardData"): (H, [ctypes.c_uint, H]),
        (user32, "GetClipboardData"): (H, [ctypes.c_uint]),
        (kernel32, "GlobalAlloc"): (H, [ctypes.c_uint, ctypes.c_size_t]),
        (kernel32, "GlobalLock"): (H, [H]),
        (kernel32, "GlobalUnlock"): (ctypes.c_int, [H]),
        (kernel32, "GlobalFree"): (H, [H]),
        (kernel32, "GlobalSize"): (ctypes.c_size_t, [H]),
        (msvcrt, "wcsncpy"): (H, [H, ctypes.c_wchar_p, ctypes.c_size_t]),
    }
    for (dll, name), (restype, argtypes) in types.items():
        function = getattr(dll, name)
        monkeypatch.setattr(function, "restype", restype)
        monkeypatch.setattr(function, "argtypes", argtypes)
    return user32, kernel32, msvcrt


def put_text(api, text):
    """The Windows way to put a text on the clipboard; returns the block's handle."""
    user32, kernel32, msvcrt = api
    assert user32.OpenClipboard(0)
    assert user32.EmptyClipboard()
    size = 2 * (len(text.encode("utf-16-le", "surrogatepass")) // 2 + 1)
    handle = kernel32.GlobalAlloc(0, size)
    pointer = kernel32.GlobalLock(handle)
    msvcrt.wcsncpy(pointer, text, size // 2)
    kernel32.GlobalUnlock(handle)
    assert user32.SetClipboardData(c.CF_UNICODETEXT, handle) == handle
    assert user32.CloseClipboard()
    return handle


def block(handle):
    return ctypes.string_at(handle, ctypes.windll.kernel32.GlobalSize(H(handle)))


@pytest.mark.parametrize(
    "text, stored, data",
    [
        ("", "", b"\0\0"),
        ("\n", "\n", b"\n\0\0\0"),
        ("\U0001F600", "\U0001F600", b"\x3d\xd8\x00\xde\0\0"),
        ("a\0bc", "a", b"a\0" + b"\0" * 8),  # the copy stops at the NUL and pads the count with NULs
        ("Hello, 世界 😀", "Hello, 世界 😀", "Hello, 世界 😀\0".encode("utf-16-le")),
    ],
)
def test_text_put_the_windows_way_is_on_the_clipboard(api, text, stored, data):
    handle = put_text(api, text)
    assert simdesk.clipboard_text() == stored
    assert block(handle) == data
    assert simdesk.clipboard_formats() == [c.CF_UNICODETEXT] and simdesk.clipboard_holder() is None
    win32clipboard.OpenClipboard()
    assert win32clipboard.GetClipboardData(c.CF_UNICODETEXT) == stored
    win32clipboard.CloseClipboard()


def test_handles_and_pointers_are_full_width(api):
    _, kernel32, _ = api
    handle = kernel32.GlobalAlloc(0, 16)
    assert handle > 0xFFFFFFFF and kernel32.GlobalLock(handle) == handle  # fixed memory: the handle is the address
    # ctypes' default int argument cannot carry it, as on 64-bit Windows.
    with pytest.raises(ctypes.ArgumentError, match="argument 1: OverflowError: int too long to convert"):
        ctypes.windll.user32.IsWindow(handle)
    with pytest.raises(ctypes.ArgumentError, match="argument 2"):
        ctypes.windll.user32.IsWindow(0, -(2**31) - 1)
    assert kernel32.GlobalFree(handle) is None
    assert kernel32.GlobalLock(handle) is None  # freed


def test_a_second_opener_fails_while_the_clipboard_is_held(api):
    user32, _, _ = api
    put_text(api, "before")
    assert simdesk.hold_clipboard()
    assert simdesk.clipboard_holder() == simdesk.OTHER_PROCESS
    assert user32.OpenClipboard(0) == 0
    # Without the clipboard open, nothing else works either.
    assert (user32.EmptyClipboard(), user32.CloseClipboard(), user32.GetClipboardData(c.CF_UNICODETEXT)) == (0, 0, None)
    handle = ctypes.windll.kernel32.GlobalAlloc(0, 4)
    assert user32.SetClipboardData(c.CF_UNICODETEXT, handle) is None
    assert simdesk.clipboard_text() == "before"
    assert not simdesk.hold_clipboard(0x10010)  # held already
    simdesk.release_clipboard()
    assert user32.OpenClipboard(0) == 1 and user32.OpenClipboard(0) == 1  # the holder may open it again
    assert not simdesk.hold_clipboard()
    assert user32.CloseClipboard() == 1 and user32.CloseClipboard() == 0


def test_a_window_procedure_opens_the_clipboard_as_its_application(api):
    user32, _, _ = api
    seen = []

    def app(hwnd, msg, wparam, lparam):
        seen.append(ctypes.windll.user32.OpenClipboard(hwnd))
        win32clipboard.EmptyClipboard()
        win32clipboard.SetClipboardText("from the app", c.CF_UNICODETEXT)  # and keeps it open

    hwnd = simdesk.create_window((0, 0, 100, 100), wndproc=app)
    win32gui.SendMessage(hwnd, c.WM_USER)
    assert seen == [1] and simdesk.clipboard_holder() == hwnd and simdesk.clipboard_owner() == hwnd
    assert simdesk.clipboard_text() == "from the app"
    assert user32.OpenClipboard(0) == 0
    with pytest.raises(pywintypes.error) as caught:
        win32clipboard.OpenClipboard()
    assert caught.value.args == (5, "OpenClipboard", "Access is denied.")


def test_the_clipboard_owns_the_data_it_was_given(api):
    user32, kernel32, _ = api
    first = put_text(api, "one")
    assert kernel32.GlobalFree(first) == first  # not the caller's any more
    second = put_text(api, "two")  # EmptyClipboard freed the first
    assert simdesk.global_memory() == (1, 8)
    assert user32.OpenClipboard(0)
    third = kernel32.GlobalAlloc(c.GMEM_MOVEABLE, 2)
    ctypes.memset(kernel32.GlobalLock(third), 0, 2)
    assert user32.SetClipboardData(c.CF_UNICODETEXT, third) == third  # replaces, and frees, the second
    assert user32.CloseClipboard()
    assert simdesk.global_memory() == (1, 2) and simdesk.clipboard_text() == ""
    assert kernel32.GlobalLock(second) is None


def test_global_memory_blocks(api):
    _, kernel32, _ = api
    fixed, zeroed = kernel32.GlobalAlloc(0, 6), kernel32.GlobalAlloc(c.GMEM_ZEROINIT, 6)
    assert block(fixed) == b"\xcd" * 6 and block(zeroed) == b"\0" * 6  # fresh memory is never tidy
    moveable = kernel32.GlobalAlloc(c.GMEM_MOVEABLE, 3)
    pointer = kernel32.GlobalLock(moveable)
    assert pointer != moveable and kernel32.GlobalLock(moveable) == pointer
    ctypes.memmove(pointer, b"xyz", 3)
    assert ctypes.string_at(pointer, 3) == b"xyz" and kernel32.GlobalSize(moveable) == 3
    assert (kernel32.GlobalUnlock(moveable), kernel32.GlobalUnlock(moveable), kernel32.GlobalUnlock(moveable)) == (1, 0, 0)
    assert simdesk.global_memory() == (3, 15)
    assert [kernel32.GlobalFree(h) for h in (fixed, zeroed, moveable)] == [None, None, None]
    assert kernel32.GlobalFree(fixed) == fixed and simdesk.global_memory() == (0, 0)
    simdesk.limit_global_memory(10)
    assert kernel32.GlobalAlloc(0, 8) and kernel32.GlobalAlloc(0, 4) is None and kernel32.GlobalAlloc(0, 2)
    simdesk.limit_global_memory(None)
    assert kernel32.GlobalAlloc(0, 2**31) is None  # beyond any heap the simulation offers


@pytest.mark.parametrize(
    "text, count, units",
    [
        ("abc", 5, [0x61, 0x62, 0x63, 0, 0]),
        ("abcdef", 3, [0x61, 0x62, 0x63, 0xCDCD]),  # no NUL when the count runs out
        ("\U0001F600x", 1, [0xD83D, 0xCDCD]),  # a pair cut by the count keeps its first half
        ("é\U0001F600", 4, [0xE9, 0xD83D, 0xDE00, 0]),
        ("", 2, [0, 0]),
    ],
)
def test_wcsncpy_copies_utf16_code_units(api, text, count, units):
    _, kernel32, msvcrt = api
    handle = kernel32.GlobalAlloc(0, 2 * len(units))
    assert msvcrt.wcsncpy(handle, text, count) == handle
    assert list((ctypes.c_uint16 * len(units)).from_address(handle)) == units


def test_wcsncpy_outside_any_block_is_an_access_violation(api):
    _, kernel32, msvcrt = api
    handle = kernel32.GlobalAlloc(0, 4)
    with pytest.raises(OSError, match="access violation writing 0x"):
        msvcrt.wcsncpy(handle, "abc", 3)  # one unit past the block
    with pytest.raises(OSError, match="access violation writing 0x0000000000000000"):
        msvcrt.wcsncpy(None, "a", 1)
    assert block(handle) == b"\xcd" * 4
    assert msvcrt.strlen(b"abc") == 3  # the rest is the host's C library


def test_win32clipboard_errors_and_round_trip():
    with pytest.raises(pywintypes.error) as caught:
        win32clipboard.EmptyClipboard()
    assert caught.value.args == (1418, "EmptyClipboard", "Thread does not have a clipboard open.")
    win32clipboard.OpenClipboard()
    win32clipboard.EmptyClipboard()
    assert not win32clipboard.IsClipboardFormatAvailable(c.CF_UNICODETEXT)
    win32clipboard.SetClipboardText("x\U0001F600", c.CF_UNICODETEXT)
    assert win32clipboard.GetClipboardData(c.CF_UNICODETEXT) == "x\U0001F600"
    assert win32clipboard.GetClipboardData(c.CF_TEXT) == b"x?"  # synthesised; the ANSI code page has no emoji
    with pytest.raises(pywintypes.error) as caught:
        win32clipboard.GetClipboardData(c.CF_DIB)
    assert caught.value.args == (1168, "GetClipboardData", "Element not found.")
    win32clipboard.CloseClipboard()
    assert simdesk.clipboard_text() == "x\U0001F600" and simdesk.clipboard_owner() == 0


def test_calls_through_ctypes_prototypes_take_the_lock_themselves(capfd):
    """A prototype of ctypes' own lets the GIL go for the call: the desktop takes it back."""
    from simdesk import _core

    library = ctypes.CDLL(_core.__file__)
    alloc = ctypes.CFUNCTYPE(H, ctypes.c_uint, ctypes.c_size_t)(("GlobalAlloc", library))
    copy = ctypes.CFUNCTYPE(H, H, ctypes.c_wchar_p, ctypes.c_size_t)(("simdesk_wcsncpy", library))
    handle = alloc(0, 6)
    assert copy(handle, "hé", 3) == handle and block(handle) == "hé\0".encode("utf-16-le")
    assert copy(handle, "long text", 9) is None  # past the block: nothing written, and said so
    assert block(handle) == "hé\0".encode("utf-16-le")
    assert "simdesk: wcsncpy: exception: access violation writing 0x" in capfd.readouterr().err


def clipboard_block(format):
    """The bytes of the clipboard's block in `format`, read the Windows way."""
    # Function objects of their own (indexing makes new ones), typed as in the headers.
    get_data, lock, size = (ctypes.windll.user32["GetClipboardData"], ctypes.windll.kernel32["GlobalLock"],
                            ctypes.windll.kernel32["GlobalSize"])
    get_data.restype, lock.restype, size.restype = H, H, ctypes.c_size_t
    handle = get_data(format)
    return ctypes.string_at(lock(H(handle)), size(H(handle)))


@pytest.mark.parametrize(
    "format, data, block, back",
    [
        (c.CF_UNICODETEXT, "ab\U0001F600", "ab\U0001F600\0".encode("utf-16-le"), "ab\U0001F600"),
        (c.CF_TEXT, "café €", b"caf\xe9 \x80\0", b"caf\xe9 \x80"),  # a str in the ANSI code page
        (c.CF_TEXT, b"ab", b"ab\0", b"ab"),  # bytes with a NUL added
        (c.CF_OEMTEXT, b"\x82t\0junk", b"\x82t\0junk\0", b"\x82t"),  # text formats come back up to their NUL
        (0xC123, bytearray(b"\0\1"), b"\0\1", b"\0\1"),  # other buffers as they are, and back whole
    ],
)
def test_what_win32clipboard_stores_and_gives_back(format, data, block, back):
    win32clipboard.OpenClipboard()
    win32clipboard.EmptyClipboard()
    win32clipboard.SetClipboardData(format, data)
    assert clipboard_block(format) == block
    assert win32clipboard.GetClipboardData(format) == back
    win32clipboard.CloseClipboard()


@pytest.mark.parametrize(
    "format, data, order, texts",
    [
        (c.CF_UNICODETEXT, "Grüße €😀", [13, 16, 1, 7],
         {c.CF_UNICODETEXT: "Grüße €😀", c.CF_TEXT: b"Gr\xfc\xdfe \x80?", c.CF_OEMTEXT: b"Gr\x81\xe1e ??"}),
        (c.CF_TEXT, b"caf\xe9 \x81", [1, 16, 13, 7],
         {c.CF_UNICODETEXT: "café \x81", c.CF_TEXT: b"caf\xe9 \x81", c.CF_OEMTEXT: b"caf\x82 ?"}),
        (c.CF_OEMTEXT, b"\x82t\x9b", [7, 16, 13, 1],
         {c.CF_UNICODETEXT: "ét¢", c.CF_TEXT: b"\xe9t\xa2", c.CF_OEMTEXT: b"\x82t\x9b"}),
    ],
)
def test_the_text_formats_are_synthesised_from_one_another(format, data, order, texts):
    win32clipboard.OpenClipboard()
    win32clipboard.EmptyClipboard()
    win32clipboard.SetClipboardData(format, data)
    assert simdesk.clipboard_formats() == [format]  # what was placed
    assert all(win32clipboard.IsClipboardFormatAvailable(f) for f in order)
    assert win32clipboard.CountClipboardFormats() == 4
    enumerated, f = [], win32clipboard.EnumClipboardFormats()
    while f:
        enumerated.append(f)
        f = win32clipboard.EnumClipboardFormats(f)
    assert enumerated == order
    assert {f: win32clipboard.GetClipboardData(f) for f in texts} == texts
    assert win32clipboard.GetClipboardData(c.CF_LOCALE) == b"\x09\x04\x00\x00"  # English (United States)
    win32clipboard.CloseClipboard()
    with pytest.raises(pywintypes.error, match="1418"):
        win32clipboard.EnumClipboardFormats()  # the clipboard must be open


def test_synthesised_blocks_are_the_systems_and_go_with_the_data():
    win32clipboard.OpenClipboard()
    win32clipboard.EmptyClipboard()
    win32clipboard.SetClipboardData(c.CF_UNICODETEXT, "one")
    assert win32clipboard.GetClipboardData(c.CF_TEXT) == b"one" and simdesk.global_memory() == (2, 12)
    win32clipboard.SetClipboardData(c.CF_UNICODETEXT, "two")  # replaces the text: the rendering is stale
    assert simdesk.global_memory() == (1, 8) and win32clipboard.GetClipboardData(c.CF_TEXT) == b"two"
    win32clipboard.EmptyClipboard()
    assert simdesk.global_memory() == (0, 0) and win32clipboard.CountClipboardFormats() == 0
    win32clipboard.CloseClipboard()


@pytest.mark.parametrize(
    "format, text, unicode",
    [
        (c.CF_TEXT, "caf\xe9 \u20ac", "caf\xe9 \u20ac"),  # pywin32's SetClipboardText default
        (c.CF_OEMTEXT, b"caf\x82", "caf\xe9"),  # code page 437's e acute
        (c.CF_TEXT, "\u4e16", "?"),  # what the ANSI code page lacks was stored as '?'
    ],
)
def test_the_scene_reads_the_text_a_reader_gets_whatever_format_it_was_placed_in(format, text, unicode):
    win32clipboard.OpenClipboard()
    win32clipboard.EmptyClipboard()
    win32clipboard.SetClipboardText(text, format)
    assert simdesk.clipboard_text() == unicode  # before any reader asked for CF_UNICODETEXT
    assert win32clipboard.GetClipboardData(c.CF_UNICODETEXT) == unicode
    win32clipboard.CloseClipboard()
    assert simdesk.clipboard_text() == unicode and simdesk.clipboard_formats() == [format]


def test_the_scene_reads_no_text_from_a_clipboard_without_any():
    win32clipboard.OpenClipboard()
    win32clipboard.EmptyClipboard()
    win32clipboard.SetClipboardData(c.CF_DIB, b"\0" * 40)
    win32clipboard.CloseClipboard()
    assert simdesk.clipboard_text() is None
