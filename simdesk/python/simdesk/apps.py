"""Sample applications on the simulated desktop.

Each is built as a Windows program builds itself: a window class registered
with RegisterClass, a window made with CreateWindowEx and painted once with
UpdateWindow, driven only by its window procedure. Queued input
(mouse_event, PostMessage) reaches it at simdesk.pump(), sent messages at
once. Each keeps an ``events`` log of what it understood, in words, for tests
and demos. The button panel and the list paint their client area into the
window's surface (with Pillow) whenever what they show changes; the editor
is an Edit control, which paints itself.
"""

from __future__ import annotations

from collections import Counter
from typing import Any, Callable, ClassVar, Optional

import pywintypes
import win32clipboard
import win32con
import win32gui
from simdesk import _core, paint, window
from simdesk._fonts import font as _font
from simdesk.elements import Element, Rect

__all__ = ["ButtonPanel", "Editor", "Element", "ItemElement", "ListElement", "Rect", "ScrollList"]

_STYLE = win32con.WS_OVERLAPPEDWINDOW | win32con.WS_VISIBLE
_CLIENT_INSETS = (8, 31, 8, 8)  # the frame of that style around the client area
_ERROR_CLASS_ALREADY_EXISTS = 1410


def _signed16(value: int) -> int:
    value &= 0xFFFF
    return value - 0x10000 if value & 0x8000 else value


def _client_point(lparam: int) -> tuple[int, int]:
    """GET_X_LPARAM / GET_Y_LPARAM."""
    return _signed16(lparam), _signed16(lparam >> 16)


class _App:
    """An application's top-level window, of the class CLASS_NAME, whose
    messages reach the application's ``_wndproc``."""

    CLASS_NAME: ClassVar[str]
    BACKGROUND_BRUSH: ClassVar[int] = win32con.COLOR_WINDOW + 1
    # The application of each window, found by handle; the one being created
    # meets its first messages before CreateWindowEx has returned its handle.
    _by_handle: ClassVar[dict[int, _App]] = {}
    _creating: ClassVar[Optional[_App]] = None

    def __init__(self, rect, title: str) -> None:
        self.events: list[str] = []
        self._register()
        left, top, right, bottom = rect
        _App._creating = self
        try:
            self.hwnd: int = win32gui.CreateWindowEx(
                0, self.CLASS_NAME, title, _STYLE, left, top, right - left, bottom - top, 0, 0, 0, None
            )
        finally:
            _App._creating = None
        win32gui.UpdateWindow(self.hwnd)

    @classmethod
    def _register(cls) -> None:
        """Registers the class once per desktop (a reset forgets it)."""
        wc = win32gui.WNDCLASS()
        wc.lpszClassName = cls.CLASS_NAME
        wc.style = win32con.CS_DBLCLKS
        wc.hbrBackground = cls.BACKGROUND_BRUSH
        wc.lpfnWndProc = _App._dispatch
        try:
            win32gui.RegisterClass(wc)
        except pywintypes.error as error:
            if error.winerror != _ERROR_CLASS_ALREADY_EXISTS:
                raise

    @staticmethod
    def _dispatch(hwnd: int, msg: int, wparam: int, lparam: int) -> int:
        if msg == win32con.WM_NCCREATE and _App._creating is not None:
            _App._by_handle[hwnd] = _App._creating
        app = _App._by_handle.get(hwnd)
        if msg == win32con.WM_NCDESTROY:
            _App._by_handle.pop(hwnd, None)
        if app is None:
            return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)
        return app._wndproc(hwnd, msg, wparam, lparam)

    def client_rect(self) -> Rect:
        """The client area in screen coordinates, where the window is now."""
        return Rect(*window(self.hwnd).client_rect)

    def _wndproc(self, hwnd: int, msg: int, wparam: int, lparam: int) -> int:
        raise NotImplementedError


class _Painted(_App):
    """An application that draws its client area with Pillow, on WM_PAINT
    and whenever what it shows changes."""

    def paint(self) -> None:
        """Paints the client area into the window's surface."""
        client = self.client_rect()
        paint(self.hwnd, self.picture((client.width(), client.height())))

    def picture(self, size: tuple[int, int]) -> Any:
        """The client area's image at `size`, as the application draws it now."""
        raise NotImplementedError

    def _default(self, hwnd: int, msg: int, wparam: int, lparam: int) -> int:
        if msg == win32con.WM_PAINT:
            self.paint()
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)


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


class ButtonPanel(_Painted):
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
        super().__init__(rect, title)

    @property
    def buttons(self) -> list[str]:
        return list(self._layout)

    def button_rect(self, name: str) -> Rect:
        """The button's screen rect, where the window is now."""
        r = self._layout[name]
        client = self.client_rect()
        return Rect(client.left + r.left, client.top + r.top, client.left + r.right, client.top + r.bottom)

    CLASS_NAME = "SimButtonPanel"
    BACKGROUND_BRUSH = win32con.COLOR_BTNFACE + 1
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
            return self._default(hwnd, msg, wparam, lparam)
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


class ScrollList(_Painted):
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
        super().__init__(rect, title)
        self.element = ListElement(self)

    CLASS_NAME = "SimScrollList"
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
            return self._default(hwnd, msg, wparam, lparam)
        return 0


class ListElement(Element):
    """The list itself: its bounding rectangle is the client area."""

    ControlType = "ListControl"

    def __init__(self, owner: ScrollList) -> None:
        super().__init__(owner.hwnd)
        self.Name = window(owner.hwnd).title
        self._owner = owner

    @property
    def BoundingRectangle(self) -> Rect:
        return self._owner.client_rect()


class ItemElement(Element):
    """One item of a ScrollList; its rectangle follows the scroll offset."""

    ControlType = "ListItemControl"

    def __init__(self, owner: ScrollList, index: int) -> None:
        super().__init__(owner.hwnd)
        self.Name = f"Item {index}"
        self._owner = owner
        self.index = index

    @property
    def BoundingRectangle(self) -> Rect:
        return self._owner.item_rect(self.index)

    def _exists(self) -> bool:
        return super()._exists() and 0 <= self.index < self._owner.count




def _utf16_length(text: str) -> int:
    return len(text.encode("utf-16-le", "surrogatepass")) // 2


class Editor(_App):
    """A text editor, as a real one is built: a frame window whose client
    area is a multiline Edit control (``edit``), as Notepad's is.

    The frame passes what is sent or posted to it on to its Edit control:
    typed characters (WM_CHAR; control characters other than Backspace, Tab
    and Enter are dropped), keys (WM_KEYDOWN: the arrows, Home, End, Delete)
    and its text (WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH: the frame's own
    text stays its title). Its shortcuts are accelerators: WM_KEYDOWN of V,
    C, X or A with the control key down (GetKeyState, as the editor sees it)
    pastes, copies, cuts or selects all, through the clipboard held as the
    editor's. Real keyboard input goes to the Edit control, which has the
    focus while the editor is active, and which takes Ctrl+V and the others
    itself. ``text`` is the Edit control's text with line breaks as "\n";
    ``selection`` is the selected range (start, end) of code points of it,
    the caret at ``end``.
    """

    CLASS_NAME = "SimEditor"
    BACKGROUND = (255, 255, 255)
    EDIT_STYLE = win32con.WS_CHILD | win32con.WS_VISIBLE | win32con.ES_MULTILINE | win32con.ES_NOHIDESEL

    def __init__(self, rect, text: str = "", *, title: str = "Editor") -> None:
        self._initial = text
        self.edit = 0
        super().__init__(rect, title)

    # --- what it holds ---------------------------------------------------------

    @property
    def text(self) -> str:
        return win32gui.GetWindowText(self.edit).replace("\r\n", "\n")

    @property
    def selection(self) -> tuple[int, int]:
        raw = win32gui.GetWindowText(self.edit)
        packed = win32gui.SendMessage(self.edit, win32con.EM_GETSEL)
        units = raw.encode("utf-16-le", "surrogatepass")

        def points(offset: int) -> int:
            before = units[: 2 * offset].decode("utf-16-le", "surrogatepass")
            return len(before.replace("\r\n", "\n"))

        return points(packed & 0xFFFF), points((packed >> 16) & 0xFFFF)

    @property
    def selected_text(self) -> str:
        start, end = sorted(self.selection)
        return self.text[start:end]

    # --- its shortcuts -----------------------------------------------------------

    def select_all(self) -> None:
        win32gui.SendMessage(self.edit, win32con.EM_SETSEL, 0, -1)
        self.events.append("select all")

    def _clipboard(self, what: str, action: Callable[[], None]) -> bool:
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

        def put() -> None:
            win32clipboard.EmptyClipboard()
            win32clipboard.SetClipboardData(win32con.CF_UNICODETEXT, selected)

        if self._clipboard("copy", put):
            self.events.append(f"copy {selected!r}")

    def cut(self) -> None:
        if self.selected_text:
            self.copy()
            win32gui.SendMessage(self.edit, win32con.EM_REPLACESEL, 1, "")

    def paste(self) -> None:
        pasted = []

        def get() -> None:
            if win32clipboard.IsClipboardFormatAvailable(win32con.CF_UNICODETEXT):
                pasted.append(win32clipboard.GetClipboardData(win32con.CF_UNICODETEXT))

        if self._clipboard("paste", get) and pasted:
            self.events.append(f"paste {pasted[0]!r}")
            win32gui.SendMessage(self.edit, win32con.EM_REPLACESEL, 1, pasted[0])

    # --- messages ----------------------------------------------------------------

    _SHORTCUTS: ClassVar[dict[int, Callable[[Editor], None]]] = {
        ord("V"): paste, ord("C"): copy, ord("X"): cut, ord("A"): select_all,
    }
    _PASSED_ON = (win32con.WM_KEYDOWN, win32con.WM_SETTEXT, win32con.WM_GETTEXT, win32con.WM_GETTEXTLENGTH)

    def _wndproc(self, hwnd: int, msg: int, wparam: int, lparam: int) -> int:
        if msg == win32con.WM_CREATE:
            client = win32gui.GetClientRect(hwnd)
            self.edit = win32gui.CreateWindowEx(
                0, "Edit", self._initial, self.EDIT_STYLE, 0, 0, client[2], client[3], hwnd, 1, 0, None
            )
            end = _utf16_length(self._initial)
            win32gui.SendMessage(self.edit, win32con.EM_SETSEL, end, end)
            return 0
        if msg == win32con.WM_SIZE and self.edit:
            win32gui.MoveWindow(self.edit, 0, 0, lparam & 0xFFFF, (lparam >> 16) & 0xFFFF, True)
            return 0
        if msg == win32con.WM_SETFOCUS and self.edit:
            win32gui.SetFocus(self.edit)
            return 0
        if msg == win32con.WM_KEYDOWN and _core.GetKeyState(win32con.VK_CONTROL) < 0:
            shortcut = self._SHORTCUTS.get(wparam)
            if shortcut is not None:
                shortcut(self)
            return 0
        if msg == win32con.WM_CHAR:
            if wparam >= 0x20 or wparam in (8, 9, 10, 13):
                win32gui.SendMessage(self.edit, msg, wparam, lparam)
            return 0
        if msg in self._PASSED_ON and self.edit:
            result = win32gui.SendMessage(self.edit, msg, wparam, lparam)
            if msg == win32con.WM_SETTEXT:
                self.events.append(f"set text {self.text!r}")
            return result
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    # --- painting ----------------------------------------------------------------

    @classmethod
    def render(cls, text: str, size: tuple[int, int], selection: tuple[int, int] = (0, 0)) -> Any:
        """The client-area image of an editor of that size holding `text`,
        `selection` (code points) selected: as its Edit control paints it,
        drawn by an Edit control made for the purpose, hidden, and destroyed."""
        from PIL import Image

        style = cls.EDIT_STYLE & ~win32con.WS_CHILD & ~win32con.WS_VISIBLE | win32con.WS_POPUP
        edit = win32gui.CreateWindowEx(0, "Edit", text, style, 0, 0, size[0], size[1], 0, 0, 0, None)
        try:
            start, end = (_utf16_length(text[:i]) for i in selection)
            win32gui.SendMessage(edit, win32con.EM_SETSEL, start, end)
            width, height, rgb = _core.surface(edit, True)
            return Image.frombytes("RGB", (width, height), rgb)
        finally:
            win32gui.DestroyWindow(edit)
