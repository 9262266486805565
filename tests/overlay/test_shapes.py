"""Drawing on the overlay and the shape handles, with the recording fake of Tk:
each operation's Tk calls, made on the GUI thread in posting order, and the
timing rules of blinking and flashing."""

import re
import time
import tkinter
import types

import pytest

import brelvo
from faketk import fake, no_hang, settle  # noqa: F401  (fixtures)

NOT_STARTED = re.escape("Overlay not started. Call start() first.")
X = 640  # the overlay's origin is 640 pixels left of the primary monitor


@pytest.fixture
def overlay(fake):
    return brelvo.Overlay().start()


def since(fake, mark, *names):
    """The calls logged after `mark` entries, only those named."""
    return [entry[1:] for entry in fake.since(mark) if entry[1] in names]


def wait_for(condition, timeout=5):
    deadline = time.monotonic() + timeout
    while not condition():
        assert time.monotonic() < deadline, "timed out"
        time.sleep(0.002)


# --- drawing ------------------------------------------------------------------------

@pytest.mark.parametrize("method, args, kwargs, call, handle, attrs", [
    ("add_rect", (200, 150, 700, 450), {},
     ("create_rectangle", 200 + X, 150, 700 + X, 450, {"outline": "red", "width": 4, "fill": ""}), brelvo.Rect, {}),
    ("add_rect", (700, 450, 200, 150), {"fill": "blue"},
     ("create_rectangle", 700 + X, 450, 200 + X, 150, {"outline": "red", "width": 4, "fill": "blue"}), brelvo.Rect, {}),
    ("add_circle", (1200, 450, 80), {},
     ("create_oval", 1120 + X, 370, 1280 + X, 530, {"outline": "lime", "width": 6, "fill": ""}), brelvo.Circle,
     {"_cx": 1200, "_cy": 450, "_r": 80}),
    ("add_point", (960, 540), {},
     ("create_oval", 956 + X, 536, 964 + X, 544, {"outline": "yellow", "width": 1, "fill": "yellow"}), brelvo.Point,
     {"_x": 960, "_y": 540, "_r": 4}),
    ("add_point", (960, 540, 6), {"fill": "red"},
     ("create_oval", 954 + X, 534, 966 + X, 546, {"outline": "red", "width": 1, "fill": "red"}), brelvo.Point,
     {"_x": 960, "_y": 540, "_r": 6}),
    ("add_point", (960.5, 540), {"outline": "red"},
     ("create_oval", 956.5 + X, 536, 964.5 + X, 544, {"outline": "red", "width": 1, "fill": "yellow"}), brelvo.Point,
     {"_x": 960.5, "_y": 540, "_r": 4}),
    ("add_point", (960, 540), {"outline": ""},
     ("create_oval", 956 + X, 536, 964 + X, 544, {"outline": "yellow", "width": 1, "fill": "yellow"}), brelvo.Point,
     {"_x": 960, "_y": 540, "_r": 4}),
])
def test_drawing_creates_the_item_on_the_gui_thread(fake, overlay, method, args, kwargs, call, handle, attrs):
    mark = len(fake.log)
    shape = getattr(overlay, method)(*args, **kwargs)
    assert fake.since(mark) == [("OverlayTk", *call)]
    assert type(shape) is handle
    assert vars(shape) == {"_ov": overlay, "_id": 1, "_blink_job": None, "_visible": True, "_blink_hidden": False,
                           **attrs}


def test_a_tk_error_while_drawing_reaches_the_caller(fake, overlay):
    error = tkinter.TclError('unknown color name "nocolor"')
    fake.fail["create_rectangle"] = error
    with pytest.raises(tkinter.TclError) as raised:
        overlay.add_rect(0, 0, 1, 1, outline="nocolor")
    assert raised.value is error


@pytest.mark.parametrize("method, args", [("add_rect", (0, 0, 1, 1)), ("add_circle", (0, 0, 1)),
                                          ("add_point", (0, 0)), ("set_click_through", (True,))])
def test_drawing_on_a_closed_overlay_raises(fake, overlay, method, args):
    overlay.close()
    with pytest.raises(RuntimeError, match=NOT_STARTED):
        getattr(overlay, method)(*args)


# --- handle operations -----------------------------------------------------------------

@pytest.mark.parametrize("operation, args, options, visible", [
    ("set_color", ("blue",), {"outline": "blue", "fill": "blue"}, "unchanged"),
    ("set_outline_color", ("cyan",), {"outline": "cyan"}, "unchanged"),
    ("set_fill_color", ("black",), {"fill": "black"}, "unchanged"),
    ("set_width", (7,), {"width": 7}, "unchanged"),
    ("hide", (), {"state": "hidden"}, False),
    ("show", (), {"state": "normal"}, True),
])
def test_each_operation_posts_one_configuration(fake, overlay, operation, args, options, visible):
    shape = overlay.add_rect(0, 0, 10, 10)
    shape._visible = before = object()
    mark = len(fake.log)
    assert getattr(shape, operation)(*args) is None
    assert shape._visible is (before if visible == "unchanged" else visible)
    settle(overlay)
    assert fake.since(mark) == [("OverlayTk", "itemconfigure", 1, options)]


def test_hide_then_show_from_one_thread_leaves_the_item_shown(fake, overlay):
    shape = overlay.add_point(5, 5)
    shape.hide()
    shape.show()
    settle(overlay)
    assert fake.roots[0] and overlay._canvas.items[1]["state"] == "normal"


def test_operations_on_a_closed_overlay_raise_after_their_attribute_change(fake, overlay):
    circle = overlay.add_circle(100, 100, 10)
    overlay.close()
    for operation, args in [("hide", ()), ("move_to", (1, 2)), ("resize", (3,)), ("set_color", ("red",)),
                            ("start_blink", ()), ("stop_blink", ()), ("flash", ()), ("remove", ())]:
        with pytest.raises(RuntimeError, match=NOT_STARTED):
            getattr(circle, operation)(*args)
    assert (circle._visible, circle._cx, circle._cy, circle._r) == (False, 1, 2, 3)


@pytest.mark.parametrize("make, operation, args, coords", [
    (lambda o: o.add_rect(0, 0, 5, 5), "move_to", (10, 20, 30, 40), (10 + X, 20, 30 + X, 40)),
    (lambda o: o.add_rect(0, 0, 5, 5), "resize", (30, 40, 10, 20), (30 + X, 40, 10 + X, 20)),
    (lambda o: o.add_circle(0, 0, 5), "move_to", (100, 50), (95 + X, 45, 105 + X, 55)),
    (lambda o: o.add_circle(100, 50, 5), "resize", (10,), (90 + X, 40, 110 + X, 60)),
    (lambda o: o.add_point(0, 0, 2), "move_to", (100, 50), (98 + X, 48, 102 + X, 52)),
    (lambda o: o.add_point(100, 50, 2), "resize", (-1,), (101 + X, 51, 99 + X, 49)),
])
def test_geometry_operations_set_the_canvas_coordinates(fake, overlay, make, operation, args, coords):
    shape = make(overlay)
    mark = len(fake.log)
    getattr(shape, operation)(*args)
    settle(overlay)
    assert since(fake, mark, "coords") == [("coords", 1, *coords)]


def test_resize_goes_through_a_subclass_move_to(fake, overlay):
    moves = []

    class Traced(brelvo.Circle):
        def move_to(self, cx, cy):
            moves.append((cx, cy, self._r))
            super().move_to(cx, cy)

    shape = Traced(overlay, overlay.add_circle(7, 8, 1)._id, 7, 8, 1)
    shape.resize(4)
    assert moves == [(7, 8, 4)]


@pytest.mark.parametrize("args, kwargs", [((), {}), ((1, 2), {"x": 3})])
def test_the_base_handle_has_no_geometry(fake, overlay, args, kwargs):
    shape = brelvo._ShapeBase(overlay, 1)
    for operation in (shape.move_to, shape.resize):
        with pytest.raises(NotImplementedError) as raised:
            operation(*args, **kwargs)
        assert raised.value.args == ()
    shape.set_width(2)  # the rest works


# --- blinking, flashing, removal ---------------------------------------------------------

def states(fake, mark):
    return [entry[-1]["state"] for entry in since(fake, mark, "itemconfigure")]


@pytest.mark.parametrize("kwargs, toggles, final", [
    ({}, ["hidden", "normal", "hidden"], "removed"),
    ({"times": 0}, ["hidden"], "removed"),
    ({"times": 1}, ["hidden"], "removed"),
    ({"times": -5}, ["hidden"], "removed"),
    ({"times": 2.9}, ["hidden", "normal"], "removed"),
    ({"keep": True, "end_visible": False}, ["hidden", "normal", "hidden"], "hidden"),
    ({"keep": True}, ["hidden", "normal", "hidden"], "normal"),
])
def test_flash_toggles_then_ends_as_asked(fake, overlay, kwargs, toggles, final):
    shape = overlay.add_point(5, 5)
    mark = len(fake.log)
    assert shape.flash(interval_sec=0.005, **kwargs) is None
    if final == "removed":
        wait_for(lambda: since(fake, mark, "delete"))
        assert states(fake, mark) == toggles
    else:
        wait_for(lambda: len(states(fake, mark)) == len(toggles) + 1)
        assert states(fake, mark) == toggles + [final]
    assert [call[1] for call in since(fake, mark, "after")] == [5] * len(toggles)
    assert shape._visible is True


@pytest.mark.parametrize("interval_sec, ms", [(0.5, 500), (1.9999, 1999), (0.0015, 1), (0, 1), (-2, 1), (1e-9, 1)])
def test_flash_interval_in_milliseconds(fake, overlay, interval_sec, ms):
    shape = overlay.add_point(5, 5)
    mark = len(fake.log)
    shape.flash(interval_sec=interval_sec)
    settle(overlay)
    assert since(fake, mark, "after")[0][1] == ms


def test_flash_interval_errors_reach_the_caller_before_posting(fake, overlay):
    shape = overlay.add_point(5, 5)
    with pytest.raises(TypeError):
        shape.flash(interval_sec=None)
    assert overlay._q.empty()


def test_a_second_blink_replaces_the_first(fake, overlay):
    shape = overlay.add_rect(0, 0, 5, 5)
    mark = len(fake.log)
    shape.start_blink(1000)
    settle(overlay)
    first = shape._blink_job
    shape.start_blink(5)
    wait_for(lambda: len(states(fake, mark)) >= 4)
    assert since(fake, mark, "after_cancel") == [("after_cancel", first)]
    assert states(fake, mark)[:3] == ["normal", "hidden", "normal"]
    assert [call[1] for call in since(fake, mark, "after")][:2] == [1000, 5]
    shape.stop_blink()
    settle(overlay)
    assert shape._blink_job is None and overlay._canvas.items[1]["state"] == "normal"


def test_stop_blink_without_a_blink_keeps_the_state(fake, overlay):
    shape = overlay.add_rect(0, 0, 5, 5)
    shape.hide()
    settle(overlay)
    mark = len(fake.log)
    shape.stop_blink()
    settle(overlay)
    assert since(fake, mark, "itemconfigure", "after_cancel") == []


def test_stop_blink_does_not_end_a_flash(fake, overlay):
    shape = overlay.add_rect(0, 0, 5, 5)
    mark = len(fake.log)
    shape.flash(times=2, interval_sec=0.01)
    shape.stop_blink()
    wait_for(lambda: since(fake, mark, "delete"))
    assert states(fake, mark) == ["hidden", "normal"]


def test_a_flash_ends_a_blink_first(fake, overlay):
    shape = overlay.add_rect(0, 0, 5, 5)
    shape.start_blink(10000)
    settle(overlay)
    mark, blink = len(fake.log), shape._blink_job
    shape.flash(times=1, interval_sec=0.001)
    wait_for(lambda: since(fake, mark, "delete"))
    assert since(fake, mark, "after_cancel", "itemconfigure", "after")[:3] == [
        ("after_cancel", blink), ("itemconfigure", 1, {"state": "normal"}), ("after", 1, "_tick")]


def test_closing_during_a_flash_stops_it_without_removal(fake, overlay):
    shape = overlay.add_rect(0, 0, 5, 5)
    mark = len(fake.log)
    shape.flash(times=1000, interval_sec=0.01)
    wait_for(lambda: len(states(fake, mark)) >= 2)
    overlay.close()
    overlay._thread.join(5)
    assert since(fake, mark, "delete") == []


@pytest.mark.parametrize("blinking", [True, False])
def test_remove_stops_a_blink_then_deletes(fake, overlay, blinking):
    shape = overlay.add_rect(0, 0, 5, 5)
    if blinking:
        shape.start_blink(10000)
        settle(overlay)
    mark, blink = len(fake.log), shape._blink_job
    shape.remove()
    shape.remove()
    settle(overlay)
    stop = [("after_cancel", blink), ("itemconfigure", 1, {"state": "normal"})] if blinking else []
    assert since(fake, mark, "after_cancel", "itemconfigure", "delete") == stop + [("delete", 1), ("delete", 1)]
    assert fake.threads() == {"OverlayTk"}


class PostingOverlay:
    """Keeps what a handle posts instead of running it."""

    def __init__(self):
        self.posted = []

    def _call(self, fn, need_result=False):
        self.posted.append(fn)


@pytest.mark.parametrize(
    "operation, qualname",
    [
        (lambda s: s.set_color("red"), "_ShapeBase.set_color.<locals>._"),
        (lambda s: s.set_outline_color("red"), "_ShapeBase.set_outline_color.<locals>._"),
        (lambda s: s.set_fill_color("red"), "_ShapeBase.set_fill_color.<locals>._"),
        (lambda s: s.set_width(2), "_ShapeBase.set_width.<locals>._"),
        (lambda s: s.show(), "_ShapeBase.show.<locals>._"),
        (lambda s: s.hide(), "_ShapeBase.hide.<locals>._"),
        (lambda s: s.stop_blink(), "_ShapeBase.stop_blink.<locals>._stop"),
        (lambda s: s.start_blink(), "_ShapeBase.start_blink.<locals>._start"),
        (lambda s: s.flash(), "_ShapeBase.flash.<locals>._start"),
        (lambda s: s.remove(), "_ShapeBase.stop_blink.<locals>._stop _ShapeBase.remove.<locals>.<lambda>"),
        (lambda s: s.move_to(1, 2, 3, 4), "Rect.move_to.<locals>._"),
    ],
)
def test_operations_post_work_items_named_as_their_nested_functions(operation, qualname):
    posting = PostingOverlay()
    operation(brelvo.Rect(posting, 1))
    assert [fn.__qualname__ for fn in posting.posted] == qualname.split()


def nested_def(qualname):
    """A def of the module nested as the work item is, the oracle of what it shows."""
    def _():
        pass
    _.__name__ = qualname.rpartition(".")[2]
    _.__qualname__, _.__module__ = qualname, "brelvo"
    _.__code__ = _.__code__.replace(co_name=_.__name__, co_qualname=qualname)
    return _


def outcome(action):
    try:
        return action()
    except TypeError as error:
        return str(error)


@pytest.mark.parametrize("make, operation", [
    (lambda ov: brelvo.Rect(ov, 1), lambda s: s.hide()),
    (lambda ov: brelvo.Rect(ov, 1), lambda s: s.move_to(1, 2, 3, 4)),
    (lambda ov: brelvo.Circle(ov, 1, 5, 5, 2), lambda s: s.move_to(1, 2)),
    (lambda ov: brelvo.Point(ov, 1, 5, 5, 2), lambda s: s.move_to(1, 2)),
    (lambda ov: brelvo.Rect(ov, 1), lambda s: s.remove()),
], ids=["hide", "rect-move", "circle-move", "point-move", "remove"])
def test_work_items_show_and_take_arguments_as_their_nested_defs(make, operation):
    posting = PostingOverlay()
    operation(make(posting))
    for item in posting.posted:
        oracle = nested_def(item.__qualname__)
        seen = []
        for fn in (item, oracle):
            seen.append((fn.__name__, fn.__qualname__, fn.__module__, repr(fn).split(" at ")[0], callable(fn),
                         outcome(lambda: fn(1)), outcome(lambda: fn(1, 2)), outcome(lambda: fn(x=1)),
                         outcome(lambda: fn(1, x=1))))
        assert seen[0] == seen[1]


class Queue:
    def __init__(self):
        self.items = []

    def put(self, fn):
        self.items.append(fn)


class RecordingOverlay(brelvo.Overlay):
    def _call(self, fn, need_result=False):
        self._q.put(("subclass", fn))


def replace_on_instance(ov, monkeypatch):
    # Undone, the instance keeps its own bound `_call` as an attribute.
    monkeypatch.setattr(ov, "_call", lambda fn, need_result=False: ov._q.put(("instance", fn)))
    return ov


def replace_on_class(ov, monkeypatch):
    monkeypatch.setattr(brelvo.Overlay, "_call", lambda self, fn, need_result=False: self._q.put(("class", fn)))
    return ov


@pytest.mark.parametrize("make, tag", [
    (lambda mp: brelvo.Overlay(), None),
    (lambda mp: replace_on_instance(brelvo.Overlay(), mp), "instance"),
    (lambda mp: RecordingOverlay(), "subclass"),
    (lambda mp: replace_on_class(brelvo.Overlay(), mp), "class"),
], ids=["own", "instance", "subclass", "class"])
def test_work_goes_through_the_call_path_found_at_each_operation(make, tag, monkeypatch):
    ov = make(monkeypatch)
    ov._q, ov._running = Queue(), True
    rect = brelvo.Rect(ov, 1)
    rect.hide()
    rect.move_to(1, 2, 3, 4)
    tags = [item[0] if isinstance(item, tuple) else None for item in ov._q.items]
    assert tags == [tag, tag]
    if tag in ("instance", "class"):
        monkeypatch.undo()
        ov._q.items.clear()
        rect.show()  # the overlay's own path again, once the replacement is gone
        assert len(ov._q.items) == 1 and not isinstance(ov._q.items[0], tuple)


def test_the_own_call_path_refuses_work_while_stopped_and_reads_the_queue_at_each_post():
    ov = brelvo.Overlay()
    rect = brelvo.Rect(ov, 1)
    with pytest.raises(RuntimeError, match=NOT_STARTED):
        rect.hide()
    first, second = Queue(), Queue()
    ov._q, ov._running = first, True
    rect.hide()
    ov._q = second
    rect.show()
    assert [len(first.items), len(second.items)] == [1, 1]
    ov._running = 0  # any false value, read as Python reads it
    with pytest.raises(RuntimeError, match=NOT_STARTED):
        rect.set_color("red")


class RunningQueue:
    """Runs each item as it is put, as the GUI thread would, and tells what it was given."""

    def __init__(self):
        self.given = []

    def put(self, fn):
        # `_call` waiting for a result posts its own wrapper around the work.
        self.given.append("waited" if fn.__qualname__ == "Overlay._call.<locals>.wrapper" else "posted")
        fn()


@pytest.mark.parametrize("defaults, given", [
    ((False,), "posted"),
    ((0,), "posted"),
    ((True,), "waited"),
    (None, TypeError),
], ids=["as declared", "a false value", "True", "none"])
def test_the_own_call_path_follows_its_defaults_at_each_post(monkeypatch, defaults, given):
    monkeypatch.setattr(brelvo.Overlay._call, "__defaults__", defaults)
    ov = brelvo.Overlay()
    ov._q, ov._running = RunningQueue(), True
    ov._canvas = types.SimpleNamespace(itemconfigure=lambda *args, **options: None)
    rect = brelvo.Rect(ov, 1)
    for act in (lambda: ov._call(lambda: None), rect.hide):  # the call path itself, then an operation
        if given is TypeError:
            with pytest.raises(TypeError, match="missing 1 required positional argument: 'need_result'"):
                act()
        else:
            act()
    assert ov._q.given == ([] if given is TypeError else [given, given])
