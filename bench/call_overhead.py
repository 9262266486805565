"""Cost of brelvo's calls against the same behaviour written in Python.

Each row times a brelvo function or method and a pure-Python twin side by
side, in one run, with no-op platform fakes so that only the module's own work
(argument binding, global lookups, the computation) is measured. A ratio below
1.0 means brelvo is faster than the Python twin.

    .venv/bin/python bench/call_overhead.py
"""

import ctypes
import os
import timeit
import types

import brelvo


def noop(*args, **kwargs):
    return 0


PLATFORM = types.SimpleNamespace(
    ShowWindow=noop, SetWindowPos=noop, SendMessage=noop, SetCursorPos=noop, mouse_event=noop,
    ScreenToClient=lambda hwnd, point: point, MAKELONG=lambda low, high: (low & 0xFFFF) | ((high & 0xFFFF) << 16),
    GetSystemMetrics=lambda index: 1000, PostMessageW=noop, sleep=noop,
)
CONSTANTS = types.SimpleNamespace(WM_LBUTTONDOWN=0x201, WM_LBUTTONUP=0x202, MK_LBUTTON=1, WM_MOUSEWHEEL=0x20A)


class Rect:
    def __init__(self, left, top, right, bottom):
        self.left, self.top, self.right, self.bottom = left, top, right, bottom


class Element:
    def __init__(self, *edges):
        self.BoundingRectangle = Rect(*edges)


# --- Python twins -----------------------------------------------------------

win32gui = win32api = user32 = PLATFORM
win32con = CONSTANTS


class Win32:
    def __init__(self, hwnd):
        self.hwnd = hwnd

    def click(self, x: int, y: int, button="left", activate: bool = False, move: bool = False):
        if os.environ.get("mlorin4_DEVELOP"):
            raise NotImplementedError("the click marker is not measured")
        if activate:
            self.activate()
        x, y = win32gui.ScreenToClient(self.hwnd, (x, y))
        if button.lower() == "left":
            win32api.SendMessage(self.hwnd, win32con.WM_LBUTTONDOWN, win32con.MK_LBUTTON, win32api.MAKELONG(x, y))
            win32api.SendMessage(self.hwnd, win32con.WM_LBUTTONUP, 0, win32api.MAKELONG(x, y))
        else:
            raise ValueError("Invalid button")

    def scroll_wheel(self, bbox, delta=120, use_safe_coord=True):
        if type(bbox).__name__ == "Rect":
            bbox = (bbox.left, bbox.top, bbox.right, bbox.bottom)
        center_x = (bbox[0] + bbox[2]) // 2
        center_y = (bbox[1] + bbox[3]) // 2
        if use_safe_coord:
            x = bbox[0] + 20 if center_x - bbox[0] < 20 else bbox[2] - 20 if bbox[2] - center_x < 20 else center_x
            y = bbox[1] + 20 if center_y - bbox[1] < 20 else bbox[3] - 20 if bbox[3] - center_y < 20 else center_y
            x = max(bbox[0] + 5, min(bbox[2] - 5, x))
            y = max(bbox[1] + 5, min(bbox[3] - 5, y))
        else:
            x, y = center_x, center_y
        win32api.SendMessage(self.hwnd, win32con.WM_MOUSEWHEEL, win32api.MAKELONG(0, delta), win32api.MAKELONG(x, y))


def check_element_position(win, ele, bias=0):
    w, e = win.BoundingRectangle, ele.BoundingRectangle
    wt, wb, wl, wr = w.top + bias, w.bottom - bias, w.left + bias, w.right - bias
    et, eb, el, er = e.top, e.bottom, e.left, e.right
    r = {
        "ele_top_above_win_top": et < wt, "ele_bottom_below_win_bottom": eb > wb,
        "ele_completely_above_win": eb <= wt, "ele_completely_below_win": et >= wb,
        "ele_vertically_inside_win": wt <= et and eb <= wb, "win_vertically_inside_ele": et <= wt and wb <= eb,
        "ele_left_before_win_left": el < wl, "ele_right_after_win_right": er > wr,
        "ele_completely_left_of_win": er <= wl, "ele_completely_right_of_win": el >= wr,
        "ele_horizontally_inside_win": wl <= el and er <= wr, "win_horizontally_inside_ele": el <= wl and wr <= er,
    }
    r["ele_completely_inside_win"] = r["ele_vertically_inside_win"] and r["ele_horizontally_inside_win"]
    r["win_completely_inside_ele"] = r["win_vertically_inside_ele"] and r["win_horizontally_inside_ele"]
    overlap = (not (r["ele_completely_above_win"] or r["ele_completely_below_win"])
               and not (r["ele_completely_left_of_win"] or r["ele_completely_right_of_win"]))
    r["ele_and_win_overlap"] = overlap
    r["ele_and_win_separate"] = not overlap
    return r


SM_CXSCREEN, SM_CYSCREEN = 0, 1
SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN, SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN = 76, 77, 78, 79


def get_screen_rect(use_virtual_screen: bool):
    if use_virtual_screen:
        x = user32.GetSystemMetrics(SM_XVIRTUALSCREEN)
        y = user32.GetSystemMetrics(SM_YVIRTUALSCREEN)
        w = user32.GetSystemMetrics(SM_CXVIRTUALSCREEN)
        h = user32.GetSystemMetrics(SM_CYVIRTUALSCREEN)
        return x, y, w, h
    return 0, 0, user32.GetSystemMetrics(SM_CXSCREEN), user32.GetSystemMetrics(SM_CYSCREEN)


def measure(function, repeat=5, number=20000):
    return min(timeit.repeat(function, repeat=repeat, number=number)) / number


def main():
    for name in ("win32gui", "win32api", "user32", "time"):
        setattr(brelvo, name, PLATFORM)
    brelvo.win32con = CONSTANTS
    ctypes.windll = types.SimpleNamespace(user32=PLATFORM)

    win, ele = Element(0, 0, 800, 600), Element(10, 20, 200, 40)
    box = Rect(100, 100, 300, 200)
    ours, twin = brelvo.Win32(1), Win32(1)
    rows = [
        ("Win32.click (message input)", lambda: ours.click(100, 200), lambda: twin.click(100, 200)),
        ("Win32.click, keyword arguments", lambda: ours.click(x=100, y=200, button="left"),
         lambda: twin.click(x=100, y=200, button="left")),
        ("Win32.scroll_wheel (Rect box)", lambda: ours.scroll_wheel(box), lambda: twin.scroll_wheel(box)),
        ("CheckElementPosition", lambda: brelvo.CheckElementPosition(win, ele),
         lambda: check_element_position(win, ele)),
        ("_get_screen_rect(True)", lambda: brelvo._get_screen_rect(True), lambda: get_screen_rect(True)),
    ]
    print(f"{'call':<34} {'brelvo':>10} {'python':>10} {'ratio':>7}")
    for name, brelvo_call, python_call in rows:
        ours_time, twin_time = measure(brelvo_call), measure(python_call)
        print(f"{name:<34} {ours_time * 1e6:>8.2f}us {twin_time * 1e6:>8.2f}us {ours_time / twin_time:>7.2f}")


if __name__ == "__main__":
    main()
