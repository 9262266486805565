"""Each public operation, run thousands of times, leaves the interpreter's
allocated blocks and the process's memory where they were.

Every call gets freshly created arguments (large ints, built strings, new
tuples), never immortal or cached objects: a reference the module keeps by
mistake then keeps its argument alive, and the block count grows.
"""

import gc
import inspect
import sys

import pytest

import brelvo
import surface
from odd_values import Raising

# The allocator counts blocks only with pymalloc; the sanitizer run uses the
# system allocator, where the count is always 0 (ASan and valgrind watch that
# build's memory instead).
pytestmark = pytest.mark.skipif(sys.getallocatedblocks() == 0, reason="sys.getallocatedblocks() needs pymalloc")

RUNS = 3000
WARM_UP = 300
BLOCK_TOLERANCE = 30


def big(i):
    """A new int object on every call."""
    return 10**12 + i


def text(s):
    """A new str object equal to `s`."""
    return "".join([s[:1], s[1:]])


def box(i):
    return (big(i), big(i) + 10, big(i) + 110, big(i) + 40)


class Rect:
    """A UI Automation rectangle with fresh edges."""

    def __init__(self, left, top, right, bottom):
        self.left, self.top, self.right, self.bottom = left, top, right, bottom

    def height(self):
        return self.bottom - self.top

    def ycenter(self):
        return (self.top + self.bottom) // 2


class Element:
    """A UI Automation element whose list scrolls 30 px per wheel notch."""

    def __init__(self, top, bottom):
        self.top, self.bottom = top, bottom

    @property
    def BoundingRectangle(self):
        return Rect(big(0), self.top, big(200), self.bottom)

    def Exists(self, timeout):
        return True

    def WheelUp(self):
        self.top, self.bottom = self.top + 30, self.bottom + 30

    def WheelDown(self):
        self.top, self.bottom = self.top - 30, self.bottom - 30


def window(i):
    return Element(big(i), big(i) + 400)


def element(i, offset):
    return Element(big(i) + offset, big(i) + offset + 20)


def overlay(i):
    """A running overlay on fake Tk objects, with fresh options."""
    return surface.running_overlay(transparent_color=text("white"), queue_poll_ms=big(i))


def shape(i, kind):
    return {
        "Rect": lambda ov: ov.add_rect(big(i), big(i), big(i) + 5, big(i) + 5),
        "Circle": lambda ov: ov.add_circle(big(i), big(i), big(3)),
        "Point": lambda ov: ov.add_point(big(i), big(i), big(2)),
    }[kind](overlay(i))


# One successful call of each public operation, with arguments made from the
# run's index. A callable added to the module needs a row here; rows of names
# the module does not define are not run.
OPERATIONS = {
    "_set_dpi_aware": lambda i: brelvo._set_dpi_aware(),
    "_get_screen_rect": lambda i: brelvo._get_screen_rect([i]),
    "Keys": lambda i: brelvo.Keys(),
    "Win32": lambda i: brelvo.Win32(big(i)),
    "Win32.__init__": lambda i: brelvo.Win32.__init__(brelvo.Win32.__new__(brelvo.Win32), big(i)),
    "Win32.activate": lambda i: brelvo.Win32(big(i)).activate(),
    "Win32.click": lambda i: brelvo.Win32(big(i)).click(big(i), big(i), text("right"), [i], [i]),
    "Win32.hover": lambda i: brelvo.Win32(big(i)).hover(big(i), big(i)),
    "Win32.double_click": lambda i: brelvo.Win32(big(i)).double_click(big(i), big(i), [i], [i]),
    "Win32.hover_by_bbox": lambda i: brelvo.Win32(big(i)).hover_by_bbox(box(i), text("left"), big(i), big(i)),
    "Win32.click_by_bbox": lambda i: brelvo.Win32(big(i)).click_by_bbox(
        Rect(*box(i)), text("bottom"), text("mid"), [i], big(i), big(i)
    ),
    "Win32.scroll_wheel": lambda i: brelvo.Win32(big(i)).scroll_wheel(box(i), big(i), [i]),
    "RollIntoView": lambda i: brelvo.RollIntoView(window(i), element(i, 500)),
    "CheckElementPosition": lambda i: brelvo.CheckElementPosition(window(i), element(i, 100), big(1)),
    "IsElementInWindow": lambda i: brelvo.IsElementInWindow(window(i), element(i, -100)),
    "GetElementPositionDescription": lambda i: brelvo.GetElementPositionDescription(window(i), element(i, 390)),
    # Keyboard, clipboard and capture.
    "SetClipboardText": lambda i: brelvo.SetClipboardText(text("line one\nline two 😀") + str(i)),
    "Win32.input": lambda i: brelvo.Win32(big(i)).input(text("ab\ncd😀"), i + 0.5),
    "Win32.send_keys_shortcut": lambda i: brelvo.Win32(big(i)).send_keys_shortcut(text("{LCTRL}{SHIFT}{v}{F5}")),
    "Win32.shortcut_paste": lambda i: brelvo.Win32(big(i)).shortcut_paste(),
    "Win32.shortcut_copy": lambda i: brelvo.Win32(big(i)).shortcut_copy(),
    "Win32.shortcut_search": lambda i: brelvo.Win32(big(i)).shortcut_search(),
    "Win32.shortcut_select_all": lambda i: brelvo.Win32(big(i)).shortcut_select_all(),
    "Win32.capture": lambda i: brelvo.Win32(big(i)).capture((300 + i % 7, 302, 309 + i % 7, 312)),
    # The overlay and its shapes, on fake Tk objects.
    "Overlay": lambda i: brelvo.Overlay(bg_color=text("black"), queue_poll_ms=big(i)),
    "Overlay.__init__": lambda i: brelvo.Overlay.__init__(brelvo.Overlay.__new__(brelvo.Overlay), topmost=[i]),
    "Overlay.close": lambda i: overlay(i).close(),
    "Overlay.add_rect": lambda i: shape(i, "Rect"),
    "Overlay.add_circle": lambda i: shape(i, "Circle"),
    "Overlay.add_point": lambda i: shape(i, "Point"),
    "Overlay.set_click_through": lambda i: overlay(i).set_click_through([i]),
    "Overlay._call": lambda i: overlay(i)._call(lambda: big(i), need_result=[i]),
    "Overlay._to_canvas": lambda i: overlay(i)._to_canvas(big(i), big(i)),
    "Overlay._rect_coords": lambda i: overlay(i)._rect_coords(big(i), big(i), big(i), big(i)),
    "_ShapeBase": lambda i: brelvo._ShapeBase(overlay(i), big(i)),
    "_ShapeBase.__init__": lambda i: brelvo._ShapeBase(overlay(i), big(i)),
    "_ShapeBase.set_color": lambda i: shape(i, "Rect").set_color(text("cyan")),
    "_ShapeBase.set_outline_color": lambda i: shape(i, "Rect").set_outline_color(text("cyan")),
    "_ShapeBase.set_fill_color": lambda i: shape(i, "Rect").set_fill_color(text("cyan")),
    "_ShapeBase.set_width": lambda i: shape(i, "Rect").set_width(big(i)),
    "_ShapeBase.show": lambda i: shape(i, "Rect").show(),
    "_ShapeBase.hide": lambda i: shape(i, "Rect").hide(),
    "_ShapeBase.remove": lambda i: shape(i, "Rect").remove(),
    "_ShapeBase.start_blink": lambda i: shape(i, "Rect").start_blink(big(i)),
    "_ShapeBase.stop_blink": lambda i: shape(i, "Rect").stop_blink(),
    "_ShapeBase.flash": lambda i: shape(i, "Circle").flash(big(i), i + 0.5, [i], [i]),
    "_ShapeBase.move_to": lambda i: raising(NotImplementedError, brelvo._ShapeBase(overlay(i), big(i)).move_to, big(i)),
    "_ShapeBase.resize": lambda i: raising(NotImplementedError, brelvo._ShapeBase(overlay(i), big(i)).resize, big(i)),
    "Rect": lambda i: brelvo.Rect(overlay(i), big(i)),
    "Rect.move_to": lambda i: shape(i, "Rect").move_to(big(i), big(i), big(i), big(i)),
    "Rect.resize": lambda i: shape(i, "Rect").resize(big(i), big(i), big(i), big(i)),
    "Circle": lambda i: brelvo.Circle(overlay(i), big(i), big(i), big(i), big(i)),
    "Circle.__init__": lambda i: brelvo.Circle(overlay(i), big(i), big(i), big(i), big(i)),
    "Circle.move_to": lambda i: shape(i, "Circle").move_to(big(i), big(i)),
    "Circle.resize": lambda i: shape(i, "Circle").resize(big(i)),
    "Point": lambda i: brelvo.Point(overlay(i), big(i), big(i), big(i), big(i)),
    "Point.__init__": lambda i: brelvo.Point(overlay(i), big(i), big(i), big(i), big(i)),
    "Point.move_to": lambda i: shape(i, "Point").move_to(big(i), big(i)),
    "Point.resize": lambda i: shape(i, "Point").resize(big(i)),
    "_OverlaySingleton": lambda i: brelvo._OverlaySingleton(),
    "_OverlaySingleton.close": lambda i: brelvo._OverlaySingleton.close(),
}


def raising(error, fn, *args):
    try:
        fn(*args)
    except error:
        return
    raise AssertionError(f"{fn} did not raise {error.__name__}")

CALLABLES = surface.public_callables()
CHECKED = sorted(name for name in CALLABLES if name not in surface.NEEDS_GUI)


def blocks_after(operation, runs):
    for i in range(runs):
        operation(i)
    gc.collect()
    return sys.getallocatedblocks()


def assert_flat(operation, rounds=3):
    """A leak grows by a block or more per run in every round; other threads
    left running by earlier tests (an overlay's timers) may allocate during
    one round, so one flat round of the three is enough."""
    before = blocks_after(operation, WARM_UP)
    growth = []
    for _ in range(rounds):
        after = blocks_after(operation, RUNS)
        if after - before <= BLOCK_TOLERANCE:
            return
        growth.append(after - before)
        before = after
    raise AssertionError(f"{growth} blocks more after each round of {RUNS} runs")


def test_every_operation_has_a_row():
    assert set(CHECKED) <= set(OPERATIONS), "add a row to OPERATIONS for each new callable"


@pytest.mark.parametrize("name", CHECKED)
def test_successful_calls_keep_memory_flat(quiet, name):
    assert_flat(OPERATIONS[name])


def failing_call(fn):
    """The callable with one argument too many, each a fresh object whose
    every operation raises: the error paths of binding and of the first use."""
    try:
        count = len(inspect.signature(fn).parameters) + 1
    except ValueError:
        count = 1

    def call(i):
        for arity in (count, count - 1):
            try:
                fn(*[Raising() for _ in range(arity)])
            except Exception:
                pass

    return call


@pytest.mark.parametrize("name", CHECKED)
def test_failing_calls_keep_memory_flat(quiet, name):
    fn = CALLABLES[name]
    if name == "Keys":
        pytest.skip("Keys() takes no argument and cannot fail")
    assert_flat(failing_call(fn))


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * 4096


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="reads /proc/self/statm")
def test_process_memory_stays_flat(quiet):
    # Leaks outside the interpreter's allocator (C++ heap, strings, vectors)
    # show only in the process's resident memory.
    everything = [OPERATIONS[name] for name in CHECKED] + [failing_call(CALLABLES[n]) for n in CHECKED if n != "Keys"]
    for operation in everything:
        for i in range(WARM_UP):
            operation(i)
    gc.collect()
    before = resident_bytes()
    for operation in everything:
        for i in range(RUNS * 3):
            operation(i)
    gc.collect()
    growth = resident_bytes() - before
    assert growth < 1 << 20, f"resident memory grew by {growth} bytes"
