"""What brelvo's calls cost, against the same code in Python and against the floor.

For each public call, side by side in one run and on the same no-op platform
(so only the module's own work is measured: argument binding, global lookups,
the computation):

- brelvo: the extension's function or method;
- python: the straightforward pure-Python implementation in bench/twins.py;
- floor: the platform calls the behaviour makes, made directly with their
  values at hand (zero for pure computation).

Each row runs in rounds, its three variants interleaved in every round (in
an order that turns from round to round), so that a change in the machine's
load slows them alike. Times are medians over the rounds; a ratio is the
median of the rounds' own ratios, which a loaded round moves far less than
it moves either time. Ratios below 1.0 mean brelvo is faster than the Python
twin; `vs floor` is brelvo's time over the floor's, for calls that are mostly
platform calls. Last, the time `import brelvo` takes beyond importing its
dependencies.

    .venv/bin/python bench/calls.py [--python-fakes] [--namespace] [PART_OF_A_NAME ...]

The no-op platform is made of C functions, as the real one is, and installed
in the shapes scripts have it: modules for win32gui, win32api, win32con, time
and random, and a library loader for ctypes.windll (see `install_platform`);
`--namespace` installs it as one SimpleNamespace instead, as the first
measurements did; `--python-fakes` makes it of Python functions. Naming parts of call
names times only those rows (and skips the import).
"""

import ctypes
import operator
import os
import statistics
import subprocess
import sys
import timeit
import types
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))

import brelvo  # noqa: E402
import twins  # noqa: E402


def noop(*args, **kwargs):
    return 0


def make_long(low, high):
    return (low & 0xFFFF) | ((high & 0xFFFF) << 16)


# The platform's functions are C functions (pywin32, ctypes, time), and so are
# these no-ops: calling one costs what calling C costs, from Python and from
# the extension alike. `"".format` takes any arguments and does nothing with
# them; `{}.get(hwnd, point)` hands back the point; `min` is `uniform` with no
# chance in it.
C_FAKES = dict(
    ShowWindow="".format, SetWindowPos="".format, SendMessage="".format, SetCursorPos="".format,
    mouse_event="".format, ScreenToClient={}.get, MAKELONG=operator.or_, GetSystemMetrics=((1000,) * 100).__getitem__,
    PostMessageW="".format, sleep="".format, keybd_event="".format, PostMessage="".format, uniform=min,
    SetClipboardText="".format,
)
# Python functions as no-ops, as the first measurements used: a call from the
# extension into Python enters the interpreter afresh, which no real
# platform call does, so these overstate the extension's cost.
PYTHON_FAKES = dict(
    ShowWindow=noop, SetWindowPos=noop, SendMessage=noop, SetCursorPos=noop, mouse_event=noop,
    ScreenToClient=lambda hwnd, point: point, MAKELONG=make_long, GetSystemMetrics=lambda index: 1000,
    PostMessageW=noop, sleep=noop, keybd_event=noop, PostMessage=noop, uniform=lambda low, high: low,
    SetClipboardText=noop,
)
PLATFORM = types.SimpleNamespace(**C_FAKES)
WIN32CON = types.SimpleNamespace(
    WM_MOUSEMOVE=0x200, WM_LBUTTONDOWN=0x201, WM_LBUTTONUP=0x202, WM_LBUTTONDBLCLK=0x203, WM_RBUTTONDOWN=0x204,
    WM_RBUTTONUP=0x205, WM_MBUTTONDOWN=0x207, WM_MBUTTONUP=0x208, WM_MOUSEWHEEL=0x20A, MK_LBUTTON=1, MK_RBUTTON=2,
    MK_MBUTTON=0x10, MOUSEEVENTF_LEFTDOWN=2, MOUSEEVENTF_LEFTUP=4, MOUSEEVENTF_RIGHTDOWN=8, MOUSEEVENTF_RIGHTUP=0x10,
    MOUSEEVENTF_MIDDLEDOWN=0x20, MOUSEEVENTF_MIDDLEUP=0x40, WM_KEYDOWN=0x100, WM_CHAR=0x102, KEYEVENTF_KEYUP=2,
)


class Rect:
    def __init__(self, left, top, right, bottom):
        self.left, self.top, self.right, self.bottom = left, top, right, bottom


class Element:
    def __init__(self, *edges):
        self.BoundingRectangle = Rect(*edges)


class Library:
    """A DLL as ctypes loads one: a Python object that keeps each function it was asked for as an attribute."""

    def __init__(self, functions):
        vars(self).update(functions)


class LibraryLoader:
    """`ctypes.windll`: a Python object that keeps each DLL it loaded as an attribute."""

    def __init__(self, **libraries):
        vars(self).update(libraries)


def module_of(name, attributes):
    module = types.ModuleType(name)
    vars(module).update(attributes)
    return module


# The shapes the platform is installed in: `modules` as scripts have it
# (pywin32's win32gui, win32api and win32con, time and random are modules of C
# functions; ctypes.windll is a loader whose DLLs keep their functions as
# attributes); `namespace`, one SimpleNamespace for everything.
SHAPES = ("modules", "namespace")


def install_platform(fakes=C_FAKES, shape="modules"):
    vars(PLATFORM).update(fakes)
    if shape == "modules":
        names = {name: module_of(name, fakes) for name in ("win32gui", "win32api", "time", "random")}
        win32con = module_of("win32con", vars(WIN32CON))
        user32 = Library(fakes)
        windll = LibraryLoader(user32=user32)
    else:
        names = dict.fromkeys(("win32gui", "win32api", "time", "random"), PLATFORM)
        win32con, user32 = WIN32CON, PLATFORM
        windll = types.SimpleNamespace(user32=PLATFORM)
    for module in (brelvo, twins):
        for name, value in names.items():
            setattr(module, name, value)
        module.user32 = user32
        module.win32con = win32con
        module.SetClipboardText = PLATFORM.SetClipboardText
    for name in ("SpecialKeyNames", "CharacterCodes", "GlobalKeyNames"):
        setattr(twins, name, getattr(brelvo, name))
    ctypes.windll = windll


# --- the floor: each behaviour's platform calls, made directly ----------------

P = PLATFORM


def floor_click():
    os.environ.get("mlorin4_DEVELOP")  # the click marker's switch, read at every click
    cx, cy = P.ScreenToClient(1, (100, 200))
    P.SendMessage(1, 0x201, 1, P.MAKELONG(cx, cy))
    P.SendMessage(1, 0x202, 0, P.MAKELONG(cx, cy))


def floor_activate():
    P.ShowWindow(1, 1)
    P.SetWindowPos(1, -1, 0, 0, 0, 0, 3)
    P.SetWindowPos(1, -2, 0, 0, 0, 0, 3)


def floor_hover():
    x, y = P.ScreenToClient(1, (200, 150))
    P.PostMessageW(1, 0x200, 0, P.MAKELONG(x, y))


def floor_double_click():
    cx, cy = P.ScreenToClient(1, (100, 200))
    P.SendMessage(1, 0x203, 1, P.MAKELONG(cx, cy))


def floor_scroll_wheel():
    P.SendMessage(1, 0x20A, P.MAKELONG(0, 120), P.MAKELONG(200, 150))


def floor_screen_rect():
    return (P.GetSystemMetrics(76), P.GetSystemMetrics(77), P.GetSystemMetrics(78), P.GetSystemMetrics(79))


def floor_send_keys_shortcut():
    P.keybd_event(17, 0, 0, 0)
    P.PostMessage(1, 0x100, 86, 0)
    P.sleep(0.05)
    P.keybd_event(86, 0, 2, 0)
    P.keybd_event(17, 0, 2, 0)
    P.sleep(0.1)


def floor_shortcut():
    os.getenv("MLORINX_CTRL")  # the control key's setting, read at every call
    P.keybd_event(17, 0, 0, 0)
    P.sleep(0.1)
    P.SendMessage(1, 0x100, 67, 0)
    P.keybd_event(67, 0, 2, 0)
    P.keybd_event(17, 0, 2, 0)
    P.sleep(0.1)


def floor_input():
    for units in ((104,), (0xD83D, 0xDE00), (105,)):  # h, a surrogate pair, i
        for unit in units:
            P.SendMessage(1, 0x102, unit, 0)
        P.sleep(P.uniform(0.01, 0.05))


def nothing():
    pass


# The overlay's queue to its GUI thread: shape operations post their work
# there and return; the GUI thread's side is not the caller's cost.
QUEUE = types.SimpleNamespace(put=noop)


def floor_post():
    QUEUE.put(nothing)


def shapes():
    """A brelvo overlay and a twin one, both running on the no-op queue, and a shape of each kind."""
    ours = brelvo.Overlay()
    ours._q, ours._running = QUEUE, True
    twin = twins.Overlay(QUEUE)
    return (brelvo.Rect(ours, 1), twins.Rect(twin, 1), brelvo.Point(ours, 2, 10, 10, 3),
            twins.Point(twin, 2, 10, 10, 3))


def rows():
    win, ele = Element(0, 0, 800, 600), Element(10, 20, 200, 40)
    overlapping = Element(-10, 590, 900, 700)
    box = Rect(100, 100, 300, 200)
    ours, twin = brelvo.Win32(1), twins.Win32(1)
    b, t = brelvo, twins
    rect, twin_rect, point, twin_point = shapes()
    return [
        ("Win32.activate", ours.activate, twin.activate, floor_activate),
        ("Win32.click (message path)", lambda: ours.click(100, 200), lambda: twin.click(100, 200), floor_click),
        ("Win32.click, keywords", lambda: ours.click(x=100, y=200, button="left"),
         lambda: twin.click(x=100, y=200, button="left"), floor_click),
        ("Win32.double_click", lambda: ours.double_click(100, 200), lambda: twin.double_click(100, 200),
         floor_double_click),
        ("Win32.hover", lambda: ours.hover(200, 150), lambda: twin.hover(200, 150), floor_hover),
        ("Win32.hover_by_bbox (Rect)", lambda: ours.hover_by_bbox(box), lambda: twin.hover_by_bbox(box),
         floor_hover),
        ("Win32.click_by_bbox (tuple)", lambda: ours.click_by_bbox((100, 100, 300, 200)),
         lambda: twin.click_by_bbox((100, 100, 300, 200)), floor_click),
        ("Win32.scroll_wheel (Rect)", lambda: ours.scroll_wheel(box), lambda: twin.scroll_wheel(box),
         floor_scroll_wheel),
        ("Win32.send_keys_shortcut", lambda: ours.send_keys_shortcut("{CTRL}{V}"),
         lambda: twin.send_keys_shortcut("{CTRL}{V}"), floor_send_keys_shortcut),
        ("Win32.shortcut_copy", ours.shortcut_copy, twin.shortcut_copy, floor_shortcut),
        ("Win32.input (3 characters)", lambda: ours.input("h\U0001F600i"), lambda: twin.input("h\U0001F600i"),
         floor_input),
        ("_get_screen_rect(True)", lambda: b._get_screen_rect(True), lambda: t._get_screen_rect(True),
         floor_screen_rect),
        ("CheckElementPosition", lambda: b.CheckElementPosition(win, ele),
         lambda: t.CheckElementPosition(win, ele), nothing),
        ("IsElementInWindow", lambda: b.IsElementInWindow(win, ele), lambda: t.IsElementInWindow(win, ele),
         nothing),
        ("GetElementPositionDescription", lambda: b.GetElementPositionDescription(win, overlapping),
         lambda: t.GetElementPositionDescription(win, overlapping), nothing),
        ("Rect.set_color", lambda: rect.set_color("red"), lambda: twin_rect.set_color("red"), floor_post),
        ("Rect.hide", rect.hide, twin_rect.hide, floor_post),
        ("Rect.move_to", lambda: rect.move_to(1, 2, 30, 40), lambda: twin_rect.move_to(1, 2, 30, 40), floor_post),
        ("Point.move_to", lambda: point.move_to(5, 6), lambda: twin_point.move_to(5, 6), floor_post),
    ]


def per_call(function, number):
    return timeit.timeit(function, number=number) / number


def measure(row, rounds=15, number=10000):
    """Median times of the row's variants and, for the first against each
    of the others, the median over the rounds of its time over theirs."""
    times = [[] for _ in row]
    for round_ in range(rounds):
        for k in range(len(row)):
            i = (round_ + k) % len(row)
            times[i].append(per_call(row[i], number))
    ratios = [statistics.median(ours / theirs for ours, theirs in zip(times[0], other)) for other in times[1:]]
    return [statistics.median(variant) for variant in times], ratios


IMPORT_PROBE = """
import time, re, os, random, ctypes, ctypes.wintypes, sys, threading, queue, weakref, typing, tkinter
import win32gui, win32api, win32con, win32ui
from PIL import Image
start = time.perf_counter()
import brelvo
print(time.perf_counter() - start)
"""


def import_time(runs=15):
    times = [float(subprocess.check_output([sys.executable, "-c", IMPORT_PROBE])) for _ in range(runs)]
    return min(times), statistics.median(times)


def main(only=(), fakes=C_FAKES, shape="modules"):
    install_platform(fakes, shape)
    print(f"platform: {shape}")
    print(f"{'call':<32} {'brelvo':>9} {'python':>9} {'floor':>9} {'vs python':>10} {'vs floor':>9}")
    for name, ours, twin, floor in rows():
        if only and not any(part in name for part in only):
            continue
        (ours_time, twin_time, floor_time), (versus_twin, versus_floor) = measure((ours, twin, floor))
        floor_ratio = f"{versus_floor:>9.2f}" if floor is not nothing else f"{'-':>9}"
        print(f"{name:<32} {ours_time * 1e6:>7.3f}us {twin_time * 1e6:>7.3f}us {floor_time * 1e6:>7.3f}us "
              f"{versus_twin:>10.2f} {floor_ratio}", flush=True)
    if only:
        return
    best, median = import_time()
    print(f"\nimport brelvo beyond its dependencies: {best * 1e3:.2f} ms best, {median * 1e3:.2f} ms median")


if __name__ == "__main__":
    python_fakes = "--python-fakes" in sys.argv
    shape = "namespace" if "--namespace" in sys.argv else "modules"
    main([arg for arg in sys.argv[1:] if arg not in ("--python-fakes", "--namespace")],
         PYTHON_FAKES if python_fakes else C_FAKES, shape)
