"""The demo's automation run on Windows, against real windows.

The same tour as demo.py, with python.org's CPython and pywin32: a second
process (windows_apps.py) shows a toolbar of push buttons, a list of files
and a text editor, built with pywin32 from the standard controls; this
script finds them by title, reads the screen, brings them to the front,
clicks buttons by message and by real input, scrolls a list item into view
and clicks it, types into the editor, copies its text back and captures it
to a PNG file, and prints what each application saw. Last, it marks the
clicked item on the screen overlay and reads the screen with GDI
(BitBlt from the screen's device context) into a second PNG file. Both go
to build/, or to the folder given as the argument. scripts/demo_windows.sh
runs it under Wine.
"""

import json
import os
import pathlib
import queue
import subprocess
import sys
import threading
import time

import win32api
import win32clipboard
import win32con
import win32gui
import win32ui
from PIL import Image

import brelvo

HERE = pathlib.Path(__file__).resolve().parent
BUILD = HERE.parent / "build"
TIMEOUT = 10
TITLES = ("Toolbar", "Files", "Text editor")


class Rect:
    """A screen rectangle as UI Automation gives one."""

    def __init__(self, left, top, right, bottom):
        self.left, self.top, self.right, self.bottom = left, top, right, bottom

    def width(self):
        return self.right - self.left

    def height(self):
        return self.bottom - self.top

    def xcenter(self):
        return (self.left + self.right) // 2

    def ycenter(self):
        return (self.top + self.bottom) // 2

    def __iter__(self):
        return iter((self.left, self.top, self.right, self.bottom))

    def __repr__(self):
        return f"Rect({self.left}, {self.top}, {self.right}, {self.bottom})"


def client_rect(hwnd):
    left, top, right, bottom = win32gui.GetClientRect(hwnd)
    x, y = win32gui.ClientToScreen(hwnd, (left, top))
    return Rect(x, y, x + right - left, y + bottom - top)


class ListElement:
    """The list box, as a UI Automation element: its client area, turned by
    the mouse wheel."""

    def __init__(self, hwnd):
        self.hwnd = hwnd

    @property
    def BoundingRectangle(self):
        return client_rect(self.hwnd)

    def Exists(self, maxSearchSeconds=0, searchIntervalSeconds=0.1):
        return bool(win32gui.IsWindow(self.hwnd))

    def WheelUp(self, wheelTimes=1):
        self._wheel(win32con.WHEEL_DELTA, wheelTimes)

    def WheelDown(self, wheelTimes=1):
        self._wheel(-win32con.WHEEL_DELTA, wheelTimes)

    def _wheel(self, delta, times):
        box = self.BoundingRectangle
        for _ in range(times):
            brelvo.Win32(self.hwnd).scroll_wheel(tuple(box), delta=delta)


class ItemElement:
    """One item of the list box: where it is drawn now, from the list's first
    visible item and its item height."""

    def __init__(self, hwnd, index):
        self.hwnd, self.index = hwnd, index

    @property
    def BoundingRectangle(self):
        client = client_rect(self.hwnd)
        top_index = win32gui.SendMessage(self.hwnd, win32con.LB_GETTOPINDEX, 0, 0)
        height = win32gui.SendMessage(self.hwnd, win32con.LB_GETITEMHEIGHT, 0, 0)
        top = client.top + (self.index - top_index) * height
        return Rect(client.left, top, client.right, top + height)

    def Exists(self, maxSearchSeconds=0, searchIntervalSeconds=0.1):
        return bool(win32gui.IsWindow(self.hwnd))


class Applications:
    """windows_apps.py in a second process, and what it tells."""

    def __init__(self):
        self.process = subprocess.Popen([sys.executable, str(HERE / "windows_apps.py")],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True)
        self.records = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        assert self.records.get(timeout=60) == ["ready"]
        self.windows = {title: win32gui.FindWindow(None, title) for title in TITLES}

    def _read(self):
        for line in self.process.stdout:
            self.records.put(json.loads(line))

    def saw(self, count):
        """What the applications told next: `count` records, each waited for
        (until one is late), and any more that came with them."""
        seen = []
        try:
            while len(seen) < count:
                seen.append(self.records.get(timeout=TIMEOUT))
            while True:
                seen.append(self.records.get_nowait())
        except queue.Empty:
            return [what for _, what in seen]

    def close(self):
        for hwnd in self.windows.values():
            win32gui.PostMessage(hwnd, win32con.WM_CLOSE, 0, 0)
        return self.process.wait(TIMEOUT)


def section(title):
    print(f"\n== {title}")


def describe_windows(apps):
    names = {hwnd: title for title, hwnd in apps.windows.items()}
    order = []
    win32gui.EnumWindows(lambda hwnd, _: order.append(hwnd) or True, None)  # top to bottom
    for hwnd in (hwnd for hwnd in order if hwnd in names):
        print(f"  {names[hwnd]:<12} at {win32gui.GetWindowRect(hwnd)}")


def screen():
    section("screen")
    print("  primary monitor (DPI-unaware view):", brelvo._get_screen_rect(False))
    brelvo._set_dpi_aware()
    print("  primary monitor (physical pixels):  ", brelvo._get_screen_rect(False))
    print("  virtual screen:                     ", brelvo._get_screen_rect(True))


def activation(apps):
    section("bringing windows to the front")
    describe_windows(apps)
    for title in ("Files", "Toolbar"):
        brelvo.Win32(apps.windows[title]).activate()
        print(f"  after activating {title}:")
        describe_windows(apps)
    print("  foreground window:", win32gui.GetWindowText(win32gui.GetForegroundWindow()))


def buttons(apps):
    section("clicking buttons")
    toolbar = apps.windows["Toolbar"]
    button = {name: win32gui.FindWindowEx(toolbar, 0, "Button", name) for name in ("Open", "Save", "Close")}
    box = {name: win32gui.GetWindowRect(hwnd) for name, hwnd in button.items()}
    brelvo.Win32(button["Open"]).click_by_bbox(box["Open"])
    brelvo.Win32(button["Save"]).click_by_bbox(box["Save"], button="right")
    save = Rect(*box["Save"])
    brelvo.Win32(button["Save"]).double_click(save.xcenter(), save.ycenter())
    close = brelvo.Win32(button["Close"])
    close.click_by_bbox(box["Close"], move=True)  # the real cursor, a real click
    print("  toolbar saw:", "; ".join(apps.saw(4)))
    print("  cursor at:", win32api.GetCursorPos(), "over", repr(win32gui.GetWindowText(
        win32gui.WindowFromPoint(win32api.GetCursorPos()))))


def scrolling(apps):
    section("scrolling a list item into view")
    files = win32gui.FindWindowEx(apps.windows["Files"], 0, "ListBox", None)
    window, item = ListElement(files), ItemElement(files, 40)
    print("  before:", brelvo.GetElementPositionDescription(window, item), item.BoundingRectangle)
    brelvo.RollIntoView(window, item)
    print("  after: ", brelvo.GetElementPositionDescription(window, item), item.BoundingRectangle)
    print("  first item shown:", win32gui.SendMessage(files, win32con.LB_GETTOPINDEX, 0, 0))
    print("  inside the list window:", brelvo.IsElementInWindow(window, item))
    brelvo.Win32(files).click_by_bbox(tuple(item.BoundingRectangle))
    print("  list saw:", "; ".join(apps.saw(1)))
    return files, item


def clipboard_text():
    win32clipboard.OpenClipboard()
    try:
        return win32clipboard.GetClipboardData(win32con.CF_UNICODETEXT)
    finally:
        win32clipboard.CloseClipboard()


def window_text(hwnd):
    """A control's text, asked of it with WM_GETTEXT: GetWindowText does not
    ask a window of another process, and gives its caption instead."""
    length = win32gui.SendMessage(hwnd, win32con.WM_GETTEXTLENGTH, 0, 0)
    buffer = win32gui.PyMakeBuffer(2 * (length + 1))
    copied = win32gui.SendMessage(hwnd, win32con.WM_GETTEXT, length + 1, buffer)
    return bytes(buffer[:2 * copied]).decode("utf-16-le")


def editing(apps, capture_file):
    section("typing, copying and capturing")
    frame = apps.windows["Text editor"]
    edit = win32gui.FindWindowEx(frame, 0, "Edit", None)
    window = brelvo.Win32(frame)
    window.activate()
    # The line break goes through the clipboard, pasted with Ctrl+V.
    window.input("Grüße aus Zürich 😀\nΚαλημέρα, naïve café ✓", delay=0.01)
    window.shortcut_select_all()
    window.shortcut_copy()
    print("  editor saw:", "; ".join(apps.saw(3)))
    print("  editor holds:   ", repr(window_text(edit).replace("\r\n", "\n")))
    print("  clipboard holds:", repr(clipboard_text()))
    print("  keys still down:", [key for key in range(1, 256) if win32api.GetAsyncKeyState(key) < 0] or "none")
    box = win32gui.GetWindowRect(frame)
    image = brelvo.Win32(frame).capture(box)
    print(f"  captured the editor: {image.width} x {image.height} pixels, {len(image.getcolors(1 << 24))} colours")
    if len(image.getcolors(1 << 24)) == 1:
        # Wine's PrintWindow hands the window's process a device context of
        # this one, which it cannot paint into; Windows copies the window's
        # own surface. What the screen shows of it stands in.
        print("  a blank picture: Wine cannot paint another process's window into this one's bitmap;")
        print("  the editor as the screen shows it, read with GDI, stands in for it")
        image = screen_pixels(box)
    capture_file.parent.mkdir(parents=True, exist_ok=True)
    image.save(capture_file)
    print(f"  saved to {capture_file}")


def screen_pixels(box):
    """The screen inside `box`, as GDI reads it: BitBlt from the screen's
    device context into a bitmap."""
    left, top, right, bottom = box
    width, height = right - left, bottom - top
    screen_dc = win32gui.GetDC(0)
    try:
        dc = win32ui.CreateDCFromHandle(screen_dc)
        memory_dc = dc.CreateCompatibleDC()
        bitmap = win32ui.CreateBitmap()
        bitmap.CreateCompatibleBitmap(dc, width, height)
        memory_dc.SelectObject(bitmap)
        memory_dc.BitBlt((0, 0), (width, height), dc, (left, top), win32con.SRCCOPY)
        bits = bitmap.GetBitmapBits(True)
        image = Image.frombuffer("RGB", (width, height), bits, "raw", "BGRX", 0, 1)
        memory_dc.DeleteDC()
        win32gui.DeleteObject(bitmap.GetHandle())
        return image
    finally:
        win32gui.ReleaseDC(0, screen_dc)


def overlay(apps, files, item, screenshot):
    section("marking the clicked item on the overlay")
    box = item.BoundingRectangle
    # With the development switch set, every click first flashes a red point
    # where it lands, on the process-wide overlay (started on first use).
    os.environ["mlorin4_DEVELOP"] = "1"
    brelvo.Win32(files).click_by_bbox(tuple(box), pos="left")
    del os.environ["mlorin4_DEVELOP"]
    ov = brelvo.get_overlay()
    print("  overlay window:", "{2}x{3} at ({0}, {1})".format(*ov._screen), "click-through:", ov.click_through)
    hwnd = ov._hwnd
    style = win32gui.GetWindowLong(hwnd, win32con.GWL_EXSTYLE)
    print("  its extended styles:", ", ".join(name for name in ("WS_EX_LAYERED", "WS_EX_TRANSPARENT", "WS_EX_TOPMOST")
                                               if style & getattr(win32con, name)))
    ov.add_rect(box.left - 4, box.top - 4, box.right + 4, box.bottom + 4, outline="red", width=3)
    label = ov.add_circle(box.right + 30, (box.top + box.bottom) // 2, 12, outline="blue", width=4)
    label.start_blink(200)
    time.sleep(0.5)
    width, height = win32api.GetSystemMetrics(win32con.SM_CXSCREEN), win32api.GetSystemMetrics(win32con.SM_CYSCREEN)
    image = screen_pixels((0, 0, min(width, 1400), min(height, 720)))
    edge = image.getpixel((box.left - 4, box.ycenter()))
    print(f"  GDI read {image.width}x{image.height} pixels of the screen")
    print("  pixel on the rectangle's left edge:", edge, "(red)" if edge[0] > 200 > edge[1] else "")
    below = image.getpixel((box.left + 40, box.ycenter()))
    print("  pixel inside it, the list's own:", below, "(the colour key lets it through)" if below != ov.tx else "")
    print("  the list saw:", "; ".join(apps.saw(1)))
    screenshot.parent.mkdir(parents=True, exist_ok=True)
    image.save(screenshot)
    print(f"  the overlay over the desktop, read from the screen, saved to {screenshot}")
    brelvo._OverlaySingleton.close()
    ov._thread.join(5)
    print("  overlay closed:", not ov._thread.is_alive())


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else BUILD
    apps = Applications()
    try:
        screen()
        activation(apps)
        buttons(apps)
        files, item = scrolling(apps)
        editing(apps, out / "demo-windows-editor.png")
        overlay(apps, files, item, out / "demo-windows-overlay.png")
    finally:
        status = apps.close()
    print("\n== the applications' process ended with", status)
    return 0


if __name__ == "__main__":
    sys.exit(main())
