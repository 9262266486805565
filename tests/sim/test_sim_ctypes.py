"""ctypes as on 64-bit Windows: windll, WinDLL and cdll.msvcrt of the simulated desktop, the last error, wintypes."""

import ctypes
import re
from ctypes import wintypes
import subprocess
import sys
import threading

import pytest

import simdesk
from platforms import WINE
import win32con as c
import win32gui
from simdesk import _core


@pytest.fixture
def no_windll(monkeypatch):
    monkeypatch.delattr(ctypes, "windll", raising=False)
    monkeypatch.delattr(ctypes.cdll, "msvcrt", raising=False)


def test_install_provides_user32_and_kernel32_from_the_core(no_windll):
    simdesk.install()
    windll = ctypes.windll
    simdesk.install()
    assert ctypes.windll is windll
    user32 = windll.user32
    assert isinstance(user32, ctypes.PyDLL) and user32._name == _core.__file__
    assert windll.user32 is user32 and isinstance(windll.kernel32, ctypes.PyDLL)
    with pytest.raises(AttributeError, match=r"^dwmapi.dll is not modelled by the simulated desktop$"):
        windll.dwmapi
    assert ctypes.cdll.msvcrt.strlen(b"abc") == 3


def test_install_never_replaces_an_existing_windll(monkeypatch):
    fake, crt = object(), object()
    monkeypatch.setattr(ctypes, "windll", fake, raising=False)
    monkeypatch.setattr(ctypes.cdll, "msvcrt", crt, raising=False)
    simdesk.install()
    assert ctypes.windll is fake and ctypes.cdll.msvcrt is crt


def test_importing_a_face_module_installs_windll():
    code = "import ctypes; assert not hasattr(ctypes, 'windll'); import win32con; print(ctypes.windll.user32.IsWindow(0))"
    # The output, not the exit status: a leak checker may fail the exit of an interpreter that leaks itself.
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert out.stdout.strip() == "0", out.stderr


def test_user32_exports():
    user32 = ctypes.windll.user32
    hwnd = simdesk.create_window((0, 0, 100, 100), topmost=True)
    table = [
        (user32.IsWindow(hwnd), 1),
        (user32.IsWindow(hwnd + 2), 0),
        (user32.GetParent(hwnd), 0),
        (user32.GetSystemMetrics(c.SM_CYSCREEN), 1080),
        (user32.GetWindowLongW(hwnd, c.GWL_EXSTYLE), c.WS_EX_TOPMOST),
        (user32.SetWindowLongW(hwnd, c.GWL_EXSTYLE, c.WS_EX_LAYERED), c.WS_EX_TOPMOST),
        (user32.GetWindowLongW(hwnd, c.GWL_EXSTYLE), c.WS_EX_LAYERED | c.WS_EX_TOPMOST),
        (user32.GetWindowLongW(hwnd, c.GWL_STYLE), c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE),
        (user32.GetWindowLongW(hwnd + 2, c.GWL_STYLE), 0),
        (user32.SetWindowLongW(hwnd + 2, c.GWL_EXSTYLE, 1), 0),
        (user32.PostMessageW(hwnd + 2, c.WM_USER, 0, 0), 0),
        (user32.PostMessageW(hwnd, c.WM_KEYDOWN, 0x41, 1), 1),
        (user32.PostMessageW(hwnd, c.WM_KEYUP, 0x41, 0xC0000001 - 2**32), 1),
    ]
    assert [got for got, _ in table] == [want for _, want in table]
    # The loop's TranslateMessage makes WM_CHAR of the posted key-down.
    assert simdesk.pump() == 3
    assert simdesk.messages(hwnd) == [(c.WM_KEYDOWN, 0x41, 1), (c.WM_CHAR, ord("a"), 1),
                                      (c.WM_KEYUP, 0x41, 0xC0000001 - 2**32)]


@pytest.mark.windows_api
@pytest.mark.parametrize(
    "name, size",
    [("BYTE", 1), ("WORD", 2), ("DWORD", 4), ("LONG", 4), ("ULONG", 4), ("UINT", 4), ("INT", 4), ("BOOL", 4),
     ("WPARAM", 8), ("LPARAM", 8), ("HWND", 8), ("HANDLE", 8), ("POINT", 8), ("RECT", 16), ("MSG", 48),
     ("FILETIME", 8), ("LARGE_INTEGER", 8)],
)
def test_wintypes_have_the_sizes_of_64_bit_windows(name, size):
    assert ctypes.sizeof(getattr(ctypes.wintypes, name)) == size


@pytest.mark.windows_api
def test_a_structure_a_script_declares_lays_out_as_on_windows():
    from ctypes import wintypes

    class BITMAPINFOHEADER(ctypes.Structure):
        _fields_ = [("biSize", wintypes.DWORD), ("biWidth", wintypes.LONG), ("biHeight", wintypes.LONG),
                    ("biPlanes", wintypes.WORD), ("biBitCount", wintypes.WORD), ("biCompression", wintypes.DWORD),
                    ("biSizeImage", wintypes.DWORD), ("biXPelsPerMeter", wintypes.LONG),
                    ("biYPelsPerMeter", wintypes.LONG), ("biClrUsed", wintypes.DWORD), ("biClrImportant", wintypes.DWORD)]

    assert ctypes.sizeof(BITMAPINFOHEADER) == 40 and BITMAPINFOHEADER.biCompression.offset == 16


def test_wintypes_imported_before_the_stand_in_get_the_windows_sizes_too():
    code = "import ctypes, ctypes.wintypes as w; before = ctypes.sizeof(w.DWORD); import win32gui; print(before, ctypes.sizeof(w.DWORD), ctypes.sizeof(w.RECT))"
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert out.stdout.split() == ["8", "4", "16"], out.stderr


def test_a_wintypes_structure_bound_before_the_stand_in_is_refused_not_garbled():
    code = (
        "import ctypes\nfrom ctypes.wintypes import RECT, MSG, SMALL_RECT\nimport simdesk\n"
        "class Holder(ctypes.Structure):\n    _fields_ = [('flags', ctypes.c_uint32), ('message', MSG)]\n"
        "hwnd = simdesk.create_window((10, 20, 30, 40))\n"
        "for argument in (ctypes.byref(RECT()), ctypes.pointer(RECT()), RECT(), (RECT * 2)(), ctypes.byref(Holder())):\n"
        "    try:\n        ctypes.windll.user32.GetWindowRect(hwnd, argument)\n"
        "    except ctypes.ArgumentError as error:\n        print(error)\n"
        "print(ctypes.windll.user32.IsWindow(hwnd, ctypes.byref(SMALL_RECT())))\n"  # the same on both: not refused
    )
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    tail = (
        " is ctypes.wintypes' structure with this host's sizes, bound before the simulated desktop gave ctypes.wintypes"
        " Windows' sizes: import simdesk (or a stand-in module) before binding names of ctypes.wintypes"
    )
    expected = ["argument 2: TypeError: RECT" + tail] * 4 + ["argument 2: TypeError: Holder.message" + tail, "1"]
    assert out.stdout.splitlines() == expected, out.stderr


class _HostRect(ctypes.Structure):  # RECT declared with the host's C long
    _fields_ = [(name, ctypes.c_long) for name in ("left", "top", "right", "bottom")]


class _HostPoint(ctypes.Structure):
    _fields_ = [("x", ctypes.c_long), ("y", ctypes.c_long)]


@pytest.mark.parametrize(
    "function, argument, message",
    [
        ("GetWindowRect", lambda: ctypes.byref(_HostRect()), "GetWindowRect takes a RECT of 16 bytes, not a _HostRect of 32"),
        ("GetClientRect", lambda: ctypes.pointer(_HostRect()), "GetClientRect takes a RECT of 16 bytes, not a _HostRect of 32"),
        ("GetCursorPos", lambda: _HostPoint(), "GetCursorPos takes a POINT of 8 bytes, not a _HostPoint of 16"),
    ],
)
def test_a_structure_of_another_size_than_windows_is_refused(function, argument, message):
    hwnd = simdesk.create_window((10, 20, 30, 40))
    arguments = (argument(),) if function == "GetCursorPos" else (hwnd, argument())
    with pytest.raises(ctypes.ArgumentError, match=rf"^argument {len(arguments)}: TypeError: {re.escape(message)}: "):
        getattr(ctypes.windll.user32, function)(*arguments)
    rect = wintypes.RECT()  # Windows' structure, and a buffer larger than it, as before
    assert ctypes.windll.user32.GetWindowRect(hwnd, ctypes.byref(rect))
    assert (rect.left, rect.top, rect.right, rect.bottom) == (10, 20, 30, 40)
    buffer = ctypes.create_string_buffer(32)
    assert ctypes.windll.user32.GetWindowRect(hwnd, buffer) and buffer.raw[:8] == bytes([10, 0, 0, 0, 20, 0, 0, 0])


@pytest.mark.windows_api
def test_a_library_loaded_with_use_last_error_swaps_it_with_ctypes_own_copy():
    kernel32 = ctypes.WinDLL("KERNEL32.DLL", use_last_error=True)
    plain = ctypes.windll.kernel32
    ctypes.set_last_error(0)
    plain.SetLastError(3)
    kernel32.SetLastError(5)
    assert (ctypes.get_last_error(), plain.GetLastError()) == (5, 3)  # the thread's own is back
    assert ctypes.set_last_error(7) == 5 and kernel32.GetLastError() == 7
    seen = []
    thread = threading.Thread(target=lambda: seen.append(ctypes.get_last_error()))
    thread.start()
    thread.join(timeout=30)
    assert seen == [0]  # one copy per thread


@pytest.mark.windows_api
def test_win_error_and_win_functype_as_on_windows():
    error = ctypes.WinError(5)
    # Windows' words; Wine's own message table words them otherwise.
    denied, no_clipboard = ("Access denied.", "Clipboard not open.") if WINE else (
        "Access is denied.", "Thread does not have a clipboard open.")
    assert isinstance(error, OSError) and error.winerror == 5 and str(error) == f"[WinError 5] {denied}"
    assert str(ctypes.WinError(1400, "no such window")) == "[WinError 1400] no such window"
    assert ctypes.FormatError(1418) == no_clipboard
    # x64 has one calling convention: a WINFUNCTYPE calls as a CFUNCTYPE does.
    assert ctypes.WINFUNCTYPE(ctypes.c_int, ctypes.c_int)(lambda x: x + 1)(41) == 42


TITLE = "Éditeur 😀 – notes"  # beyond the Basic Multilingual Plane too
UNITS = len(TITLE.encode("utf-16-le")) // 2


@pytest.fixture
def user32():
    return ctypes.WinDLL("user32", use_last_error=True)


def test_window_text_and_class_through_the_w_entry_points(user32):
    hwnd = simdesk.create_window((0, 0, 100, 100), title=TITLE, class_name="Notepad++")
    assert user32.FindWindowW(None, "éditeur 😀 – NOTES") == hwnd and user32.FindWindowW("notepad++", None) == hwnd
    assert user32.FindWindowW("Other", None) == 0
    assert user32.GetWindowTextLengthW(hwnd) == UNITS == 18
    buffer = ctypes.create_unicode_buffer(UNITS + 1)
    assert user32.GetWindowTextW(hwnd, buffer, UNITS + 1) == UNITS and buffer.value == TITLE
    assert user32.GetWindowTextW(hwnd, buffer, 3) == 2 and buffer.value == TITLE[:2]  # cut to fit, with its NUL
    assert user32.GetClassNameW(hwnd, buffer, 32) == 9 and buffer.value == "Notepad++"
    assert user32.GetWindowTextW(hwnd + 2, buffer, 32) == 0 and ctypes.get_last_error() == 1400


def test_send_message_w_passes_text_both_ways(user32):
    hwnd = simdesk.create_window((0, 0, 100, 100), title="before")
    assert user32.SendMessageW(hwnd, c.WM_SETTEXT, 0, TITLE) == 1
    assert simdesk.window(hwnd).title == TITLE and user32.SendMessageW(hwnd, c.WM_GETTEXTLENGTH, 0, 0) == UNITS
    buffer = ctypes.create_unicode_buffer(64)
    assert user32.SendMessageW(hwnd, c.WM_GETTEXT, 64, buffer) == UNITS and buffer.value == TITLE
    seen = []

    def wndproc(hwnd, msg, wparam, lparam):
        if msg == c.WM_GETTEXT:  # the window writes UTF-16, as on Windows
            simdesk.write_memory(lparam, "ok 😀\0".encode("utf-16-le"))
            return 5
        if msg == c.WM_SETTEXT:
            seen.append(simdesk.read_wide_string(lparam))
        return 0

    simdesk.set_wndproc(hwnd, wndproc)
    assert user32.SendMessageW(hwnd, c.WM_GETTEXT, 64, buffer) == 5 and buffer.value == "ok 😀"
    user32.SendMessageW(hwnd, c.WM_SETTEXT, 0, "né 😀")
    assert seen == ["né 😀"]
    assert user32.SendMessageW(hwnd, c.WM_USER, 7, 9) == 0 and simdesk.messages(hwnd)[-1] == (c.WM_USER, 7, 9)


def test_enum_windows_through_a_winfunctype_callback(user32):
    hidden = simdesk.create_window((0, 0, 10, 10), visible=False)
    shown = [simdesk.create_window((0, 0, 10, 10)) for _ in range(3)]
    seen = []

    @ctypes.WINFUNCTYPE(wintypes.BOOL, wintypes.HWND, wintypes.LPARAM)
    def each(hwnd, lparam):
        seen.append((hwnd, lparam))
        return len(seen) < limit

    limit = 10
    assert user32.EnumWindows(each, 42) == 1
    assert seen == [(h, 42) for h in simdesk.z_order()] and hidden in [h for h, _ in seen]
    seen.clear()
    limit = 2
    user32.EnumWindows(each, 0)
    assert [h for h, _ in seen] == simdesk.z_order()[:2] and simdesk.z_order()[0] == shown[-1]


def test_process_and_thread_of_a_window(user32):
    import win32process

    hwnd = simdesk.create_window((0, 0, 10, 10))
    pid = wintypes.DWORD()
    thread = user32.GetWindowThreadProcessId(hwnd, ctypes.byref(pid))
    assert [thread, pid.value] == win32process.GetWindowThreadProcessId(hwnd) and pid.value
    assert user32.GetWindowThreadProcessId(hwnd, None) == thread
    assert user32.GetWindowThreadProcessId(hwnd + 2, None) == 0 and ctypes.get_last_error() == 1400


def test_places_states_and_the_cursor_through_the_w_entry_points(user32):
    hwnd = simdesk.create_window((100, 100, 500, 400))
    rect, point = wintypes.RECT(), wintypes.POINT()
    assert user32.GetWindowRect(hwnd, ctypes.byref(rect)) == 1
    assert (rect.left, rect.top, rect.right, rect.bottom) == (100, 100, 500, 400)
    assert user32.GetClientRect(hwnd, ctypes.byref(rect)) == 1 and (rect.right, rect.bottom) == (384, 261)
    assert user32.SetCursorPos(150, 120) == 1 and user32.GetCursorPos(ctypes.byref(point)) == 1
    assert (point.x, point.y) == (150, 120)
    user32.mouse_event(c.MOUSEEVENTF_MOVE, -50, 10, 0, 0)
    assert simdesk.cursor() == (100, 130)
    assert (user32.IsWindowVisible(hwnd), user32.IsIconic(hwnd)) == (1, 0)
    assert user32.ShowWindow(hwnd, c.SW_MINIMIZE) == 1 and user32.IsIconic(hwnd) == 1
    assert user32.ShowWindow(hwnd, c.SW_HIDE) == 1 and user32.IsWindowVisible(hwnd) == 0


@pytest.mark.parametrize(
    "set_awareness, result, dpi, rect",
    [
        (None, None, 96, (100, 100, 300, 200)),
        (lambda: ctypes.windll.shcore.SetProcessDpiAwareness(2), 0, 144, (150, 150, 450, 300)),
        (lambda: ctypes.windll.shcore.SetProcessDpiAwareness(0), 0, 96, (100, 100, 300, 200)),
        (lambda: ctypes.windll.user32.SetProcessDpiAwarenessContext(-4), 1, 144, (150, 150, 450, 300)),
        (lambda: ctypes.windll.user32.SetProcessDpiAwarenessContext(-5), 1, 96, (100, 100, 300, 200)),
    ],
)
def test_dpi_awareness_through_shcore_and_user32(set_awareness, result, dpi, rect):
    simdesk.set_monitors([(0, 0, 2880, 1620)], scale=1.5)
    hwnd = simdesk.create_window((150, 150, 450, 300))
    if set_awareness:
        assert set_awareness() == result
        assert set_awareness() in (0, -2147024891)  # set once: FALSE, or E_ACCESSDENIED
    awareness = ctypes.c_int(-1)
    assert ctypes.windll.shcore.GetProcessDpiAwareness(None, ctypes.byref(awareness)) == 0
    assert awareness.value == (2 if dpi == 144 else 0) and simdesk.dpi_aware() == (dpi == 144)
    assert ctypes.windll.user32.GetDpiForWindow(hwnd) == dpi
    assert win32gui.GetWindowRect(hwnd) == rect
