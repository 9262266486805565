"""The applications of the demo on Windows, built with pywin32 in a process of
their own, as other programs' windows are.

A toolbar of push buttons ("Button" controls), a list of 100 files (a
"ListBox" control) and a text editor (a frame whose client area is a
multiline "Edit" control, as Notepad's is). Each tells what it understood
as a JSON line on standard output, [window title, what happened], after a
first line ["ready"] once all are shown. The process ends when all three are
closed.

The editor's frame hands typed characters and keys to its Edit control, and
takes Ctrl+V, Ctrl+C, Ctrl+X and Ctrl+A itself, as accelerators, by the key
state of its own thread (GetKeyState).
"""

import json
import sys

import win32api
import win32con
import win32gui

STYLE = win32con.WS_OVERLAPPEDWINDOW | win32con.WS_VISIBLE
CHILD = win32con.WS_CHILD | win32con.WS_VISIBLE
BUTTONS = ("Open", "Save", "Close")
ITEMS = 100
EDITOR_KEYS = {ord("V"): (win32con.WM_PASTE, "paste"), ord("C"): (win32con.WM_COPY, "copy"),
               ord("X"): (win32con.WM_CUT, "cut"), ord("A"): (win32con.EM_SETSEL, "select all")}


def tell(*record):
    print(json.dumps(record), flush=True)


class Apps:
    def __init__(self):
        self.open = 0
        self.children = {}  # frame -> its client-filling control, if any
        self.names = {}  # control -> what the toolbar calls it
        self.toolbar = self.files = self.list = self.editor = self.edit = 0
        instance = win32api.GetModuleHandle(None)
        wc = win32gui.WNDCLASS()
        wc.lpszClassName = "BrelvoDemoFrame"
        wc.lpfnWndProc = self.wndproc
        wc.hInstance = instance
        wc.hCursor = win32gui.LoadCursor(0, win32con.IDC_ARROW)
        wc.hbrBackground = win32con.COLOR_BTNFACE + 1
        atom = win32gui.RegisterClass(wc)

        self.toolbar = self.frame(atom, "Toolbar", (200, 150, 700, 400))
        for i, name in enumerate(BUTTONS):
            button = win32gui.CreateWindow("Button", name, CHILD | win32con.BS_PUSHBUTTON | win32con.BS_NOTIFY,
                                           10 + i * 110, 10, 100, 30, self.toolbar, 100 + i, instance, None)
            self.names[button] = name
        self.files = self.frame(atom, "Files", (1000, 200, 1300, 600))
        self.list = self.fill(self.files, "ListBox", win32con.LBS_NOTIFY | win32con.LBS_NOINTEGRALHEIGHT |
                              win32con.WS_VSCROLL)
        for i in range(ITEMS):
            win32gui.SendMessage(self.list, win32con.LB_ADDSTRING, 0, f"Item {i}")
        self.editor = self.frame(atom, "Text editor", (400, 300, 1000, 620))
        self.edit = self.fill(self.editor, "Edit", win32con.ES_MULTILINE | win32con.ES_NOHIDESEL |
                              win32con.ES_AUTOVSCROLL | win32con.WS_VSCROLL)
        for frame in (self.toolbar, self.files, self.editor):
            win32gui.UpdateWindow(frame)

    def frame(self, atom, title, rect):
        left, top, right, bottom = rect
        hwnd = win32gui.CreateWindow(atom, title, STYLE, left, top, right - left, bottom - top, 0, 0, 0, None)
        self.open += 1
        return hwnd

    def fill(self, frame, control, style):
        _, _, width, height = win32gui.GetClientRect(frame)
        hwnd = win32gui.CreateWindow(control, "", CHILD | style, 0, 0, width, height, frame, 1, 0, None)
        self.children[frame] = hwnd
        return hwnd

    def wndproc(self, hwnd, message, wparam, lparam):
        title = win32gui.GetWindowText(hwnd)
        child = self.children.get(hwnd)
        if message == win32con.WM_COMMAND:
            self.command(title, win32api.HIWORD(wparam), lparam)
            return 0
        if message == win32con.WM_CONTEXTMENU and wparam in self.names:
            # A right click on a push button: the button's DefWindowProc
            # passes WM_CONTEXTMENU up to its parent.
            tell(title, f"right-click {self.names[wparam]!r}")
            return 0
        if message == win32con.WM_SIZE and child:
            win32gui.MoveWindow(child, 0, 0, win32api.LOWORD(lparam), win32api.HIWORD(lparam), True)
        elif message == win32con.WM_SETFOCUS and child:
            win32gui.SetFocus(child)
            return 0
        elif hwnd == self.editor and message == win32con.WM_CHAR:
            return win32gui.SendMessage(self.edit, message, wparam, lparam)
        elif hwnd == self.editor and message == win32con.WM_KEYDOWN:
            if win32api.GetKeyState(win32con.VK_CONTROL) < 0 and wparam in EDITOR_KEYS:
                command, what = EDITOR_KEYS[wparam]
                win32gui.SendMessage(self.edit, command, 0, -1)
                tell(title, what)
                return 0
            return win32gui.SendMessage(self.edit, message, wparam, lparam)
        elif message == win32con.WM_DESTROY:
            self.open -= 1
            if not self.open:
                win32gui.PostQuitMessage(0)
        return win32gui.DefWindowProc(hwnd, message, wparam, lparam)

    def command(self, title, code, control):
        if control in self.names and code == win32con.BN_CLICKED:
            tell(title, f"click {self.names[control]!r}")
        elif control in self.names and code == win32con.BN_DOUBLECLICKED:
            tell(title, f"double-click {self.names[control]!r}")
        elif control == self.list and code == win32con.LBN_SELCHANGE:
            index = win32gui.SendMessage(self.list, win32con.LB_GETCURSEL, 0, 0)
            tell(title, f"select 'Item {index}'")


def main():
    Apps()
    tell("ready")
    win32gui.PumpMessages()
    return 0


if __name__ == "__main__":
    sys.exit(main())
