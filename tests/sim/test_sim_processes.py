"""Threads of programs as a script finds them: GetWindowThreadProcessId and
EnumThreadWindows for a program on its own thread, IsHungAppWindow for one
that stopped looking for messages."""

import ctypes
import threading
from ctypes import wintypes as W

import simdesk
import win32con as c
import win32gui
import win32process

WAIT = 10  # seconds any wait of a test may last before it fails
user32 = ctypes.WinDLL("user32")
user32.IsHungAppWindow.argtypes = (W.HWND,)


def test_a_programs_thread_its_windows_and_whether_it_hangs():
    busy, release = threading.Event(), threading.Event()
    app = {}

    def proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_USER:
            busy.set()
            release.wait(WAIT)
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    def build():
        wc = win32gui.WNDCLASS()
        wc.lpszClassName, wc.lpfnWndProc = "Busy", proc
        win32gui.RegisterClass(wc)
        app["main"] = win32gui.CreateWindowEx(0, "Busy", "Busy", c.WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, None)
        app["other"] = win32gui.CreateWindowEx(0, "Busy", "Other", c.WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, None)

    thread = simdesk.start_app(build)
    assert win32process.GetWindowThreadProcessId(app["main"])[0] == thread.native_id
    found = []
    win32gui.EnumThreadWindows(thread.native_id, lambda hwnd, extra: found.append(hwnd), None)
    assert sorted(found) == sorted([app["main"], app["other"]])
    assert win32gui.SendMessage(app["main"], c.WM_NULL) == 0  # it has looked for messages
    assert user32.IsHungAppWindow(app["main"]) == 0
    try:
        win32gui.PostMessage(app["main"], c.WM_USER)
        assert busy.wait(WAIT)
        assert user32.IsHungAppWindow(app["main"]) == 0  # not yet 5 seconds
        simdesk.advance_clock(6)
        assert user32.IsHungAppWindow(app["main"]) == 1
        assert user32.IsHungAppWindow(app["other"]) == 1  # the thread hangs, all its windows with it
    finally:
        release.set()
    assert win32gui.SendMessage(app["main"], c.WM_NULL) == 0
    assert user32.IsHungAppWindow(app["main"]) == 0
    assert user32.IsHungAppWindow(0xDEAD0) == 0
