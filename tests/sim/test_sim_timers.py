"""Timers: SetTimer, SetCoalescableTimer and KillTimer through user32, WM_TIMER
made by the message loop when a timer is due and nothing else waits (never
more than one per timer), a window's timers and a thread's, and TIMERPROC
called by DispatchMessage. Timers run on the desktop's clock, which
advance_clock moves, so no test sleeps or measures time."""

import ctypes
import threading
from ctypes import wintypes as W

import pytest
import simdesk
import win32con as c
import win32gui

WAIT = 10  # seconds any wait of a test may last before it fails
GONE = 0xDEAD0
user32 = ctypes.WinDLL("user32")
kernel32 = ctypes.WinDLL("kernel32")
TIMERPROC = ctypes.WINFUNCTYPE(None, W.HWND, W.UINT, ctypes.c_size_t, W.DWORD)


def fn(name, restype, *argtypes):
    function = getattr(user32, name)
    function.restype, function.argtypes = restype, argtypes
    return function


SetTimer = fn("SetTimer", ctypes.c_size_t, W.HWND, ctypes.c_size_t, W.UINT, TIMERPROC)
SetCoalescableTimer = fn("SetCoalescableTimer", ctypes.c_size_t, W.HWND, ctypes.c_size_t, W.UINT, TIMERPROC, W.ULONG)
KillTimer = fn("KillTimer", W.BOOL, W.HWND, ctypes.c_size_t)
PeekMessage = fn("PeekMessageW", W.BOOL, ctypes.POINTER(W.MSG), W.HWND, W.UINT, W.UINT, W.UINT)
GetMessage = fn("GetMessageW", W.BOOL, ctypes.POINTER(W.MSG), W.HWND, W.UINT, W.UINT)
DispatchMessage = fn("DispatchMessageW", W.LPARAM, ctypes.POINTER(W.MSG))
PostMessage = fn("PostMessageW", W.BOOL, W.HWND, W.UINT, W.WPARAM, W.LPARAM)
NO_PROC = TIMERPROC()  # a null TIMERPROC


def program(seen):
    name = f"Timed{len(simdesk.z_order())}"

    def proc(hwnd, msg, wparam, lparam):
        seen.append((msg, wparam))
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    wc = win32gui.WNDCLASS()
    wc.lpszClassName, wc.lpfnWndProc = name, proc
    win32gui.RegisterClass(wc)
    return win32gui.CreateWindowEx(0, name, "Timed", c.WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, 0, 0, 0, None)


def peek(hwnd=0):
    msg = W.MSG()
    if not PeekMessage(ctypes.byref(msg), hwnd, 0, 0, c.PM_REMOVE):
        return None
    return (msg.hWnd or 0, msg.message, msg.wParam, msg.lParam)


def drain():
    while peek() is not None:
        pass


def test_a_window_timer_comes_when_due_once_however_late_and_after_posted_messages():
    seen = []
    hwnd = program(seen)
    drain()
    assert SetTimer(hwnd, 7, 1000, NO_PROC) == 7
    assert peek() is None  # not due yet
    simdesk.advance_clock(5)  # five periods late: still one WM_TIMER
    PostMessage(hwnd, c.WM_USER, 1, 0)
    assert peek() == (hwnd, c.WM_USER, 1, 0)  # posted messages come first
    assert peek() == (hwnd, c.WM_TIMER, 7, 0)
    assert peek() is None
    simdesk.advance_clock(1)
    msg = W.MSG()
    assert GetMessage(ctypes.byref(msg), 0, 0, 0) == 1 and (msg.message, msg.wParam) == (c.WM_TIMER, 7)
    DispatchMessage(ctypes.byref(msg))
    assert seen[-1] == (c.WM_TIMER, 7)
    assert KillTimer(hwnd, 7) == 1
    simdesk.advance_clock(5)
    assert peek() is None
    assert KillTimer(hwnd, 7) == 0


def test_set_timer_again_replaces_the_timer_and_a_destroyed_window_takes_its_timers():
    seen = []
    hwnd = program(seen)
    drain()
    SetTimer(hwnd, 1, 1000, NO_PROC)
    assert SetCoalescableTimer(hwnd, 1, 60000, NO_PROC, 0) == 1  # the same timer, a longer period
    simdesk.advance_clock(2)
    assert peek() is None
    simdesk.advance_clock(60)
    assert peek() == (hwnd, c.WM_TIMER, 1, 0)
    win32gui.DestroyWindow(hwnd)
    drain()
    simdesk.advance_clock(120)
    assert peek() is None


def test_timer_proc_is_called_by_dispatch_message_and_a_thread_timer_has_no_window():
    calls = []
    proc = TIMERPROC(lambda hwnd, msg, ident, time: calls.append((hwnd or 0, msg, ident)))
    drain()
    ident = SetTimer(0, 0, 500, proc)
    assert ident != 0
    simdesk.advance_clock(1)
    msg = W.MSG()
    assert PeekMessage(ctypes.byref(msg), -1, 0, 0, c.PM_REMOVE) == 1  # thread messages only
    assert (msg.hWnd, msg.message, msg.wParam) == (None, c.WM_TIMER, ident)
    assert msg.lParam == ctypes.cast(proc, ctypes.c_void_p).value
    assert DispatchMessage(ctypes.byref(msg)) == 0
    assert calls == [(0, c.WM_TIMER, ident)]
    msg.lParam += 8  # not a timer's procedure: not called
    DispatchMessage(ctypes.byref(msg))
    assert len(calls) == 1
    assert KillTimer(0, ident) == 1


def test_set_timer_refuses_another_threads_window():
    made = threading.Event()
    app = {}

    def build():
        app["hwnd"] = program([])
        made.set()

    simdesk.start_app(build)
    assert made.wait(WAIT)
    kernel32.SetLastError(0)
    assert SetTimer(app["hwnd"], 1, 100, NO_PROC) == 0
    assert kernel32.GetLastError() == 1400  # ERROR_INVALID_WINDOW_HANDLE
    assert SetTimer(GONE, 1, 100, NO_PROC) == 0


def test_a_program_on_its_own_thread_gets_its_timer_from_its_message_loop():
    ticked = threading.Event()
    app = {}

    def proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_TIMER and wparam == 3:
            app["tick"] = threading.get_native_id()
            ticked.set()
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    def build():
        wc = win32gui.WNDCLASS()
        wc.lpszClassName, wc.lpfnWndProc = "Ticking", proc
        win32gui.RegisterClass(wc)
        app["hwnd"] = win32gui.CreateWindowEx(0, "Ticking", "", c.WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 0, None)
        SetTimer(app["hwnd"], 3, 10, NO_PROC)

    thread = simdesk.start_app(build)
    assert ticked.wait(WAIT)
    assert app["tick"] == thread.native_id
