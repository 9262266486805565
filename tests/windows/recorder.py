"""A real window that records what it receives, built with pywin32.

`Recorder` runs one in the test process, on a thread of its own with its own
message loop; run as a script, this file runs one in a second process, which
prints each record as a JSON line and its handles first. Either way a test
reads the records from `events`, a queue, waiting with a time-out.

The window is 400x300 at the given screen point, painted in two known colours
(LEFT_COLOUR on its left half, RIGHT_COLOUR on the right) also when asked to
print itself, and holds an Edit control along its bottom. Each record is
(message, wParam, lParam, Ctrl held by the key state, the Edit control's text).
"""

import json
import queue
import sys
import threading

import win32api
import win32con
import win32gui

LEFT_COLOUR = (0, 128, 255)
RIGHT_COLOUR = (255, 128, 0)
SIZE = (400, 300)
EDIT_HEIGHT = 40
WM_USER_TYPE = win32con.WM_USER + 7  # asks the window to take the keyboard focus to its Edit control
RECORDED = {
    win32con.WM_LBUTTONDOWN, win32con.WM_LBUTTONUP, win32con.WM_LBUTTONDBLCLK,
    win32con.WM_RBUTTONDOWN, win32con.WM_RBUTTONUP, win32con.WM_MBUTTONDOWN, win32con.WM_MBUTTONUP,
    win32con.WM_KEYDOWN, win32con.WM_KEYUP, win32con.WM_CHAR, win32con.WM_MOUSEWHEEL,
}


def _rgb(colour):
    return win32api.RGB(*colour)


class Recorder:
    """The window, on a thread of its own; `events` receives its records."""

    _class_lock = threading.Lock()
    _class_atom = None

    def __init__(self, origin, title="brelvo test window"):
        self.events = queue.Queue()
        self.hwnd = self.edit = None
        self._ready = threading.Event()
        self._thread = threading.Thread(target=self._run, args=(origin, title), daemon=True)
        self._thread.start()
        if not self._ready.wait(10):
            raise RuntimeError("the recording window was not created")

    @classmethod
    def _register(cls):
        with cls._class_lock:
            if cls._class_atom is None:
                wc = win32gui.WNDCLASS()
                wc.lpszClassName = "BrelvoRecorder"
                wc.lpfnWndProc = cls._wndproc
                wc.hInstance = win32api.GetModuleHandle(None)
                wc.hCursor = win32gui.LoadCursor(0, win32con.IDC_ARROW)
                wc.style = win32con.CS_DBLCLKS
                cls._class_atom = win32gui.RegisterClass(wc)
        return cls._class_atom

    _instances = {}

    @classmethod
    def _wndproc(cls, hwnd, message, wparam, lparam):
        self = cls._instances.get(hwnd)
        if self is not None:
            if message in (win32con.WM_PAINT, win32con.WM_PRINTCLIENT):
                return self._paint(hwnd, message, wparam)
            if message == win32con.WM_ERASEBKGND:
                return 1  # the paint covers everything
            if message == WM_USER_TYPE:
                win32gui.SetFocus(self.edit)
                return 0
            if message in RECORDED:
                ctrl = win32api.GetKeyState(win32con.VK_CONTROL) < 0
                self.events.put((message, wparam, lparam, ctrl, win32gui.GetWindowText(self.edit)))
            if message == win32con.WM_DESTROY:
                win32gui.PostQuitMessage(0)
        return win32gui.DefWindowProc(hwnd, message, wparam, lparam)

    def _paint(self, hwnd, message, wparam):
        if message == win32con.WM_PAINT:
            hdc, paint = win32gui.BeginPaint(hwnd)
        else:
            hdc = wparam
        width, height = SIZE
        for rect, colour in (((0, 0, width // 2, height), LEFT_COLOUR), ((width // 2, 0, width, height), RIGHT_COLOUR)):
            brush = win32gui.CreateSolidBrush(_rgb(colour))
            win32gui.FillRect(hdc, rect, brush)
            win32gui.DeleteObject(brush)
        if message == win32con.WM_PAINT:
            win32gui.EndPaint(hwnd, paint)
        return 0

    def _run(self, origin, title):
        atom = self._register()
        style = win32con.WS_POPUP | win32con.WS_VISIBLE
        hwnd = win32gui.CreateWindowEx(0, atom, title, style, *origin, *SIZE, 0, 0, 0, None)
        self._instances[hwnd] = self
        width, height = SIZE
        self.edit = win32gui.CreateWindowEx(
            0, "Edit", "", win32con.WS_CHILD | win32con.WS_VISIBLE | win32con.ES_AUTOHSCROLL,
            0, height - EDIT_HEIGHT, width, EDIT_HEIGHT, hwnd, 0, 0, None)
        self.hwnd = hwnd
        win32gui.UpdateWindow(hwnd)
        self._ready.set()
        win32gui.PumpMessages()

    def client_point(self, x, y):
        """The screen point at (x, y) of the client area."""
        return win32gui.ClientToScreen(self.hwnd, (x, y))

    def close(self):
        win32gui.PostMessage(self.hwnd, win32con.WM_CLOSE, 0, 0)
        self._thread.join(10)


def main():
    """In a second process: the handles first, then each record, one JSON line each."""
    x, y = map(int, sys.argv[1:3])
    recorder = Recorder((x, y), title="brelvo test window (second process)")
    print(json.dumps([recorder.hwnd, recorder.edit]), flush=True)
    while recorder._thread.is_alive():
        try:
            print(json.dumps(recorder.events.get(timeout=0.5)), flush=True)
        except queue.Empty:
            pass


if __name__ == "__main__":
    main()
