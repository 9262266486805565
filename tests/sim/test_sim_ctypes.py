"""ctypes as on 64-bit Windows: windll, WinDLL and cdll.msvcrt of the simulated desktop, the last error, wintypes."""

import ctypes
import ctypes.wintypes
import subprocess
import sys
import threading

import pytest

import simdesk
import win32con as c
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
    assert simdesk.pump() == 2
    assert simdesk.messages(hwnd) == [(c.WM_KEYDOWN, 0x41, 1), (c.WM_KEYUP, 0x41, 0xC0000001 - 2**32)]


@pytest.mark.parametrize(
    "name, size",
    [("BYTE", 1), ("WORD", 2), ("DWORD", 4), ("LONG", 4), ("ULONG", 4), ("UINT", 4), ("INT", 4), ("BOOL", 4),
     ("WPARAM", 8), ("LPARAM", 8), ("HWND", 8), ("HANDLE", 8), ("POINT", 8), ("RECT", 16), ("MSG", 48),
     ("FILETIME", 8), ("LARGE_INTEGER", 8)],
)
def test_wintypes_have_the_sizes_of_64_bit_windows(name, size):
    assert ctypes.sizeof(getattr(ctypes.wintypes, name)) == size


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


def test_win_error_and_win_functype_as_on_windows():
    error = ctypes.WinError(5)
    assert isinstance(error, OSError) and error.winerror == 5 and str(error) == "[WinError 5] Access is denied."
    assert str(ctypes.WinError(1400, "no such window")) == "[WinError 1400] no such window"
    assert ctypes.FormatError(1418) == "Thread does not have a clipboard open."
    assert ctypes.WINFUNCTYPE is ctypes.CFUNCTYPE  # x64 has one calling convention
