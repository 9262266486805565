# Type stubs of the brelvo extension module: every attribute its import
# defines, in the order it defines them, with the annotations the functions
# carry at run time. Parameters the module leaves unannotated are given the
# types callers pass. Installed as the stub-only package brelvo-stubs, which
# type checkers find for the single-module extension.
import ctypes as ctypes
import os as os
import queue as queue
import random as random
import re as re
import sys as sys
import threading as threading
import time as time
import tkinter
import weakref as weakref
from collections.abc import Sequence
from types import ModuleType
from typing import Any, ClassVar, Protocol, Self, TypedDict, Unpack, type_check_only
from typing import Callable as Callable
from typing import Literal as Literal
from typing import Optional as Optional
from typing import Tuple as Tuple

from PIL import Image as Image

# The host's Windows extension modules (or the simulated desktop's stand-ins).
win32gui: ModuleType
win32api: ModuleType
win32con: ModuleType
win32ui: ModuleType

tk = tkinter

if sys.platform == "win32":
    user32: ctypes.WinDLL
else:
    user32: ctypes.CDLL

GWL_EXSTYLE: int
WS_EX_LAYERED: int
WS_EX_TRANSPARENT: int
SM_CXSCREEN: int
SM_CYSCREEN: int
SM_XVIRTUALSCREEN: int
SM_YVIRTUALSCREEN: int
SM_CXVIRTUALSCREEN: int
SM_CYVIRTUALSCREEN: int

def _set_dpi_aware() -> None: ...
def _get_screen_rect(use_virtual_screen: bool) -> tuple[int, int, int, int]: ...

class _ShapeBase:
    _ov: Overlay
    _id: int
    _blink_job: str | None
    _visible: bool
    _blink_hidden: bool
    def __init__(self, overlay: Overlay, item_id: int) -> None: ...
    def set_color(self, color: str) -> None: ...
    def set_outline_color(self, color: str) -> None: ...
    def set_fill_color(self, color: str) -> None: ...
    def set_width(self, width: int) -> None: ...
    def show(self) -> None: ...
    def hide(self) -> None: ...
    def remove(self) -> None: ...
    def start_blink(self, interval_ms: int = 500) -> None: ...
    def stop_blink(self) -> None: ...
    def flash(self, times: int = 3, interval_sec: float = 0.5, keep: bool = False, end_visible: bool = True) -> None: ...
    def move_to(self, *args: Any, **kwargs: Any) -> None: ...
    def resize(self, *args: Any, **kwargs: Any) -> None: ...

class Rect(_ShapeBase):
    def move_to(self, x1: float, y1: float, x2: float, y2: float) -> None: ...  # type: ignore[override]
    def resize(self, x1: float, y1: float, x2: float, y2: float) -> None: ...  # type: ignore[override]

class Circle(_ShapeBase):
    _cx: float
    _cy: float
    _r: float
    def __init__(self, overlay: Overlay, item_id: int, cx: float, cy: float, r: float) -> None: ...
    def move_to(self, cx: float, cy: float) -> None: ...  # type: ignore[override]
    def resize(self, r: float) -> None: ...  # type: ignore[override]

class Point(_ShapeBase):
    _x: float
    _y: float
    _r: float
    def __init__(self, overlay: Overlay, item_id: int, x: float, y: float, r: float) -> None: ...
    def move_to(self, x: float, y: float) -> None: ...  # type: ignore[override]
    def resize(self, r: float) -> None: ...  # type: ignore[override]

class Overlay:
    tx: str
    bg: str
    topmost: bool
    click_through: bool
    use_virtual_screen: bool
    _screen: tuple[int, int, int, int]
    _root: tkinter.Tk | None
    _canvas: tkinter.Canvas | None
    _hwnd: int | None
    _thread: threading.Thread | None
    _q: queue.Queue[Callable[[], object]]
    _running: bool
    _queue_poll_ms: int
    def __init__(
        self,
        *,
        topmost: bool = True,
        click_through: bool = True,
        transparent_color: str = "white",
        bg_color: Optional[str] = None,
        dpi_aware: bool = True,
        use_virtual_screen: bool = True,
        queue_poll_ms: int = 10,
    ) -> None: ...
    def start(self) -> Self: ...
    def close(self) -> None: ...
    def add_rect(
        self, x1: float, y1: float, x2: float, y2: float, *, outline: str = "red", width: int = 4, fill: str = ""
    ) -> Rect: ...
    def add_circle(
        self, cx: float, cy: float, r: float, *, outline: str = "lime", width: int = 6, fill: str = ""
    ) -> Circle: ...
    def add_point(
        self, x: float, y: float, r: float = 4, *, fill: str = "yellow", outline: Optional[str] = None, width: int = 1
    ) -> Point: ...
    def set_click_through(self, enabled: bool) -> None: ...
    def _tk_thread_main(self) -> None: ...
    def _call(self, fn: Callable[[], Optional[object]], need_result: bool = False) -> Any: ...
    def _to_canvas(self, x: float, y: float) -> Tuple[float, float]: ...
    def _rect_coords(self, x1: float, y1: float, x2: float, y2: float) -> tuple[float, float, float, float]: ...

@type_check_only
class _OverlayOptions(TypedDict, total=False):
    topmost: bool
    click_through: bool
    transparent_color: str
    bg_color: Optional[str]
    dpi_aware: bool
    use_virtual_screen: bool
    queue_poll_ms: int

class _OverlaySingleton:
    _lock: ClassVar[threading.RLock]
    _instance_ref: ClassVar[weakref.ReferenceType[Overlay] | None]
    @classmethod
    def get(cls, **kwargs: Unpack[_OverlayOptions]) -> Overlay: ...
    @classmethod
    def close(cls) -> None: ...

def get_overlay(**kwargs: Unpack[_OverlayOptions]) -> Overlay: ...

GlobalKeyNames: list[str]

class Keys:
    VK_LBUTTON: int
    VK_RBUTTON: int
    VK_CANCEL: int
    VK_MBUTTON: int
    VK_XBUTTON1: int
    VK_XBUTTON2: int
    VK_BACK: int
    VK_TAB: int
    VK_CLEAR: int
    VK_RETURN: int
    VK_ENTER: int
    VK_SHIFT: int
    VK_CONTROL: int
    VK_MENU: int
    VK_PAUSE: int
    VK_CAPITAL: int
    VK_KANA: int
    VK_HANGUEL: int
    VK_HANGUL: int
    VK_JUNJA: int
    VK_FINAL: int
    VK_HANJA: int
    VK_KANJI: int
    VK_ESCAPE: int
    VK_CONVERT: int
    VK_NONCONVERT: int
    VK_ACCEPT: int
    VK_MODECHANGE: int
    VK_SPACE: int
    VK_PRIOR: int
    VK_PAGEUP: int
    VK_NEXT: int
    VK_PAGEDOWN: int
    VK_END: int
    VK_HOME: int
    VK_LEFT: int
    VK_UP: int
    VK_RIGHT: int
    VK_DOWN: int
    VK_SELECT: int
    VK_PRINT: int
    VK_EXECUTE: int
    VK_SNAPSHOT: int
    VK_INSERT: int
    VK_DELETE: int
    VK_HELP: int
    VK_0: int
    VK_1: int
    VK_2: int
    VK_3: int
    VK_4: int
    VK_5: int
    VK_6: int
    VK_7: int
    VK_8: int
    VK_9: int
    VK_A: int
    VK_B: int
    VK_C: int
    VK_D: int
    VK_E: int
    VK_F: int
    VK_G: int
    VK_H: int
    VK_I: int
    VK_J: int
    VK_K: int
    VK_L: int
    VK_M: int
    VK_N: int
    VK_O: int
    VK_P: int
    VK_Q: int
    VK_R: int
    VK_S: int
    VK_T: int
    VK_U: int
    VK_V: int
    VK_W: int
    VK_X: int
    VK_Y: int
    VK_Z: int
    VK_LWIN: int
    VK_RWIN: int
    VK_APPS: int
    VK_SLEEP: int
    VK_NUMPAD0: int
    VK_NUMPAD1: int
    VK_NUMPAD2: int
    VK_NUMPAD3: int
    VK_NUMPAD4: int
    VK_NUMPAD5: int
    VK_NUMPAD6: int
    VK_NUMPAD7: int
    VK_NUMPAD8: int
    VK_NUMPAD9: int
    VK_MULTIPLY: int
    VK_ADD: int
    VK_SEPARATOR: int
    VK_SUBTRACT: int
    VK_DECIMAL: int
    VK_DIVIDE: int
    VK_F1: int
    VK_F2: int
    VK_F3: int
    VK_F4: int
    VK_F5: int
    VK_F6: int
    VK_F7: int
    VK_F8: int
    VK_F9: int
    VK_F10: int
    VK_F11: int
    VK_F12: int
    VK_F13: int
    VK_F14: int
    VK_F15: int
    VK_F16: int
    VK_F17: int
    VK_F18: int
    VK_F19: int
    VK_F20: int
    VK_F21: int
    VK_F22: int
    VK_F23: int
    VK_F24: int
    VK_NUMLOCK: int
    VK_SCROLL: int
    VK_LSHIFT: int
    VK_RSHIFT: int
    VK_LCONTROL: int
    VK_RCONTROL: int
    VK_LMENU: int
    VK_RMENU: int
    VK_BROWSER_BACK: int
    VK_BROWSER_FORWARD: int
    VK_BROWSER_REFRESH: int
    VK_BROWSER_STOP: int
    VK_BROWSER_SEARCH: int
    VK_BROWSER_FAVORITES: int
    VK_BROWSER_HOME: int
    VK_VOLUME_MUTE: int
    VK_VOLUME_DOWN: int
    VK_VOLUME_UP: int
    VK_MEDIA_NEXT_TRACK: int
    VK_MEDIA_PREV_TRACK: int
    VK_MEDIA_STOP: int
    VK_MEDIA_PLAY_PAUSE: int
    VK_LAUNCH_MAIL: int
    VK_LAUNCH_MEDIA_SELECT: int
    VK_LAUNCH_APP1: int
    VK_LAUNCH_APP2: int
    VK_OEM_1: int
    VK_OEM_PLUS: int
    VK_OEM_COMMA: int
    VK_OEM_MINUS: int
    VK_OEM_PERIOD: int
    VK_OEM_2: int
    VK_OEM_3: int
    VK_OEM_4: int
    VK_OEM_5: int
    VK_OEM_6: int
    VK_OEM_7: int
    VK_OEM_8: int
    VK_OEM_102: int
    VK_PROCESSKEY: int
    VK_PACKET: int
    VK_ATTN: int
    VK_CRSEL: int
    VK_EXSEL: int
    VK_EREOF: int
    VK_PLAY: int
    VK_ZOOM: int
    VK_NONAME: int
    VK_PA1: int
    VK_OEM_CLEAR: int

CharacterCodes: dict[str, int]
SpecialKeyNames: dict[str, int]

def SetClipboardText(text: str) -> bool: ...

# A screen rectangle with named edges, such as a UI Automation Rect.
@type_check_only
class _Edges(Protocol):
    @property
    def left(self) -> int: ...
    @property
    def top(self) -> int: ...
    @property
    def right(self) -> int: ...
    @property
    def bottom(self) -> int: ...

# A bounding box: (left, top, right, bottom), or an object of a type named
# "Rect" with those four attributes.
_BBox = Sequence[int] | _Edges

@type_check_only
class _ElementRect(_Edges, Protocol):
    def height(self) -> int: ...
    def ycenter(self) -> int: ...

# What the element functions use of a UI Automation control.
@type_check_only
class _Element(Protocol):
    @property
    def BoundingRectangle(self) -> _ElementRect: ...

@type_check_only
class _ScrollingElement(_Element, Protocol):
    def WheelUp(self) -> object: ...
    def WheelDown(self) -> object: ...

@type_check_only
class _TargetElement(_Element, Protocol):
    def Exists(self, max_search_seconds: float, /) -> object: ...

_Position = Literal["center", "top", "bottom", "right", "left"]
_Button = Literal["left", "right", "mid"]

class Win32:
    hwnd: int
    def __init__(self, hwnd: int) -> None: ...
    @property
    def _overlay(self) -> Overlay: ...
    def activate(self) -> None: ...
    def click(self, x: int, y: int, button: _Button = "left", activate: bool = False, move: bool = False) -> None: ...
    def hover(self, x: int, y: int) -> None: ...
    def double_click(self, x: int, y: int, activate: bool = False, move: bool = False) -> None: ...
    def hover_by_bbox(self, bbox: _BBox, pos: _Position = "center", xbias: int = 0, ybias: int = 0) -> None: ...
    def click_by_bbox(
        self,
        bbox: _BBox,
        pos: _Position = "center",
        button: _Button = "left",
        double_click: bool = False,
        xbias: int = 0,
        ybias: int = 0,
        activate: bool = False,
        move: bool = False,
    ) -> None: ...
    def scroll_wheel(self, bbox: _BBox, delta: int = 120, use_safe_coord: bool = True) -> None: ...
    def input(self, content: str, delay: float = -1) -> None: ...
    def send_keys_shortcut(self, keys: str) -> None: ...
    def shortcut_paste(self) -> None: ...
    def shortcut_copy(self) -> None: ...
    def shortcut_search(self) -> None: ...
    def shortcut_select_all(self) -> None: ...
    def capture(self, bbox: Sequence[int]) -> Image.Image: ...

def RollIntoView(win: _ScrollingElement, ele: _TargetElement, equal: bool = True, bias: int = 0) -> None: ...
def CheckElementPosition(win: _Element, ele: _Element, bias: int = 0) -> dict[str, bool]: ...
def IsElementInWindow(win: _Element, ele: _Element, bias: int = 0) -> bool: ...
def GetElementPositionDescription(win: _Element, ele: _Element, bias: int = 0) -> str: ...
