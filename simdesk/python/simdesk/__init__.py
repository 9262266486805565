"""A simulated Windows desktop, for hosts without Windows.

The state (monitors, DPI, windows, Z-order, cursor, buttons, message queue)
lives in the C++ core, process-global like the real desktop. The face modules
(win32gui, win32api, win32con, win32ui, pywintypes) re-export its Windows-module
calls, and install() gives ctypes a ``windll`` whose user32/kernel32 are the core.

This module is the scene API: tests build a desktop with it and read it back.
Coordinates are physical pixels; rects are (left, top, right, bottom) except
monitors, which are given as (x, y, width, height).
"""

from __future__ import annotations

import ctypes
from dataclasses import dataclass
from typing import Callable, Iterable, Optional

from simdesk import _core

__all__ = [
    "WindowInfo",
    "advance_clock",
    "buttons_down",
    "clear_messages",
    "create_window",
    "cursor",
    "destroy_window",
    "dpi_aware",
    "install",
    "messages",
    "pump",
    "reset",
    "set_monitors",
    "set_wndproc",
    "window",
    "z_order",
]

Wndproc = Callable[[int, int, int, int], Optional[int]]

_STATES = ("normal", "minimized", "maximized")
_BUTTONS = (("left", 0x1), ("right", 0x2), ("middle", 0x10))  # MK_ flags


@dataclass(frozen=True)
class WindowInfo:
    """A snapshot of one window; rects are in screen coordinates."""

    hwnd: int
    title: str
    class_name: str
    rect: tuple[int, int, int, int]
    client_rect: tuple[int, int, int, int]
    normal_rect: tuple[int, int, int, int]  # where a restore puts it
    state: str  # 'normal', 'minimized' or 'maximized'
    visible: bool
    topmost: bool
    style: int
    exstyle: int


def reset() -> None:
    """One 1920x1080 primary monitor at scale 1.0, DPI-unaware, cursor at (0, 0),
    no windows, nothing queued, no buttons down."""
    _core.reset()


def set_monitors(rects: Iterable[tuple[int, int, int, int]], scale: float = 1.0) -> None:
    """Monitors as (x, y, width, height) in physical pixels; the first is the
    primary and must sit at (0, 0). `scale` is the DPI scale factor, 1.0 to 5.0
    (1.5 = 150 %)."""
    _core.set_monitors(list(rects), float(scale))


def create_window(
    rect: tuple[int, int, int, int],
    *,
    title: str = "",
    class_name: str = "",
    client: tuple[int, int, int, int] = (8, 31, 8, 8),
    state: str = "normal",
    topmost: bool = False,
    visible: bool = True,
    wndproc: Optional[Wndproc] = None,
) -> int:
    """A top-level window on top of its band. `rect` is the whole window
    (left, top, right, bottom) in its normal state; `client` the insets of the
    client area (left, top, right, bottom). Returns the handle."""
    if state not in _STATES:
        raise ValueError(f"state must be one of {', '.join(_STATES)}, not {state!r}")
    return _core.create_window(
        tuple(rect), title, class_name, tuple(client), _STATES.index(state), topmost, visible, wndproc
    )


def destroy_window(hwnd: int) -> None:
    _core.destroy_window(hwnd)


def set_wndproc(hwnd: int, wndproc: Optional[Wndproc]) -> None:
    """`wndproc(hwnd, msg, wparam, lparam)` answers sent messages at once and
    queued ones (posted, mouse input) at pump(); its result (None = 0) is what
    SendMessage returns."""
    _core.set_wndproc(hwnd, wndproc)


def z_order() -> list[int]:
    """Handles from top to bottom, the topmost band first."""
    return _core.z_order()


def window(hwnd: int) -> WindowInfo:
    return WindowInfo(**_core.window_info(hwnd))


def messages(hwnd: int) -> list[tuple[int, int, int]]:
    """(msg, wparam, lparam) of every message delivered to the window, in order."""
    return _core.messages(hwnd)


def clear_messages(hwnd: int) -> None:
    _core.clear_messages(hwnd)


def pump() -> int:
    """Delivers every queued message in order, including those queued meanwhile;
    returns how many were delivered. An exception from a window procedure stops
    the pump and propagates; the messages after it stay queued."""
    return _core.pump()


def cursor() -> tuple[int, int]:
    """The cursor position in physical pixels."""
    return _core.cursor()


def dpi_aware() -> bool:
    return _core.dpi_aware()


def buttons_down() -> frozenset[str]:
    """The mouse buttons held: a subset of {'left', 'right', 'middle'}."""
    held = _core.buttons_down()
    return frozenset(name for name, mk in _BUTTONS if held & mk)


def advance_clock(seconds: float) -> None:
    """Moves the input clock forward (double-click timing) without sleeping."""
    _core.advance_clock(float(seconds))


class _WinDLLs:
    """ctypes.windll of the simulated desktop: user32 and kernel32 are the core
    library, loaded as ctypes.PyDLL so calls keep the GIL (the core has no lock)."""

    _NAMES = frozenset({"user32", "kernel32"})

    def __getattr__(self, name: str) -> ctypes.PyDLL:
        if name not in self._NAMES:
            raise AttributeError(f"the simulated desktop has no {name}.dll")
        dll = ctypes.PyDLL(_core.__file__)
        setattr(self, name, dll)  # cached, as ctypes.LibraryLoader does
        return dll

    def __getitem__(self, name: str) -> ctypes.PyDLL:
        return getattr(self, name)


def install() -> None:
    """Gives ctypes what Windows code expects of it, where it is missing:
    ``ctypes.windll`` (user32/kernel32 from the core) and ``ctypes.cdll.msvcrt``
    (the C runtime, here the process's C library). Idempotent; never replaces a
    real or test-supplied one."""
    if not hasattr(ctypes, "windll"):
        ctypes.windll = _WinDLLs()
    if "msvcrt" not in vars(ctypes.cdll):
        ctypes.cdll.msvcrt = ctypes.CDLL(None)


install()
