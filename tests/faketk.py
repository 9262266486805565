"""A recording stand-in for tkinter and the three user32 calls of the overlay.

Every call is logged as a tuple (thread name, call, *args), with a dict of
keyword arguments appended when there are any; a function argument is logged
by its __name__. The root's main loop runs `after` timers in due order until
the root is destroyed. ``fail`` maps a call (or "call first-argument") to the
exception that call raises.
"""

import ctypes
import faulthandler
import threading
import time
import tkinter
import types

import pytest

import brelvo


def shown(value):
    return value.__name__ if callable(value) and hasattr(value, "__name__") else value


class FakeTk:
    TclError = tkinter.TclError

    def __init__(self):
        self.log = []
        self.fail = {}
        self.roots = []
        self.exstyle = 0
        self.user32 = FakeUser32(self)

    def record(self, call, args=(), kwargs=None):
        entry = (threading.current_thread().name, call, *map(shown, args))
        if kwargs:
            entry += ({key: shown(value) for key, value in kwargs.items()},)
        self.log.append(entry)
        for key in (call, f"{call} {args[0]}" if args else None):
            if key in self.fail:
                raise self.fail[key]

    def calls(self, *names):
        """The log without thread names, only the calls named (all when none is)."""
        return [entry[1:] for entry in self.log if not names or entry[1] in names]

    def since(self, mark):
        """The entries after the first `mark`, without the pump re-arming itself."""
        return [entry for entry in self.log[mark:] if entry[1:] != ("after", 10, "pump")]

    def threads(self):
        """The threads of the Tk and window-style calls (DPI awareness is the constructor's)."""
        return {entry[0] for entry in self.log if entry[1] != "SetProcessDPIAware"}

    def Tk(self):
        self.record("Tk")
        root = FakeRoot(self)
        self.roots.append(root)
        return root

    def Canvas(self, master, **options):
        self.record("Canvas", (master,), options)
        return FakeCanvas(self)


class FakeUser32:
    def __init__(self, fake):
        self.fake = fake

    def SetProcessDPIAware(self):
        self.fake.record("SetProcessDPIAware")

    def GetParent(self, hwnd):
        # Tk makes a root's frame window when it first maps the root, at idle
        # time: until then its own window has no parent.
        self.fake.record("GetParent", (hwnd,))
        return 0x7070 if self.fake.roots[-1].mapped else 0  # the root just made, on this GUI thread

    def GetWindowLongW(self, hwnd, index):
        self.fake.record("GetWindowLongW", (hwnd, index))
        return self.fake.exstyle

    def SetWindowLongW(self, hwnd, index, value):
        self.fake.record("SetWindowLongW", (hwnd, index, value))
        self.fake.exstyle = value


class FakeRoot:
    def __init__(self, fake):
        self.fake = fake
        self.timers = {}
        self.next_timer = 0
        self.destroyed = False
        self.errors = []
        self.mapped = False  # Tk maps a root at its first idle time
        self.on_main_loop_end = None  # called on the GUI thread as the loop ends

    def __repr__(self):
        return "<root>"

    def overrideredirect(self, flag):
        self.fake.record("overrideredirect", (flag,))

    def attributes(self, *args):
        self.fake.record("attributes", args)

    def geometry(self, text):
        self.fake.record("geometry", (text,))

    def config(self, **options):
        self.fake.record("config", (), options)

    def bind(self, sequence, handler):
        self.fake.record("bind", (sequence, handler))
        self.escape = handler

    def update_idletasks(self):
        self.fake.record("update_idletasks")
        self.mapped = True

    def winfo_id(self):
        self.fake.record("winfo_id")
        return 0x5A5A

    def after(self, ms, callback):
        self.fake.record("after", (ms, callback))
        self.next_timer += 1
        timer = f"after#{self.next_timer}"
        self.timers[timer] = (time.monotonic() + ms / 1000, callback)
        return timer

    def after_cancel(self, timer):
        self.fake.record("after_cancel", (timer,))
        if timer not in self.timers:
            raise tkinter.TclError("no such timer")
        del self.timers[timer]

    def report_callback_exception(self, kind, value, traceback):
        self.fake.record("report_callback_exception", (kind, value))
        self.errors.append(value)

    def mainloop(self):
        self.fake.record("mainloop")
        self.mapped = True
        while not self.destroyed:
            due = [(at, timer) for timer, (at, _) in self.timers.items() if at <= time.monotonic()]
            if not due:
                time.sleep(0.001)
                continue
            _, timer = min(due)
            _, callback = self.timers.pop(timer)
            try:
                callback()
            except Exception as error:
                self.report_callback_exception(type(error), error, error.__traceback__)
        if self.on_main_loop_end:
            self.on_main_loop_end()

    def destroy(self):
        self.fake.record("destroy")
        if self.destroyed:
            raise tkinter.TclError("can't invoke \"destroy\" command: application has been destroyed")
        self.destroyed = True


class FakeCanvas:
    def __init__(self, fake):
        self.fake = fake
        self.items = {}

    def __repr__(self):
        return "<canvas>"

    def pack(self, **options):
        self.fake.record("pack", (), options)

    def _create(self, call, coords, options):
        self.fake.record(call, coords, options)
        item = len(self.items) + 1
        self.items[item] = {"state": "", "coords": list(coords), **options}
        return item

    def create_rectangle(self, *coords, **options):
        return self._create("create_rectangle", coords, options)

    def create_oval(self, *coords, **options):
        return self._create("create_oval", coords, options)

    def itemconfigure(self, item, **options):
        self.fake.record("itemconfigure", (item,), options)
        self.items.get(item, {}).update(options)

    def itemcget(self, item, option):
        self.fake.record("itemcget", (item, option))
        return self.items.get(item, {}).get(option, "")

    def coords(self, item, *coords):
        self.fake.record("coords", (item, *coords))
        self.items[item]["coords"] = list(coords)

    def delete(self, item):
        self.fake.record("delete", (item,))
        self.items.pop(item, None)


@pytest.fixture
def no_hang():
    """Ends the whole run with every thread's traceback if the test hangs."""
    faulthandler.dump_traceback_later(60, exit=True)
    yield
    faulthandler.cancel_dump_traceback_later()


def end_gui_threads(timeout=5):
    """Joins every OverlayTk thread; the test fails if one does not end."""
    for thread in threading.enumerate():
        if thread.name == "OverlayTk":
            thread.join(timeout)
            assert not thread.is_alive(), "an overlay's GUI thread did not end"


@pytest.fixture
def fake(monkeypatch, desktop, no_hang):
    """brelvo's tk and ctypes' user32 replaced by one recorder, on a desktop whose
    virtual screen starts 640 pixels left of the primary monitor."""
    desktop.set_monitors([(0, 0, 800, 600), (-640, 0, 640, 480)])
    tk = FakeTk()
    monkeypatch.setattr(brelvo, "tk", tk)
    monkeypatch.setattr(ctypes, "windll", types.SimpleNamespace(user32=tk.user32))
    yield tk
    for root in tk.roots:
        root.destroyed = True
    end_gui_threads()


def settle(overlay):
    """Returns once every item queued before it has run."""
    overlay._call(lambda: None, need_result=True)
