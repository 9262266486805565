"""UI-Automation-like elements of the simulated desktop's windows.

An element has what brelvo's element geometry reads (``Name``,
``BoundingRectangle``, ``Exists``, ``WheelUp``, ``WheelDown``) and, for a
window or a standard control, its ``ControlType`` (as uiautomation names
them), ``NativeWindowHandle`` and ``GetChildren()``; a list box's children
are its items. Everything is read live from the desktop. Rectangles are in
physical screen pixels, as UI Automation reports them.
"""

from __future__ import annotations

import time
from dataclasses import dataclass
from typing import Iterator, Optional

import win32con
from simdesk import _core, window

__all__ = ["Element", "ListItemElement", "MenuBarElement", "MenuItemElement", "Rect", "WindowElement", "element"]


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

    def __iter__(self) -> Iterator[int]:
        return iter((self.left, self.top, self.right, self.bottom))

    def __repr__(self) -> str:
        return f"Rect({self.left}, {self.top}, {self.right}, {self.bottom}) [{self.width()}x{self.height()}]"


class Element:
    """The UI-Automation-like face of a window or part of one, read live."""

    Name: str
    ControlType: str = "CustomControl"

    def __init__(self, hwnd: int) -> None:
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


# uiautomation's control types of the standard controls; buttons by their style.
_CONTROL_TYPES = {
    "edit": "EditControl",
    "static": "TextControl",
    "listbox": "ListControl",
    "combolbox": "ListControl",
    "combobox": "ComboBoxControl",
    "scrollbar": "ScrollBarControl",
}
_CB_GETCOMBOBOXINFO = 0x164
_BUTTON_TYPES = {
    win32con.BS_CHECKBOX: "CheckBoxControl",
    win32con.BS_AUTOCHECKBOX: "CheckBoxControl",
    win32con.BS_3STATE: "CheckBoxControl",
    win32con.BS_AUTO3STATE: "CheckBoxControl",
    win32con.BS_RADIOBUTTON: "RadioButtonControl",
    win32con.BS_AUTORADIOBUTTON: "RadioButtonControl",
    win32con.BS_GROUPBOX: "GroupControl",
}


def _label(text: str) -> str:
    """A control's text as UI Automation names it: without its "&" prefixes."""
    return text.replace("&&", "\0").replace("&", "").replace("\0", "&")


class WindowElement(Element):
    """The element of a window or a standard control."""

    def __init__(self, hwnd: int) -> None:
        super().__init__(hwnd)

    @property
    def NativeWindowHandle(self) -> int:
        return self._hwnd

    @property
    def ControlType(self) -> str:  # type: ignore[override]
        info = window(self._hwnd)
        kind = info.class_name.lower()
        if kind == "button":
            return _BUTTON_TYPES.get(info.style & 0xF, "ButtonControl")
        return _CONTROL_TYPES.get(kind, "WindowControl" if info.parent == 0 else "PaneControl")

    @property
    def Name(self) -> str:  # type: ignore[override]
        """The window text; an edit or list box is named by the static text
        just before it (its label), as UI Automation names them."""
        if self.ControlType in ("EditControl", "ListControl", "ComboBoxControl"):
            before = _core.GetWindow(self._hwnd, win32con.GW_HWNDPREV)
            if before and window(before).class_name.lower() == "static":
                return _label(_core.GetWindowText(before))
            return ""
        return _label(_core.GetWindowText(self._hwnd))

    @property
    def BoundingRectangle(self) -> Rect:
        return Rect(*window(self._hwnd).rect)

    def GetChildren(self) -> list[Element]:
        """The child windows' elements, in Z-order, after the menu bar's if
        the window has one; a list box's items; a combo box's edit and list (a
        drop-down list is its own top-level window)."""
        if self.ControlType == "ListControl":
            count = _core.SendMessage(self._hwnd, win32con.LB_GETCOUNT)
            return [ListItemElement(self._hwnd, i) for i in range(count)]
        children: list[Element] = [MenuBarElement(self._hwnd)] if _core.menu_bar(self._hwnd) else []
        child = _core.GetWindow(self._hwnd, win32con.GW_CHILD)
        while child:
            children.append(WindowElement(child))
            child = _core.GetWindow(child, win32con.GW_HWNDNEXT)
        if self.ControlType == "ComboBoxControl":
            info = bytearray(64)
            info[:4] = (64).to_bytes(4, "little")
            _core.SendMessage(self._hwnd, _CB_GETCOMBOBOXINFO, 0, info)
            drop_list = int.from_bytes(info[56:64], "little")
            if drop_list and all(child.NativeWindowHandle != drop_list for child in children):
                children.append(WindowElement(drop_list))
        return children


class ListItemElement(Element):
    """One item of a list box; its rectangle follows the list's scrolling."""

    ControlType = "ListItemControl"

    def __init__(self, hwnd: int, index: int) -> None:
        super().__init__(hwnd)
        self.index = index

    @property
    def Name(self) -> str:  # type: ignore[override]
        length = _core.SendMessage(self._hwnd, win32con.LB_GETTEXTLEN, self.index)
        if length < 0:
            return ""
        buffer = bytearray(2 * (length + 1))
        _core.SendMessage(self._hwnd, win32con.LB_GETTEXT, self.index, buffer)
        return bytes(buffer[: 2 * length]).decode("utf-16-le", "surrogatepass")

    @property
    def BoundingRectangle(self) -> Rect:
        rect = bytearray(16)
        _core.SendMessage(self._hwnd, win32con.LB_GETITEMRECT, self.index, rect)
        left, top, right, bottom = (int.from_bytes(rect[i : i + 4], "little", signed=True) for i in range(0, 16, 4))
        origin_x, origin_y = window(self._hwnd).client_rect[:2]
        return Rect(origin_x + left, origin_y + top, origin_x + right, origin_y + bottom)

    def _exists(self) -> bool:
        return super()._exists() and 0 <= self.index < _core.SendMessage(self._hwnd, win32con.LB_GETCOUNT)


_MENU_BAR_HEIGHT = 20  # SM_CYMENU


class MenuBarElement(Element):
    """A window's menu bar, in its frame; its children are its items."""

    ControlType = "MenuBarControl"
    Name = "Application"

    @property
    def BoundingRectangle(self) -> Rect:
        left, top, right, _ = window(self._hwnd).client_rect
        return Rect(left, top - _MENU_BAR_HEIGHT, right, top)  # the band above the client area

    def GetChildren(self) -> list[Element]:
        entries = _core.menu_items(_core.menu_bar(self._hwnd)) or []
        return [MenuItemElement(self._hwnd, i) for i in range(len(entries))]

    def _exists(self) -> bool:
        return super()._exists() and _core.menu_bar(self._hwnd) != 0


class MenuItemElement(Element):
    """One item of a window's menu bar, named by its text without the mnemonic's "&"."""

    ControlType = "MenuItemControl"

    def __init__(self, hwnd: int, index: int) -> None:
        super().__init__(hwnd)
        self.index = index

    def _entry(self) -> Optional[tuple]:
        entries = _core.menu_items(_core.menu_bar(self._hwnd)) or []
        return entries[self.index] if 0 <= self.index < len(entries) else None

    @property
    def Name(self) -> str:  # type: ignore[override]
        entry = self._entry()
        return _label(entry[0]).split("\t")[0] if entry else ""

    @property
    def BoundingRectangle(self) -> Rect:
        if not self._exists():
            return Rect(0, 0, 0, 0)
        return Rect(*_core.GetMenuItemRect(self._hwnd, _core.menu_bar(self._hwnd), self.index)[1])

    def _exists(self) -> bool:
        return super()._exists() and self._entry() is not None


def element(hwnd: int) -> WindowElement:
    """The element of a window or standard control."""
    return WindowElement(hwnd)
