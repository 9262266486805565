"""The baseline: brelvo's functions written as straightforward Python.

Each function here does what its brelvo counterpart does, step for step, and
reads the same module-level names at each use (`win32gui`, `win32api`,
`win32con`, `time`, `user32`, ...), which the benchmark binds to the same
no-op platform it gives brelvo. It is the code a Python developer would have
written instead of the extension; the benchmark compares the two.
"""

import ctypes
import os
import re

SM_CXSCREEN, SM_CYSCREEN = 0, 1
SM_XVIRTUALSCREEN, SM_YVIRTUALSCREEN, SM_CXVIRTUALSCREEN, SM_CYVIRTUALSCREEN = 76, 77, 78, 79

# Bound by the benchmark.
win32gui = win32api = win32con = user32 = time = random = None
SpecialKeyNames = CharacterCodes = GlobalKeyNames = SetClipboardText = None


def _get_screen_rect(use_virtual_screen: bool):
    if use_virtual_screen:
        x = user32.GetSystemMetrics(SM_XVIRTUALSCREEN)
        y = user32.GetSystemMetrics(SM_YVIRTUALSCREEN)
        w = user32.GetSystemMetrics(SM_CXVIRTUALSCREEN)
        h = user32.GetSystemMetrics(SM_CYVIRTUALSCREEN)
        return x, y, w, h
    return 0, 0, user32.GetSystemMetrics(SM_CXSCREEN), user32.GetSystemMetrics(SM_CYSCREEN)


class Win32:
    def __init__(self, hwnd):
        self.hwnd = hwnd

    def activate(self):
        win32gui.ShowWindow(self.hwnd, 1)
        win32gui.SetWindowPos(self.hwnd, -1, 0, 0, 0, 0, 3)
        win32gui.SetWindowPos(self.hwnd, -2, 0, 0, 0, 0, 3)

    def click(self, x: int, y: int, button="left", activate: bool = False, move: bool = False):
        if os.environ.get("mlorin4_DEVELOP"):
            raise NotImplementedError("the click marker is not measured")
        if activate:
            self.activate()
        if move:
            self.activate()
            win32api.SetCursorPos((x, y))
            if button.lower() == "left":
                down, up = win32con.MOUSEEVENTF_LEFTDOWN, win32con.MOUSEEVENTF_LEFTUP
            elif button.lower() == "right":
                down, up = win32con.MOUSEEVENTF_RIGHTDOWN, win32con.MOUSEEVENTF_RIGHTUP
            elif button.lower() == "mid":
                down, up = win32con.MOUSEEVENTF_MIDDLEDOWN, win32con.MOUSEEVENTF_MIDDLEUP
            else:
                raise ValueError("Invalid button")
            win32api.mouse_event(down, 0, 0)
            time.sleep(0.05)
            win32api.mouse_event(up, 0, 0)
            return
        cx, cy = win32gui.ScreenToClient(self.hwnd, (x, y))
        if button.lower() == "left":
            down, state, up = win32con.WM_LBUTTONDOWN, win32con.MK_LBUTTON, win32con.WM_LBUTTONUP
        elif button.lower() == "right":
            down, state, up = win32con.WM_RBUTTONDOWN, win32con.MK_RBUTTON, win32con.WM_RBUTTONUP
        elif button.lower() == "mid":
            down, state, up = win32con.WM_MBUTTONDOWN, win32con.MK_MBUTTON, win32con.WM_MBUTTONUP
        else:
            raise ValueError("Invalid button")
        win32api.SendMessage(self.hwnd, down, state, win32api.MAKELONG(cx, cy))
        win32api.SendMessage(self.hwnd, up, 0, win32api.MAKELONG(cx, cy))

    def hover(self, x: int, y: int):
        x, y = win32gui.ScreenToClient(self.hwnd, (x, y))
        ctypes.windll.user32.PostMessageW(self.hwnd, win32con.WM_MOUSEMOVE, 0, win32api.MAKELONG(x, y))

    def double_click(self, x: int, y: int, activate: bool = False, move: bool = False):
        if activate:
            self.activate()
        if move:
            self.activate()
            win32api.SetCursorPos((x, y))
            for _ in range(2):
                win32api.mouse_event(win32con.MOUSEEVENTF_LEFTDOWN, x, y)
                win32api.mouse_event(win32con.MOUSEEVENTF_LEFTUP, x, y)
            return
        cx, cy = win32gui.ScreenToClient(self.hwnd, (x, y))
        win32api.SendMessage(self.hwnd, win32con.WM_LBUTTONDBLCLK, win32con.MK_LBUTTON, win32api.MAKELONG(cx, cy))

    @staticmethod
    def _point(bbox, pos, corners_only):
        if type(bbox).__name__ == "Rect":
            bbox = (bbox.left, bbox.top, bbox.right, bbox.bottom)
        left, top, right, bottom = bbox
        pos = pos.lower()
        if pos == "center":
            return (left + right) // 2, (top + bottom) // 2
        if pos == "top":
            return (left + right) // 2, top
        if pos == "bottom":
            return (left + right) // 2, bottom
        if pos == "right":
            return right, (top + bottom) // 2
        if pos == "left":
            return left, (top + bottom) // 2
        if pos == "lefttop":
            return left, top
        if pos == "leftbottom":
            return left, bottom
        if pos == "righttop":
            return right, top
        if pos == "rightbottom":
            return right, bottom
        if not corners_only:
            if pos == "rightcenter":
                return right, (top + bottom) // 2
            if pos == "leftcenter":
                return left, (top + bottom) // 2
            if pos == "topcenter":
                return (left + right) // 2, top
            if pos == "bottomcenter":
                return (left + right) // 2, bottom
        raise ValueError("Invalid position")

    def hover_by_bbox(self, bbox, pos="center", xbias: int = 0, ybias: int = 0):
        x, y = self._point(bbox, pos, False)
        self.hover(x + (xbias or 0), y + (ybias or 0))

    def click_by_bbox(self, bbox, pos="center", button="left", double_click: bool = False, xbias: int = 0,
                      ybias: int = 0, activate: bool = False, move: bool = False):
        x, y = self._point(bbox, pos, True)
        x, y = x + (xbias or 0), y + (ybias or 0)
        if double_click:
            self.double_click(x, y, activate, move=move)
        else:
            self.click(x, y, button, activate, move=move)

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

    def input(self, content: str, delay: float = -1):
        for char in content:
            try:
                if char == "\n":
                    SetClipboardText("\n")
                    self.shortcut_paste()
                    continue
                code = ord(char)
                if code <= 0xFFFF:
                    win32api.SendMessage(self.hwnd, win32con.WM_CHAR, code, 0)
                else:
                    units = char.encode("utf-16-le")
                    win32api.SendMessage(self.hwnd, win32con.WM_CHAR, int.from_bytes(units[:2], "little"), 0)
                    win32api.SendMessage(self.hwnd, win32con.WM_CHAR, int.from_bytes(units[2:], "little"), 0)
            except Exception as e:
                print(f"Error processing character '{char}': {e}")
            if delay <= 0:
                time.sleep(random.uniform(0.01, 0.05))
            else:
                time.sleep(delay)

    def send_keys_shortcut(self, keys: str):
        pressed = []
        try:
            for key in re.findall(r"\{(.*?)\}", keys):
                code = SpecialKeyNames.get(key.upper(), CharacterCodes.get(key))
                if key.upper() in GlobalKeyNames:
                    win32api.keybd_event(code, 0, 0, 0)
                    pressed.append(code)
                elif code is not None:
                    win32api.PostMessage(self.hwnd, win32con.WM_KEYDOWN, code, 0)
                    pressed.append(code)
                    time.sleep(0.05)
        finally:
            _release(pressed)
        time.sleep(0.1)

    def _shortcut(self, letter):
        control = SpecialKeyNames["CTRL"]
        chosen = os.getenv("MLORINX_CTRL")
        if chosen:
            control = SpecialKeyNames.get(chosen.upper(), control)
        win32api.keybd_event(control, 0, 0, 0)
        pressed = [control]
        try:
            time.sleep(0.1)
            win32gui.SendMessage(self.hwnd, win32con.WM_KEYDOWN, letter, 0)
            pressed.append(letter)
        finally:
            _release(pressed)
        time.sleep(0.1)

    def shortcut_paste(self):
        self._shortcut(86)

    def shortcut_copy(self):
        self._shortcut(67)


def _release(codes):
    """Releases the keys last first; one failing release does not keep the others down."""
    if codes:
        try:
            win32api.keybd_event(codes[-1], 0, win32con.KEYEVENTF_KEYUP, 0)
        finally:
            _release(codes[:-1])


def CheckElementPosition(win, ele, bias=0):
    w, e = win.BoundingRectangle, ele.BoundingRectangle
    wt, wb, wl, wr = w.top + bias, w.bottom - bias, w.left + bias, w.right - bias
    et, eb, el, er = e.top, e.bottom, e.left, e.right
    r = {
        "ele_top_above_win_top": et < wt,
        "ele_bottom_below_win_bottom": eb > wb,
        "ele_completely_above_win": eb <= wt,
        "ele_completely_below_win": et >= wb,
        "ele_vertically_inside_win": wt <= et and eb <= wb,
        "win_vertically_inside_ele": et <= wt and wb <= eb,
        "ele_left_before_win_left": el < wl,
        "ele_right_after_win_right": er > wr,
        "ele_completely_left_of_win": er <= wl,
        "ele_completely_right_of_win": el >= wr,
        "ele_horizontally_inside_win": wl <= el and er <= wr,
        "win_horizontally_inside_ele": el <= wl and wr <= er,
    }
    r["ele_completely_inside_win"] = r["ele_vertically_inside_win"] and r["ele_horizontally_inside_win"]
    r["win_completely_inside_ele"] = r["win_vertically_inside_ele"] and r["win_horizontally_inside_ele"]
    overlap = (not (r["ele_completely_above_win"] or r["ele_completely_below_win"])
               and not (r["ele_completely_left_of_win"] or r["ele_completely_right_of_win"]))
    r["ele_and_win_overlap"] = overlap
    r["ele_and_win_separate"] = not overlap
    return r


def IsElementInWindow(win, ele, bias=0):
    return CheckElementPosition(win, ele, bias)["ele_vertically_inside_win"]


_DESCRIPTIONS = (
    ("ele_completely_inside_win", "元素完全在窗口内部"),
    ("win_completely_inside_ele", "窗口完全在元素内部"),
    ("ele_completely_above_win", "元素完全在窗口上方"),
    ("ele_completely_below_win", "元素完全在窗口下方"),
    ("ele_completely_left_of_win", "元素完全在窗口左侧"),
    ("ele_completely_right_of_win", "元素完全在窗口右侧"),
)
_OVERLAP_PHRASES = (
    ("ele_top_above_win_top", "元素顶部高于窗口顶部"),
    ("ele_bottom_below_win_bottom", "元素底部低于窗口底部"),
    ("ele_left_before_win_left", "元素左边超出窗口左边"),
    ("ele_right_after_win_right", "元素右边超出窗口右边"),
)


def GetElementPositionDescription(win, ele, bias=0):
    r = CheckElementPosition(win, ele, bias)
    for key, text in _DESCRIPTIONS:
        if r[key]:
            return text
    phrases = [phrase for key, phrase in _OVERLAP_PHRASES if r[key]]
    if phrases:
        return "元素与窗口重叠，" + "，".join(phrases)
    return "元素与窗口重叠"
