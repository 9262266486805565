"""Sample applications on the simulated desktop.

Each is a top-level window driven only by its window procedure, as a real
application is: queued input (mouse_event, PostMessage) reaches it at
simdesk.pump(), sent messages at once. Each keeps an ``events`` log of what it
understood, in words, for tests and demos, and paints its client area into the
window's surface (with Pillow) whenever what it shows changes, so a capture
shows it.
"""

from __future__ import annotations

import functools
import time
from collections import Counter
from dataclasses import dataclass
from typing import Optional

import pywintypes
import win32clipboard
import win32con
from simdesk import _core, create_window, paint, read_wide_string, window, write_memory

__all__ = ["ButtonPanel", "Editor", "Element", "ItemElement", "ListElement", "Rect", "ScrollList"]

_CLIENT_INSETS = (8, 31, 8, 8)


def _signed16(value: int) -> int:
    value &= 0xFFFF
    return value - 0x10000 if value & 0x8000 else value


def _client_point(lparam: int) -> tuple[int, int]:
    """GET_X_LPARAM / GET_Y_LPARAM."""
    return _signed16(lparam), _signed16(lparam >> 16)


@dataclass(frozen=True)
class Rect:
    """A screen rectangle, right/bottom exclusive, as UI Automation reports it."""

    left: int
    top: int
    right: int
    bottom: int

    def width(self) -> int:
        return self.right - self.left

    def height(self) -> int:
        return self.bottom - self.top

    def xcenter(self) -> int:
        return (self.left + self.right) // 2

    def ycenter(self) -> int:
        return (self.top + self.bottom) // 2

    def contains(self, x: int, y: int) -> bool:
        return self.left <= x < self.right and self.top <= y < self.bottom

    def __iter__(self):
        return iter((self.left, self.top, self.right, self.bottom))

    def __repr__(self) -> str:
        return f"Rect({self.left}, {self.top}, {self.right}, {self.bottom}) [{self.width()}x{self.height()}]"


class _App:
    def __init__(self, rect, title: str, class_name: str) -> None:
        self.events: list[str] = []
        self.hwnd: int = create_window(
            rect, title=title, class_name=class_name, client=_CLIENT_INSETS, wndproc=self._wndproc
        )

    def client_rect(self) -> Rect:
        """The client area in screen coordinates, where the window is now."""
        return Rect(*window(self.hwnd).client_rect)

    def paint(self) -> None:
        """Paints the client area into the window's surface."""
        client = self.client_rect()
        paint(self.hwnd, self.picture((client.width(), client.height())))

    def picture(self, size: tuple[int, int]):
        """The client area's image at `size`, as the application draws it now."""
        raise NotImplementedError

    def _wndproc(self, hwnd: int, msg: int, wparam: int, lparam: int) -> int:
        raise NotImplementedError


@functools.lru_cache(maxsize=None)
def _font(size: int):
    """A font with the accented Latin, Greek and Cyrillic letters where the
    system has one; Pillow's own otherwise."""
    from PIL import ImageFont

    try:
        return ImageFont.truetype("DejaVuSans.ttf", size)
    except OSError:
        return ImageFont.load_default(size)


# (button, what happened) of each client-area mouse button message.
_BUTTON_MESSAGES = {
    win32con.WM_LBUTTONDOWN: ("left", "down"),
    win32con.WM_LBUTTONUP: ("left", "up"),
    win32con.WM_LBUTTONDBLCLK: ("left", "double"),
    win32con.WM_RBUTTONDOWN: ("right", "down"),
    win32con.WM_RBUTTONUP: ("right", "up"),
    win32con.WM_RBUTTONDBLCLK: ("right", "double"),
    win32con.WM_MBUTTONDOWN: ("middle", "down"),
    win32con.WM_MBUTTONUP: ("middle", "up"),
    win32con.WM_MBUTTONDBLCLK: ("middle", "double"),
}


class ButtonPanel(_App):
    """A window of named push buttons laid out in rows, left to right.

    A press and a release of the same mouse button on the same push button is
    one click: ``clicks``, ``right_clicks`` or ``middle_clicks`` count them by
    name. Like a Win32 push button, the second press of a double click
    (WM_LBUTTONDBLCLK) presses the button again: a double click counts two
    clicks and one ``double_clicks``.
    """

    BUTTON_WIDTH = 100
    BUTTON_HEIGHT = 30
    MARGIN = 10  # around the grid
    GAP = 10  # between buttons

    def __init__(self, rect, buttons, *, title: str = "Buttons", columns: Optional[int] = None) -> None:
        names = list(buttons)
        if not names or len(set(names)) != len(names):
            raise ValueError("a ButtonPanel needs at least one button and distinct names")
        left, top, right, bottom = rect
        client_w = right - left - _CLIENT_INSETS[0] - _CLIENT_INSETS[2]
        client_h = bottom - top - _CLIENT_INSETS[1] - _CLIENT_INSETS[3]
        pitch_x, pitch_y = self.BUTTON_WIDTH + self.GAP, self.BUTTON_HEIGHT + self.GAP
        if columns is None:
            columns = min(len(names), max(1, (client_w - 2 * self.MARGIN + self.GAP) // pitch_x))
        # Button rects in client coordinates: the layout never changes.
        self._layout = {}
        for i, name in enumerate(names):
            row, col = divmod(i, columns)
            x, y = self.MARGIN + col * pitch_x, self.MARGIN + row * pitch_y
            self._layout[name] = Rect(x, y, x + self.BUTTON_WIDTH, y + self.BUTTON_HEIGHT)
        if any(r.right > client_w or r.bottom > client_h for r in self._layout.values()):
            raise ValueError(f"{len(names)} buttons in {columns} columns do not fit a {client_w}x{client_h} client area")

        self.clicks: Counter[str] = Counter()
        self.double_clicks: Counter[str] = Counter()
        self.right_clicks: Counter[str] = Counter()
        self.middle_clicks: Counter[str] = Counter()
        self._counters = {"left": self.clicks, "right": self.right_clicks, "middle": self.middle_clicks}
        self._pressed: dict[str, Optional[str]] = {}  # mouse button -> push button it went down on
        super().__init__(rect, title, "SimButtonPanel")
        self.paint()

    @property
    def buttons(self) -> list[str]:
        return list(self._layout)

    def button_rect(self, name: str) -> Rect:
        """The button's screen rect, where the window is now."""
        r = self._layout[name]
        client = self.client_rect()
        return Rect(client.left + r.left, client.top + r.top, client.left + r.right, client.top + r.bottom)

    BACKGROUND = (240, 240, 240)
    FACE = (225, 225, 225)
    EDGE = (173, 173, 173)
    INK = (0, 0, 0)

    def picture(self, size: tuple[int, int]):
        """Grey push buttons, each with its name."""
        from PIL import Image, ImageDraw

        image = Image.new("RGB", size, self.BACKGROUND)
        draw = ImageDraw.Draw(image)
        for name, r in self._layout.items():
            draw.rectangle((r.left, r.top, r.right - 1, r.bottom - 1), fill=self.FACE, outline=self.EDGE)
            draw.text((r.xcenter(), r.ycenter()), name, fill=self.INK, font=_font(12), anchor="mm")
        return image

    def button_at(self, x: int, y: int) -> Optional[str]:
        """The button under a client-area point, if any."""
        return next((name for name, r in self._layout.items() if r.contains(x, y)), None)

    def _wndproc(self, hwnd: int, msg: int, wparam: int, lparam: int) -> int:
        event = _BUTTON_MESSAGES.get(msg)
        if event is None:
            return _core.DefWindowProc(hwnd, msg, wparam, lparam)
        button, what = event
        name = self.button_at(*_client_point(lparam))
        if what == "double":
            if button == "left" and name is not None:
                self.double_clicks[name] += 1
                self.events.append(f"double-click {name!r}")
            what = "down"
        if what == "down":
            self._pressed[button] = name
        else:
            pressed = self._pressed.pop(button, None)
            if name is not None and pressed == name:
                self._counters[button][name] += 1
                self.events.append(f"click {name!r}" if button == "left" else f"{button}-click {name!r}")
        return 0


class ScrollList(_App):
    """A window listing "Item 0" .. "Item <count-1>", `item_height` pixels each.

    ``offset`` is the index of the first item shown. A wheel notch (120) scrolls
    `lines_per_notch` items, a positive delta toward item 0, and the list stops
    at either end. A left press and release on the same item appends its index
    to ``clicked``. ``element`` and ``item(i)`` are its UI-Automation-like elements.
    """

    def __init__(
        self, rect, count: int = 100, item_height: int = 20, lines_per_notch: int = 3, *, title: str = "List"
    ) -> None:
        if count < 0 or item_height <= 0 or lines_per_notch <= 0:
            raise ValueError("count must be >= 0, item_height and lines_per_notch > 0")
        self.count = count
        self.item_height = item_height
        self.lines_per_notch = lines_per_notch
        self.offset = 0
        self.clicked: list[int] = []
        self._pressed: Optional[int] = None
        self._wheel_rest = 0  # deltas short of a notch, kept as real lists do
        super().__init__(rect, title, "SimScrollList")
        self.element = ListElement(self)
        self.paint()

    BACKGROUND = (255, 255, 255)
    STRIPE = (242, 242, 242)  # every other item
    INK = (0, 0, 0)

    def picture(self, size: tuple[int, int]):
        """The items from ``offset`` on, striped, each with its name."""
        from PIL import Image, ImageDraw

        image = Image.new("RGB", size, self.BACKGROUND)
        draw = ImageDraw.Draw(image)
        for row in range(size[1] // self.item_height + 1):
            index = self.offset + row
            if index >= self.count:
                break
            top = row * self.item_height
            if index % 2:
                draw.rectangle((0, top, size[0] - 1, top + self.item_height - 1), fill=self.STRIPE)
            draw.text((4, top + 2), f"Item {index}", fill=self.INK, font=_font(12))
        return image

    @property
    def visible_count(self) -> int:
        """Items that fit whole in the client area."""
        return self.client_rect().height() // self.item_height

    @property
    def max_offset(self) -> int:
        return max(0, self.count - self.visible_count)

    def item(self, index: int) -> ItemElement:
        return ItemElement(self, index)

    def item_rect(self, index: int) -> Rect:
        """Where item `index` is drawn now; outside the client area when scrolled away."""
        client = self.client_rect()
        top = client.top + (index - self.offset) * self.item_height
        return Rect(client.left, top, client.right, top + self.item_height)

    def item_at(self, y: int) -> Optional[int]:
        """The item under a client-area y, if any."""
        if y < 0:
            return None
        index = self.offset + y // self.item_height
        return index if index < self.count else None

    def _scroll(self, delta: int) -> None:
        self._wheel_rest += delta
        notches = abs(self._wheel_rest) // 120 * (1 if self._wheel_rest > 0 else -1)
        self._wheel_rest -= notches * 120
        before = self.offset
        self.offset = min(max(self.offset - notches * self.lines_per_notch, 0), self.max_offset)
        self.events.append(f"wheel {delta:+d}: offset {before} -> {self.offset}")
        if self.offset != before:
            self.paint()

    def _wndproc(self, hwnd: int, msg: int, wparam: int, lparam: int) -> int:
        if msg == win32con.WM_MOUSEWHEEL:
            self._scroll(_signed16(wparam >> 16))
        elif msg in (win32con.WM_LBUTTONDOWN, win32con.WM_LBUTTONDBLCLK):
            self._pressed = self.item_at(_client_point(lparam)[1])
        elif msg == win32con.WM_LBUTTONUP:
            index = self.item_at(_client_point(lparam)[1])
            if index is not None and index == self._pressed:
                self.clicked.append(index)
                self.events.append(f"click 'Item {index}'")
            self._pressed = None
        else:
            return _core.DefWindowProc(hwnd, msg, wparam, lparam)
        return 0


class Element:
    """The UI-Automation-like face of part of a window, read live."""

    def __init__(self, hwnd: int, name: str) -> None:
        self.Name = name
        self._hwnd = hwnd

    @property
    def BoundingRectangle(self) -> Rect:
        raise NotImplementedError

    def _exists(self) -> bool:
        return bool(_core.IsWindow(self._hwnd))

    def Exists(self, maxSearchSeconds: float = 0, searchIntervalSeconds: float = 0.1) -> bool:
        deadline = time.monotonic() + maxSearchSeconds
        while not self._exists():
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            time.sleep(min(searchIntervalSeconds, left))
        return True

    def WheelUp(self, wheelTimes: int = 1) -> None:
        """Notches of WM_MOUSEWHEEL (+120) sent to the window, at this element's centre."""
        self._wheel(120, wheelTimes)

    def WheelDown(self, wheelTimes: int = 1) -> None:
        self._wheel(-120, wheelTimes)

    def _wheel(self, delta: int, times: int) -> None:
        rect = self.BoundingRectangle
        at = _core.MAKELONG(rect.xcenter(), rect.ycenter())
        for _ in range(times):
            _core.SendMessage(self._hwnd, win32con.WM_MOUSEWHEEL, _core.MAKELONG(0, delta), at)

    def __repr__(self) -> str:
        return f"{type(self).__name__}(Name={self.Name!r})"


class ListElement(Element):
    """The list itself: its bounding rectangle is the client area."""

    def __init__(self, owner: ScrollList) -> None:
        super().__init__(owner.hwnd, window(owner.hwnd).title)
        self._owner = owner

    @property
    def BoundingRectangle(self) -> Rect:
        return self._owner.client_rect()


class ItemElement(Element):
    """One item of a ScrollList; its rectangle follows the scroll offset."""

    def __init__(self, owner: ScrollList, index: int) -> None:
        super().__init__(owner.hwnd, f"Item {index}")
        self._owner = owner
        self.index = index

    @property
    def BoundingRectangle(self) -> Rect:
        return self._owner.item_rect(self.index)

    def _exists(self) -> bool:
        return super()._exists() and 0 <= self.index < self._owner.count


class Editor(_App):
    """A one-field text editor, as a real one behaves.

    ``text`` holds what was typed; ``selection`` is the selected range
    (start, end) of code points, the caret at ``end``. WM_CHAR inserts its
    character in place of the selection (a UTF-16 surrogate pair arrives as two
    messages and is joined; Enter, 13, is a line break, "\\n"; Backspace
    deletes; other control characters are ignored). WM_KEYDOWN with the control
    key down (GetKeyState, as the editor sees it) handles V paste, C copy, X
    cut and A select all; without it, Left, Right, Home, End and Delete move and
    delete. WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH set and read the text
    in UTF-16 as Windows does. After each change the text is painted into the
    window's surface, so a capture shows it.
    """

    BACKGROUND = (255, 255, 255)
    INK = (0, 0, 0)
    SELECTED = (51, 153, 255)
    PADDING = 4
    FONT_SIZE = 16

    def __init__(self, rect, text: str = "", *, title: str = "Editor") -> None:
        self.text = text
        self.selection = (len(text), len(text))
        self._high_surrogate: Optional[str] = None
        super().__init__(rect, title, "SimEditor")
        self.paint()

    @property
    def selected_text(self) -> str:
        start, end = sorted(self.selection)
        return self.text[start:end]

    # --- editing -------------------------------------------------------------

    def _replace_selection(self, new: str) -> None:
        start, end = sorted(self.selection)
        self.text = self.text[:start] + new + self.text[end:]
        self.selection = (start + len(new), start + len(new))
        self.paint()

    def _char(self, unit: int) -> None:
        ch = chr(unit)
        if 0xD800 <= unit < 0xDC00:
            self._high_surrogate = ch  # waits for its low half
            return
        if self._high_surrogate is not None:
            high, self._high_surrogate = self._high_surrogate, None
            if 0xDC00 <= unit < 0xE000:
                ch = (high + ch).encode("utf-16-le", "surrogatepass").decode("utf-16-le")
            else:
                self._replace_selection(high)  # an unpaired half stays as it came
        if unit == 13:
            ch = "\n"
        elif unit == 8:
            start, end = sorted(self.selection)
            if start == end and start > 0:
                self.selection = (start - 1, end)
            self._replace_selection("")
            return
        elif (unit < 0x20 and unit not in (9, 10)) or unit == 0x7F:
            return
        self._replace_selection(ch)

    def _key(self, vk: int) -> None:
        control = _core.GetKeyState(win32con.VK_CONTROL) < 0
        if control:
            action = {ord("V"): self.paste, ord("C"): self.copy, ord("X"): self.cut, ord("A"): self.select_all}.get(vk)
            if action is not None:
                action()
            return
        start, end = sorted(self.selection)
        caret = self.selection[1]
        if vk == win32con.VK_LEFT:
            caret = start if start != end else max(0, caret - 1)
        elif vk == win32con.VK_RIGHT:
            caret = end if start != end else min(len(self.text), caret + 1)
        elif vk == win32con.VK_HOME:
            caret = 0
        elif vk == win32con.VK_END:
            caret = len(self.text)
        elif vk == win32con.VK_DELETE:
            if start == end:
                self.selection = (start, min(len(self.text), end + 1))
            self._replace_selection("")
            return
        else:
            return
        self.selection = (caret, caret)
        self.paint()

    def select_all(self) -> None:
        self.selection = (0, len(self.text))
        self.events.append("select all")
        self.paint()

    def _clipboard(self, what: str, action) -> bool:
        """Runs `action` with the clipboard open as this window's; False when it is busy."""
        try:
            win32clipboard.OpenClipboard(self.hwnd)
        except pywintypes.error:
            self.events.append(f"{what} failed: clipboard busy")
            return False
        try:
            action()
        finally:
            win32clipboard.CloseClipboard()
        return True

    def copy(self) -> None:
        selected = self.selected_text
        if not selected:
            return  # nothing selected: the clipboard stays as it is

        def put():
            win32clipboard.EmptyClipboard()
            win32clipboard.SetClipboardData(win32con.CF_UNICODETEXT, selected)

        if self._clipboard("copy", put):
            self.events.append(f"copy {selected!r}")

    def cut(self) -> None:
        if self.selected_text:
            self.copy()
            self._replace_selection("")

    def paste(self) -> None:
        pasted = []

        def get():
            if win32clipboard.IsClipboardFormatAvailable(win32con.CF_UNICODETEXT):
                pasted.append(win32clipboard.GetClipboardData(win32con.CF_UNICODETEXT))

        if self._clipboard("paste", get) and pasted:
            self.events.append(f"paste {pasted[0]!r}")
            self._replace_selection(pasted[0])

    # --- messages ------------------------------------------------------------

    def _wndproc(self, hwnd: int, msg: int, wparam: int, lparam: int) -> int:
        if msg == win32con.WM_CHAR:
            self._char(wparam & 0xFFFF)
        elif msg == win32con.WM_KEYDOWN:
            self._key(wparam)
        elif msg == win32con.WM_SETTEXT:
            self.text = read_wide_string(lparam) if lparam else ""
            self.selection = (len(self.text), len(self.text))
            self.events.append(f"set text {self.text!r}")
            self.paint()
            return 1
        elif msg == win32con.WM_GETTEXTLENGTH:
            return len(self.text.encode("utf-16-le", "surrogatepass")) // 2
        elif msg == win32con.WM_GETTEXT:
            if wparam <= 0:
                return 0
            units = self.text.encode("utf-16-le", "surrogatepass")[: 2 * (wparam - 1)]
            write_memory(lparam, units + b"\0\0")
            return len(units) // 2
        else:
            return _core.DefWindowProc(hwnd, msg, wparam, lparam)
        return 0

    # --- painting ------------------------------------------------------------

    @classmethod
    def render(cls, text: str, size: tuple[int, int], selection: tuple[int, int] = (0, 0)):
        """The client-area image of an editor holding `text`: lines top to
        bottom, the selection highlighted."""
        from PIL import Image, ImageDraw

        image = Image.new("RGB", size, cls.BACKGROUND)
        draw = ImageDraw.Draw(image)
        font = _font(cls.FONT_SIZE)
        start, end = sorted(selection)
        y, offset = cls.PADDING, 0
        for line in text.split("\n"):
            x = cls.PADDING
            for index, ch in enumerate(line, offset):
                width = max(1, round(draw.textlength(ch, font=font)))
                if start <= index < end:
                    draw.rectangle((x, y, x + width - 1, y + cls.FONT_SIZE + 2), fill=cls.SELECTED)
                draw.text((x, y), ch, fill=cls.INK, font=font)
                x += width
            y += cls.FONT_SIZE + 4
            offset += len(line) + 1
        return image

    def picture(self, size: tuple[int, int]):
        return self.render(self.text, size, self.selection)
