"""The desktop a scenario runs on: the simulated one (on Linux), or Windows
itself (under Wine in the test command). Both offer the same small face: top-
level windows that record the messages they handle, the message loop, and what
only the scene API (simulated) or the Windows API (real) can tell, such as
another program holding the clipboard.

The scenarios themselves (test_oracle.py) call the Windows modules alone, the
same code on both, and compare what they see with what the Windows API
documentation says; a place where one of them departs is named there."""

import ctypes
import threading

import pytest

from platforms import SIMDESK, WINDOWS

import win32api  # the simulated desktop's stand-ins, or pywin32
import win32con
import win32gui

CLIENT_COLOUR = (0, 128, 255)


class SimulatedHost:
    name = "simdesk"

    def __init__(self, desktop):
        self.desktop = desktop
        self.log = []
        self.rects = iter((100 + 60 * i, 100 + 40 * i, 500 + 60 * i, 400 + 40 * i) for i in range(10))

    def window(self):
        def record(hwnd, message, wparam, lparam):
            self.log.append((hwnd, message, wparam, lparam, win32api.GetKeyState(wparam) if message in (
                win32con.WM_KEYDOWN, win32con.WM_KEYUP) else None))
            return None if message in (win32con.WM_PAINT, win32con.WM_CLOSE) else win32gui.DefWindowProc(
                hwnd, message, wparam, lparam)

        hwnd = self.desktop.create_window(next(self.rects), wndproc=record)
        from PIL import Image

        left, top, right, bottom = win32gui.GetClientRect(hwnd)
        self.desktop.paint(hwnd, Image.new("RGB", (right - left, bottom - top), CLIENT_COLOUR))
        return hwnd

    def pump(self):
        self.desktop.pump()

    def clipboard_owner(self):
        return self.desktop.clipboard_owner()

    def hold_clipboard(self, own_window):
        assert self.desktop.hold_clipboard(self.window() if own_window else None)

    def release_clipboard(self):
        self.desktop.release_clipboard()

    def close(self):
        pass


class WindowsHost:
    name = "windows"
    _class = None  # the window class, registered once per process
    _current = None  # the host whose windows the class's procedure records

    def __init__(self):
        self.log = []
        self.windows = []
        self.holder = None

    def _wndproc(self, hwnd, message, wparam, lparam):
        if message in (win32con.WM_PAINT, win32con.WM_PRINTCLIENT):
            hdc, paint = win32gui.BeginPaint(hwnd) if message == win32con.WM_PAINT else (wparam, None)
            brush = win32gui.CreateSolidBrush(win32api.RGB(*CLIENT_COLOUR))
            win32gui.FillRect(hdc, win32gui.GetClientRect(hwnd), brush)
            win32gui.DeleteObject(brush)
            if paint is not None:
                win32gui.EndPaint(hwnd, paint)
            return 0
        self.log.append((hwnd, message, wparam, lparam, win32api.GetKeyState(wparam) if message in (
            win32con.WM_KEYDOWN, win32con.WM_KEYUP) else None))
        return win32gui.DefWindowProc(hwnd, message, wparam, lparam)

    def window(self):
        if WindowsHost._class is None:
            wc = win32gui.WNDCLASS()
            wc.lpszClassName = "BrelvoOracle"
            wc.lpfnWndProc = lambda *args: WindowsHost._current._wndproc(*args)
            wc.hInstance = win32api.GetModuleHandle(None)
            WindowsHost._class = win32gui.RegisterClass(wc)
        WindowsHost._current = self
        i = len(self.windows)
        hwnd = win32gui.CreateWindowEx(0, WindowsHost._class, f"oracle {i}", win32con.WS_OVERLAPPEDWINDOW,
                                       100 + 60 * i, 100 + 40 * i, 400, 300, 0, 0, 0, None)
        win32gui.ShowWindow(hwnd, win32con.SW_SHOWNORMAL)
        win32gui.UpdateWindow(hwnd)
        self.windows.append(hwnd)
        self.pump()
        return hwnd

    def pump(self):
        win32gui.PumpWaitingMessages()

    def clipboard_owner(self):
        return ctypes.windll.user32.GetClipboardOwner()

    def hold_clipboard(self, own_window):
        """Another thread (as another program would) opens the clipboard and keeps it open."""
        opened, release = threading.Event(), threading.Event()

        def hold():
            window = win32gui.CreateWindow("Static", "holder", 0, 0, 0, 9, 9, 0, 0, 0, None) if own_window else 0
            assert ctypes.windll.user32.OpenClipboard(window)
            opened.set()
            release.wait(30)
            ctypes.windll.user32.CloseClipboard()

        self.holder = (threading.Thread(target=hold), release)
        self.holder[0].start()
        assert opened.wait(10)

    def release_clipboard(self):
        thread, release = self.holder
        release.set()
        thread.join(10)

    def close(self):
        for hwnd in self.windows:
            win32gui.DestroyWindow(hwnd)
        self.pump()


@pytest.fixture
def host(request):
    if SIMDESK:
        made = SimulatedHost(request.getfixturevalue("desktop"))
    elif WINDOWS:
        made = WindowsHost()
    else:
        pytest.skip("needs the simulated desktop or Windows")
    yield made
    made.close()
