"""ctypes.windll and ctypes.cdll.msvcrt of the simulated desktop."""

import ctypes
import subprocess
import sys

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
    with pytest.raises(AttributeError):
        windll.gdi32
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
