"""A simulated Windows desktop, for hosts without Windows.

The state (monitors, DPI, window classes, windows and their tree, Z-order,
activation and the focus, cursor, mouse buttons, keyboard, message queue,
clipboard, global memory, device contexts, bitmaps and brushes) lives in the
C++ core, process-global like the real desktop, with the standard controls
("Edit", "Button", "Static", "ListBox"). The face modules (win32gui,
win32api, win32con, win32ui, win32clipboard, win32process, pywintypes)
re-export its Windows-module calls, and install() gives ctypes what its
Windows build has: a ``windll`` and ``WinDLL`` whose user32, kernel32, gdi32
and shcore are the core, ``WINFUNCTYPE``, the last error, a ``cdll.msvcrt``
whose wcsncpy has 16-bit wide characters, and ``ctypes.wintypes`` with the
sizes of 64-bit Windows.

A fake application is built as a Windows program builds itself:
RegisterClass, CreateWindowEx (standard controls as child windows),
a window procedure. Windows made with ``create_window`` here stand for
other applications' windows: they get input and what is sent or posted to
them, none of the system's notifications (creation, activation, focus,
painting, destruction).

What the process under test sees through those calls is DPI-virtualised: a
DPI-unaware process on a scaled desktop sees logical pixels everywhere
(metrics, window rects, cursor, screen and client points), physical ones once
it called SetProcessDPIAware.

This module is the scene API: tests build a desktop with it and read it back.
Its coordinates are physical pixels; rects are (left, top, right, bottom)
except monitors, which are given as (x, y, width, height).
"""

from __future__ import annotations

import importlib
import threading
from dataclasses import dataclass
from typing import TYPE_CHECKING, Callable, Iterable, Optional

from simdesk import _core
from simdesk._windll import install

if TYPE_CHECKING:
    from simdesk.elements import WindowElement

__all__ = [
    "Desktop",
    "apps",
    "MenuEntry",
    "WindowInfo",
    "advance_clock",
    "buttons_down",
    "clear_messages",
    "clipboard_formats",
    "clipboard_holder",
    "clipboard_owner",
    "clipboard_text",
    "create_window",
    "cursor",
    "destroy_window",
    "dpi_aware",
    "element",
    "focus",
    "gdi_objects",
    "global_memory",
    "hold_clipboard",
    "install",
    "keys_down",
    "key_toggled",
    "limit_global_memory",
    "lock_foreground",
    "menu",
    "menu_bar",
    "messages",
    "paint",
    "pump",
    "queued",
    "read_memory",
    "read_wide_string",
    "release_clipboard",
    "reset",
    "running_threads",
    "screenshot",
    "set_color_depth",
    "set_monitors",
    "set_wait_limit",
    "start_app",
    "surface",
    "set_wndproc",
    "window",
    "write_memory",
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
    parent: int  # a child window's parent, 0 for a top-level window
    enabled: bool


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
    """(msg, wparam, lparam) of every message input, SendMessage and
    PostMessage delivered to the window, in order (the system's own
    notifications, such as WM_CREATE, WM_ACTIVATE or WM_PAINT, are not
    recorded)."""
    return _core.messages(hwnd)


def clear_messages(hwnd: int) -> None:
    _core.clear_messages(hwnd)


def pump() -> int:
    """The message loop of the applications the scene stands for: delivers
    every message queued for the calling thread's windows and the scene's
    (and windows whose thread runs no more) in order, including those queued
    meanwhile, each translated as TranslateMessage does (a key-down's
    WM_CHAR comes next), then WM_PAINT to the windows whose painting is due;
    returns how many were delivered. What another thread sent to this
    thread's windows is handled first. A program thread's windows get
    theirs from that thread's own loop. An exception from a
    window procedure stops the pump and propagates; the messages after it
    stay queued."""
    return _core.pump()


def start_app(build: Callable[[], object], *, timeout: float = 10.0) -> threading.Thread:
    """Runs a program on a thread of its own, as another application runs:
    `build()` runs on the new thread and makes its windows (RegisterClass,
    CreateWindowEx, ...), then the thread runs its message loop (GetMessage,
    TranslateMessage, DispatchMessage) until its windows are gone, it gets
    WM_QUIT, or the desktop is reset. Returns once `build` has returned (its
    exception is raised here), with the thread, whose id
    GetWindowThreadProcessId reports for its windows. Messages sent to its
    windows wait for that thread to handle them, as they do on Windows."""
    built = threading.Event()
    failure: list[BaseException] = []

    def run() -> None:
        try:
            build()
        except BaseException as error:  # handed to the starter
            failure.append(error)
            return
        finally:
            built.set()
        _core._run_loop()

    thread = threading.Thread(target=run, name=f"simdesk app {getattr(build, '__name__', 'build')}", daemon=True)
    thread.start()
    if not built.wait(timeout):
        raise TimeoutError(f"the application's build() did not return within {timeout} s")
    if failure:
        raise failure[0]
    return thread


def running_threads(wait: float = 0.0) -> list[int]:
    """The ids of the threads running as programs (started by start_app, or
    threads that made windows or ran a message loop of their own), after
    waiting up to `wait` seconds for them to end."""
    return _core.running_threads(float(wait))


def set_wait_limit(seconds: float) -> None:
    """How long the script's thread waits for another thread to answer a
    message (SendMessage; after it, 0 and ERROR_TIMEOUT) or for a message to
    arrive (GetMessage; after it, -1 and ERROR_TIMEOUT). 10 s after reset()."""
    _core.set_wait_limit(float(seconds))


def queued() -> list[tuple[int, int, int, int, bool]]:
    """What waits for pump(), in order: (hwnd, msg, wparam, lparam, posted),
    `posted` False for input (mouse and keyboard)."""
    return _core.queued()


def cursor() -> tuple[int, int]:
    """The cursor position in physical pixels."""
    return _core.cursor()


def dpi_aware() -> bool:
    return _core.dpi_aware()


def focus() -> int:
    """The window with the keyboard focus (0: none), whichever thread asks."""
    return _core.focus()


def lock_foreground(locked: bool = True) -> None:
    """The foreground lock: while on, SetForegroundWindow is refused as Windows
    refuses it to a background process (pywin32 raises), unless the script sent
    input (keybd_event, mouse_event) since the foreground last changed. Off
    after a reset."""
    _core.lock_foreground(bool(locked))


def element(hwnd: int) -> "WindowElement":
    """The UI-Automation-like element of a window or standard control: Name,
    ControlType, BoundingRectangle, GetChildren() (a list box's are its items)."""
    from simdesk.elements import WindowElement

    return WindowElement(hwnd)


def buttons_down() -> frozenset[str]:
    """The mouse buttons held: a subset of {'left', 'right', 'middle'}."""
    held = _core.buttons_down()
    return frozenset(name for name, mk in _BUTTONS if held & mk)


def advance_clock(seconds: float) -> None:
    """Moves the desktop's clock forward without sleeping: the input clock
    (double-click timing), the timers (SetTimer) and how long a thread has
    not looked for messages (IsHungAppWindow, SMTO_ABORTIFHUNG)."""
    _core.advance_clock(float(seconds))


# --- keyboard ----------------------------------------------------------------


def keys_down() -> frozenset[int]:
    """The virtual keys held down now, system-wide (a modifier shows as its
    side and its generic code: VK_LCONTROL and VK_CONTROL)."""
    return frozenset(vk for vk in range(256) if _core.key_state(vk) & 0x80)


def key_toggled(vk: int) -> bool:
    """Whether a key's toggle is on (Caps Lock and the other lock keys)."""
    return bool(_core.key_state(vk) & 0x01)


# --- painting and capture ----------------------------------------------------

FRAME_COLOR = (0x2B, 0x57, 0x9A)  # the frame, as the system paints it
CLIENT_COLOR = (255, 255, 255)  # a client area its application never painted


def paint(hwnd: int, image) -> None:
    """An application paints its client area: `image` (any Pillow image)
    becomes the window's surface from the client's top-left corner. What it
    does not cover shows white; what lies outside the client area is not seen."""
    rgb = image.convert("RGB")
    _core.paint(hwnd, max(rgb.width, 1), rgb.tobytes())  # an empty image: an empty surface


def surface(hwnd: int, client_only: bool = False):
    """What PrintWindow draws of the window now, as a Pillow RGB image: the
    whole window (its frame in FRAME_COLOR) or the client area only."""
    from PIL import Image

    width, height, rgb = _core.surface(hwnd, client_only)
    return Image.frombytes("RGB", (width, height), rgb)


DESKTOP_COLOR = (0, 99, 140)  # the desktop behind every window


def screenshot(rect: tuple[int, int, int, int]):
    """What the screen shows in `rect` (left, top, right, bottom, physical
    pixels) as a Pillow RGB image: the desktop, and every visible window that
    is not minimised drawn over it from the bottom of the Z-order up."""
    from PIL import Image

    left, top, right, bottom = rect
    image = Image.new("RGB", (right - left, bottom - top), DESKTOP_COLOR)
    for hwnd in reversed(z_order()):
        info = window(hwnd)
        if info.visible and info.state != "minimized":
            image.paste(surface(hwnd), (info.rect[0] - left, info.rect[1] - top))
    return image


def set_color_depth(bits: int) -> None:
    """The screen's colour depth (16, 24 or 32, the default): the depth of a
    bitmap made compatible with a window's DC."""
    _core.set_color_depth(bits)


def gdi_objects() -> tuple[int, int]:
    """(device contexts, bitmaps) alive: made and not yet released or deleted."""
    return _core.gdi_objects()


# --- menus ---------------------------------------------------------------------


@dataclass(frozen=True)
class MenuEntry:
    """One item of a menu: its text (mnemonic '&' kept), command id (0 for an
    item opening a submenu), MF_/MFT_ type bits, MFS_ state bits, and the
    submenu's entries, if it opens one."""

    text: str
    id: int
    type: int
    state: int
    submenu: Optional[tuple["MenuEntry", ...]]


def menu(handle: int) -> Optional[tuple[MenuEntry, ...]]:
    """The items of the menu with that handle, submenus within; None if there
    is no such menu (or, for a submenu, one that holds itself)."""
    return _menu(handle, ())


def _menu(handle: int, within: tuple[int, ...]) -> Optional[tuple[MenuEntry, ...]]:
    items = _core.menu_items(handle) if handle not in within else None
    if items is None:
        return None
    inside = (*within, handle)
    return tuple(MenuEntry(text, id_, type_, state, _menu(sub, inside) if sub else None)
                 for text, id_, type_, state, sub in items)


def menu_bar(hwnd: int) -> int:
    """The handle of the window's menu bar (SetMenu's, or CreateWindowEx's), 0 if it has none."""
    return _core.menu_bar(hwnd)


# --- memory seen through pointers ----------------------------------------------
# A window procedure given a pointer (a str or buffer sent with a message, a
# global block) reads and writes through these; anything else is an access
# violation (OSError).


def read_memory(address: int, size: int) -> bytes:
    return _core.read_memory(address, size)


def write_memory(address: int, data: bytes) -> None:
    _core.write_memory(address, data)


def read_wide_string(address: int) -> str:
    """The NUL-terminated UTF-16 string at `address`."""
    return _core.read_wide_string(address)


# --- clipboard and global memory ---------------------------------------------

OTHER_PROCESS = -1  # the holder of a clipboard opened by hold_clipboard(None)


def clipboard_text() -> Optional[str]:
    """The clipboard's CF_UNICODETEXT data up to its first NUL, as a reader on
    the desktop gets it: placed, or synthesised from the CF_TEXT or
    CF_OEMTEXT placed; None when it holds no text. Lone surrogates are kept
    (as the data holds them)."""
    return _core.clipboard_text()


def clipboard_formats() -> list[int]:
    """The formats the clipboard holds data in, ascending."""
    return _core.clipboard_formats()


def clipboard_holder() -> Optional[int]:
    """Who holds the clipboard open: 0 the script, a window handle for a
    window's application (calls made from its window procedure),
    OTHER_PROCESS; None when it is closed."""
    return _core.clipboard_holder()


def clipboard_owner() -> int:
    """The window given to OpenClipboard by the last task that emptied it (0: none)."""
    return _core.clipboard_owner()


def hold_clipboard(hwnd: Optional[int] = None) -> bool:
    """Another application opens the clipboard and keeps it open: the
    application of window `hwnd`, or a windowless process when None. Returns
    False when someone else holds it already. release_clipboard() ends it."""
    return _core.hold_clipboard(OTHER_PROCESS if hwnd is None else hwnd)


def release_clipboard() -> None:
    """Closes the clipboard, whoever holds it."""
    _core.release_clipboard()


def global_memory() -> tuple[int, int]:
    """(blocks, bytes) of global memory alive: allocated and not yet freed by
    their owner or, once on the clipboard, by the clipboard."""
    return _core.global_memory()


def limit_global_memory(limit: Optional[int]) -> None:
    """Makes GlobalAlloc fail once the bytes alive would exceed `limit` (None: no limit)."""
    _core.limit_global_memory(limit)


from simdesk._desktop_type import Desktop  # noqa: E402  (it names this module's own types)

install()

if TYPE_CHECKING:
    from simdesk import apps
else:

    def __getattr__(name: str) -> object:
        # The sample applications import the stand-in modules, which import
        # this package: they are loaded at their first use.
        if name == "apps":
            return importlib.import_module("simdesk.apps")
        raise AttributeError(f"module 'simdesk' has no attribute {name!r}", name=name)
