"""brelvo's public surface, found by introspection, and what each test needs
to know about it.

Every function, method, class method, property getter and class (its
constructor) that the module defines is exercised by the robustness tests.
A callable that needs special handling has a row here; a callable added to
the module is fuzzed as it is, and the leak tests ask for a row in
`leak_calls.OPERATIONS`.
"""

import ctypes

import brelvo

FUNCTION_TYPE = type(brelvo._set_dpi_aware)

# Callables that cannot run without a display: they start the overlay's Tk GUI
# thread and wait for its window, or build the window on the calling thread.
NEEDS_GUI = {
    "Overlay.start": "starts the overlay's Tk GUI thread and waits for its window",
    "Overlay._tk_thread_main": "builds the overlay's Tk window and runs Tk's main loop",
    "_OverlaySingleton.get": "starts the process-wide overlay's Tk window",
    "get_overlay": "starts the process-wide overlay's Tk window",
    "Win32._overlay": "starts the process-wide overlay's Tk window",
}


def public_callables():
    """{qualified name: callable} of everything the module lets a caller call."""
    found = {}
    for name, value in vars(brelvo).items():
        if isinstance(value, FUNCTION_TYPE):
            found[name] = value
        elif isinstance(value, type) and value.__module__ == "brelvo":
            found[name] = value
            for attr, member in vars(value).items():
                if isinstance(member, FUNCTION_TYPE):
                    found[f"{name}.{attr}"] = member
                elif isinstance(member, (classmethod, staticmethod)):
                    found[f"{name}.{attr}"] = getattr(value, attr)
                elif isinstance(member, property):
                    found[f"{name}.{attr}"] = member.fget
    return found


def make_long(low, high):
    value = (low & 0xFFFF) | ((high & 0xFFFF) << 16)
    return value - (1 << 32) if value & 0x80000000 else value


class _Memory:
    """GlobalAlloc/GlobalLock of fixed memory: a real block, so code that
    copies into the address it is given writes somewhere valid. Only the
    latest block is kept (the clipboard owns earlier ones)."""

    def __init__(self):
        self.block = None

    def alloc(self, flags, size):
        size = getattr(size, "value", size)  # a plain int or a ctypes value
        self.block = ctypes.create_string_buffer(max(0, min(int(size), 1 << 24)))
        return ctypes.addressof(self.block)

    def lock(self, handle):
        return getattr(handle, "value", handle)


class _Bitmap:
    """win32ui's bitmap of a 16x16 window at 32 bits per pixel."""

    def __getattr__(self, attr):
        return lambda *args: None

    def GetInfo(self):
        return {"bmWidth": 16, "bmHeight": 16, "bmBitsPixel": 32}

    def GetBitmapBits(self, as_bytes):
        return bytes(16 * 16 * 4)


class _DC:
    """win32ui's device context: every call does nothing."""

    def __getattr__(self, attr):
        return lambda *args: None

    def CreateCompatibleDC(self):
        return _DC()


class QuietModule:
    """A platform module whose every function does nothing and returns what
    the module relies on (None for the rest), keeping nothing."""

    def __init__(self, name, results):
        self._name = name
        self._results = results

    def __getattr__(self, attr):
        result = self._results.get(f"{self._name}.{attr}")
        # A new function each time, as ctypes hands out: callers may set its restype.
        if callable(result):
            return lambda *args, **kwargs: result(*args, **kwargs)
        return lambda *args, **kwargs: result

    # ctypes libraries also hand out functions by item: library["name"].
    __getitem__ = __getattr__

    def __repr__(self):
        return f"<quiet {self._name}>"


def quiet_platform(monkeypatch):
    """Replaces every platform name the module reaches with QuietModule fakes,
    so no call touches a desktop, sleeps or waits."""
    memory = _Memory()
    results = {
        "win32api.MAKELONG": make_long,
        "win32gui.ScreenToClient": lambda hwnd, point: point,
        "win32gui.GetWindowRect": lambda hwnd: (0, 0, 16, 16),
        "user32.GetSystemMetrics": lambda index: 0,
        "win32ui.CreateDCFromHandle": lambda handle: _DC(),
        "win32ui.CreateBitmap": _Bitmap,
        "windll.user32.GetWindowLongW": lambda hwnd, index: 0,
        "windll.user32.OpenClipboard": lambda owner: 1,
        "windll.user32.SetClipboardData": lambda format, handle: 1,
        "windll.kernel32.GlobalAlloc": memory.alloc,
        "windll.kernel32.GlobalLock": memory.lock,
    }
    for name in ("win32gui", "win32api", "win32con", "win32ui", "time"):
        monkeypatch.setattr(brelvo, name, QuietModule(name, results), raising=False)
    monkeypatch.setattr(brelvo, "user32", QuietModule("user32", results))
    windll = QuietModule("windll", {})
    windll.user32 = QuietModule("windll.user32", results)
    windll.kernel32 = QuietModule("windll.kernel32", results)
    monkeypatch.setattr(ctypes, "windll", windll, raising=False)
    cdll = QuietModule("cdll", {})
    cdll.msvcrt = QuietModule("cdll.msvcrt", results)
    monkeypatch.setattr(ctypes, "cdll", cdll)
    monkeypatch.delenv("mlorin4_DEVELOP", raising=False)
    return results


class _Immediate:
    """An overlay's work queue that runs each item as it is put, on the
    caller's thread: the overlay's code runs whole without a GUI thread."""

    def put(self, item):
        item()


class _Canvas:
    """A Tk canvas (and root) whose every call does nothing."""

    def __init__(self):
        self._items = 0

    def __getattr__(self, attr):
        return lambda *args, **kwargs: None

    def create_rectangle(self, *args, **kwargs):
        self._items += 1
        return 10**9 + self._items

    create_oval = create_rectangle

    def itemcget(self, item, option):
        return "normal"

    def after(self, ms, callback):
        return "after#1"  # the timer never fires


def running_overlay(**options):
    """An Overlay that its methods take for running: its queue runs work at
    once and its canvas and root are do-nothing Tk stand-ins. Needs the
    quiet platform."""
    overlay = brelvo.Overlay(**options)
    overlay._running, overlay._q, overlay._canvas, overlay._root = True, _Immediate(), _Canvas(), _Canvas()
    return overlay


# An instance of each class as the module makes it, for `self` of its
# methods; a class without a row gets bare instances and odd values only.
LIVE_INSTANCES = {
    "Win32": lambda: brelvo.Win32(0x10),
    "Overlay": running_overlay,
    "_ShapeBase": lambda: brelvo._ShapeBase(running_overlay(), 1),
    "Rect": lambda: running_overlay().add_rect(0, 0, 5, 5),
    "Circle": lambda: running_overlay().add_circle(5, 5, 2),
    "Point": lambda: running_overlay().add_point(5, 5),
}
