"""Where an element lies relative to its window, and scrolling it into view."""

import inspect
import math
import types

import pytest

import brelvo
from simdesk.apps import ScrollList

KEYS = [
    "ele_top_above_win_top",
    "ele_bottom_below_win_bottom",
    "ele_completely_above_win",
    "ele_completely_below_win",
    "ele_vertically_inside_win",
    "win_vertically_inside_ele",
    "ele_left_before_win_left",
    "ele_right_after_win_right",
    "ele_completely_left_of_win",
    "ele_completely_right_of_win",
    "ele_horizontally_inside_win",
    "win_horizontally_inside_ele",
    "ele_completely_inside_win",
    "win_completely_inside_ele",
    "ele_and_win_overlap",
    "ele_and_win_separate",
]
WARNING = "Warning: 滚动操作达到最大尝试次数(20)，可能元素无法完全滚动到视图内\n"


def element(left, top, right, bottom):
    rect = types.SimpleNamespace(left=left, top=top, right=right, bottom=bottom)
    return types.SimpleNamespace(BoundingRectangle=rect)


WIN = (0, 0, 100, 100)
INSIDE = {"ele_vertically_inside_win", "ele_horizontally_inside_win", "ele_completely_inside_win",
          "ele_and_win_overlap"}

# window (left, top, right, bottom), element, bias, the relations that hold, the description
CASES = [
    pytest.param(WIN, WIN, 0, INSIDE | {"win_vertically_inside_ele", "win_horizontally_inside_ele",
                                        "win_completely_inside_ele"},
                 "元素完全在窗口内部", id="equal-rectangles"),
    pytest.param((0, 100, 100, 200), (0, 50, 100, 100), 0,
                 {"ele_top_above_win_top", "ele_completely_above_win", "ele_horizontally_inside_win",
                  "win_horizontally_inside_ele", "ele_and_win_separate"},
                 "元素完全在窗口上方", id="bottom-touches-top"),
    pytest.param((0, 100, 100, 200), (0, 200, 100, 250), 0,
                 {"ele_bottom_below_win_bottom", "ele_completely_below_win", "ele_horizontally_inside_win",
                  "win_horizontally_inside_ele", "ele_and_win_separate"},
                 "元素完全在窗口下方", id="top-touches-bottom"),
    pytest.param(WIN, (20, 5, 80, 50), 10, {"ele_top_above_win_top", "ele_horizontally_inside_win",
                                            "ele_and_win_overlap"},
                 "元素与窗口重叠，元素顶部高于窗口顶部", id="bias-cuts-the-top"),
    pytest.param(WIN, (20, 5, 80, 50), 0, INSIDE, "元素完全在窗口内部", id="same-without-bias"),
    pytest.param(WIN, (5, 20, 95, 80), 10,
                 {"ele_vertically_inside_win", "ele_left_before_win_left", "ele_right_after_win_right",
                  "win_horizontally_inside_ele", "ele_and_win_overlap"},
                 "元素与窗口重叠，元素左边超出窗口左边，元素右边超出窗口右边", id="bias-cuts-the-sides"),
    pytest.param(WIN, (-10, -10, 110, 110), 0,
                 {"ele_top_above_win_top", "ele_bottom_below_win_bottom", "win_vertically_inside_ele",
                  "ele_left_before_win_left", "ele_right_after_win_right", "win_horizontally_inside_ele",
                  "win_completely_inside_ele", "ele_and_win_overlap"},
                 "窗口完全在元素内部", id="element-covers-window"),
    pytest.param(WIN, (50, 50, 150, 150), 0,
                 {"ele_bottom_below_win_bottom", "ele_right_after_win_right", "ele_and_win_overlap"},
                 "元素与窗口重叠，元素底部低于窗口底部，元素右边超出窗口右边", id="bottom-right-corner"),
    pytest.param(WIN, (-50, -50, 10, 10), 0,
                 {"ele_top_above_win_top", "ele_left_before_win_left", "ele_and_win_overlap"},
                 "元素与窗口重叠，元素顶部高于窗口顶部，元素左边超出窗口左边", id="top-left-corner"),
    pytest.param(WIN, (100, 10, 150, 90), 0,
                 {"ele_vertically_inside_win", "ele_right_after_win_right", "ele_completely_right_of_win",
                  "ele_and_win_separate"},
                 "元素完全在窗口右侧", id="right-of-window"),
    pytest.param(WIN, (-50, 10, 0, 90), 0,
                 {"ele_vertically_inside_win", "ele_left_before_win_left", "ele_completely_left_of_win",
                  "ele_and_win_separate"},
                 "元素完全在窗口左侧", id="left-of-window"),
    pytest.param(WIN, (-50, -50, -10, -10), 0,
                 {"ele_top_above_win_top", "ele_completely_above_win", "ele_left_before_win_left",
                  "ele_completely_left_of_win", "ele_and_win_separate"},
                 "元素完全在窗口上方", id="above-before-left"),
    pytest.param(WIN, (150, 150, 200, 200), 0,
                 {"ele_bottom_below_win_bottom", "ele_completely_below_win", "ele_right_after_win_right",
                  "ele_completely_right_of_win", "ele_and_win_separate"},
                 "元素完全在窗口下方", id="below-before-right"),
    pytest.param((0, 100, 100, 200), (10, 97, 90, 150), -5, INSIDE, "元素完全在窗口内部", id="negative-bias"),
    pytest.param((0, 100, 100, 200), (10, 97, 90, 150), 0,
                 {"ele_top_above_win_top", "ele_horizontally_inside_win", "ele_and_win_overlap"},
                 "元素与窗口重叠，元素顶部高于窗口顶部", id="negative-bias-undone"),
    pytest.param(WIN, (10, math.nan, 90, 50), 0, {"ele_horizontally_inside_win", "ele_and_win_overlap"},
                 "元素与窗口重叠", id="overlap-without-edges-beyond"),
]


@pytest.mark.parametrize("win, ele, bias, holds, description", CASES)
def test_element_position_relations(win, ele, bias, holds, description):
    w, e = element(*win), element(*ele)
    relations = brelvo.CheckElementPosition(w, e, bias)
    assert list(relations) == KEYS
    assert all(type(value) is bool for value in relations.values())
    assert {key for key, value in relations.items() if value} == holds
    assert brelvo.IsElementInWindow(w, e, bias=bias) is ("ele_vertically_inside_win" in holds)
    assert brelvo.GetElementPositionDescription(win=w, ele=e, bias=bias) == description


def test_bias_defaults_to_zero():
    w, e = element(*WIN), element(20, 5, 80, 50)
    assert brelvo.CheckElementPosition(w, e) == brelvo.CheckElementPosition(w, e, 0)
    assert brelvo.IsElementInWindow(w, e) is True
    assert brelvo.GetElementPositionDescription(w, e) == "元素完全在窗口内部"


def test_each_call_returns_a_new_dictionary():
    w, e = element(*WIN), element(*WIN)
    first = brelvo.CheckElementPosition(w, e)
    first.clear()
    assert len(brelvo.CheckElementPosition(w, e)) == 16


class Recorded:
    """An element whose rectangle reads are logged, as (name, what)."""

    def __init__(self, name, log, rect):
        self.name, self.log, self.rect = name, log, rect

    @property
    def BoundingRectangle(self):
        self.log.append((self.name, "BoundingRectangle"))
        outer = self

        class Edges:
            def __getattr__(self, edge):
                outer.log.append((outer.name, edge))
                return getattr(outer.rect, edge)

        return Edges()


@pytest.mark.parametrize("function", ["CheckElementPosition", "IsElementInWindow", "GetElementPositionDescription"])
def test_each_rectangle_is_read_once_window_first(function):
    log = []
    win = Recorded("win", log, element(*WIN).BoundingRectangle)
    ele = Recorded("ele", log, element(10, 10, 20, 20).BoundingRectangle)
    getattr(brelvo, function)(win, ele, 3)
    assert log == [("win", "BoundingRectangle"), ("ele", "BoundingRectangle"),
                   ("win", "top"), ("win", "bottom"), ("win", "left"), ("win", "right"),
                   ("ele", "top"), ("ele", "bottom"), ("ele", "left"), ("ele", "right")]


class Unreadable(Exception):
    pass


class Failing:
    @property
    def BoundingRectangle(self):
        raise Unreadable("gone")


@pytest.mark.parametrize("function", ["CheckElementPosition", "IsElementInWindow", "GetElementPositionDescription"])
@pytest.mark.parametrize(
    "win, ele, bias, error",
    [
        (element(*WIN), object(), 0, AttributeError),
        (object(), element(*WIN), 0, AttributeError),
        (element(*WIN), types.SimpleNamespace(BoundingRectangle=types.SimpleNamespace(top=0, bottom=1)), 0,
         AttributeError),
        (element(*WIN), element(*WIN), "5", TypeError),
        (element(*WIN), element(0, None, 10, 10), 0, TypeError),
        (element(*WIN), Failing(), 0, Unreadable),
        (Failing(), element(*WIN), 0, Unreadable),
    ],
)
def test_errors_reach_the_caller(function, win, ele, bias, error):
    with pytest.raises(error):
        getattr(brelvo, function)(win, ele, bias)


# --- RollIntoView with recording elements ----------------------------------------

class Rect:
    def __init__(self, top, bottom):
        self.top, self.bottom = top, bottom

    def height(self):
        return self.bottom - self.top

    def ycenter(self):
        return (self.top + self.bottom) // 2


class Scene:
    """A window from `top` to `bottom` and an element inside its scrolled content.

    Each wheel step moves the element by the next of `moves` pixels (the last one
    repeats): up for WheelDown, down for WheelUp. `log` records rectangle reads,
    Exists calls, wheel steps and sleeps.
    """

    def __init__(self, window, item, moves=(30,), exists=True, fail=None):
        self.log = []
        self.window, self.item = window, list(item)
        self.moves = list(moves)
        self.exists = exists
        self.fail = fail or {}  # item rectangle read number (1 = the first) -> exception to raise
        self.reads = 0
        scene = self

        class Win:
            @property
            def BoundingRectangle(self):
                scene.log.append("win.rect")
                return Rect(*scene.window)

            def WheelUp(self, *args):
                scene.log.append(("WheelUp",) + args)
                scene.scroll(+1)

            def WheelDown(self, *args):
                scene.log.append(("WheelDown",) + args)
                scene.scroll(-1)

        class Ele:
            @property
            def BoundingRectangle(self):
                scene.log.append("ele.rect")
                scene.reads += 1
                if scene.reads in scene.fail:
                    raise scene.fail[scene.reads]
                return Rect(*scene.item)

            def Exists(self, *args):
                scene.log.append(("Exists",) + args)
                return scene.exists

        self.win, self.ele = Win(), Ele()

    def scroll(self, direction):
        step = self.moves.pop(0) if len(self.moves) > 1 else self.moves[0]
        self.item = [edge + direction * step for edge in self.item]

    def wheels(self):
        return [entry[0] for entry in self.log if isinstance(entry, tuple) and entry[0].startswith("Wheel")]


@pytest.fixture
def sleeps(monkeypatch):
    """brelvo's sleeps, recorded instead of slept."""
    log = []
    monkeypatch.setattr(brelvo, "time", types.SimpleNamespace(sleep=log.append))
    return log


def roll(scene, *args, **kwargs):
    """Runs RollIntoView; sleeps go into the scene's log."""
    brelvo.time.sleep = lambda seconds: scene.log.append(("sleep", seconds))
    return brelvo.RollIntoView(scene.win, scene.ele, *args, **kwargs)


START = ["win.rect", "ele.rect"]
CHECK = [("Exists", 0), "ele.rect"]


def test_an_element_already_inside_is_left_alone(sleeps, capsys):
    scene = Scene((100, 500), (100, 500))
    assert roll(scene) is None
    assert scene.log == START + CHECK
    assert capsys.readouterr().out == ""


def test_an_element_that_no_longer_exists_is_not_read_again(sleeps):
    scene = Scene((100, 500), (600, 620), exists=False)
    assert roll(scene) is None
    assert scene.log == START + [("Exists", 0)]


@pytest.mark.parametrize("item", [(0, 20), (-20, 0)])
def test_an_element_with_one_edge_at_zero_has_a_rectangle(sleeps, item):
    scene = Scene((100, 500), item)
    roll(scene)
    assert scene.wheels()[0] == "WheelUp"


def test_an_element_without_an_on_screen_rectangle_is_not_scrolled(sleeps, capsys):
    scene = Scene((100, 500), (0, 0))
    roll(scene)
    assert scene.log == START + CHECK
    assert capsys.readouterr().out == ""


def test_an_element_below_a_list_that_cannot_move_further_takes_four_scrolls(sleeps, capsys):
    scene = Scene((100, 500), (600, 620), moves=[2])
    roll(scene)
    step = [("WheelDown",), ("sleep", 0.1)]
    assert scene.log == START + CHECK + step + (CHECK + step + ["ele.rect"]) * 3
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize(
    "moves, scrolls",
    [
        ([0], 4),
        ([2], 4),
        ([50, 2], 4),  # the first scroll is never measured
        ([30, 1, 1, 10, 1, 1, 1, 1], 7),  # a real move starts the count again
        ([30, 3, 1, 1, 1], 5),  # three pixels is a move
    ],
)
def test_scrolling_stops_after_three_scrolls_that_barely_move(sleeps, capsys, moves, scrolls):
    scene = Scene((100, 500), (2000, 2020), moves=moves)
    roll(scene)
    assert scene.wheels() == ["WheelDown"] * scrolls
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("direction, item", [("WheelDown", (2000, 2020)), ("WheelUp", (-2000, -1980))])
def test_an_element_that_moves_but_never_arrives_gets_twenty_scrolls_and_a_warning(sleeps, capsys, direction, item):
    scene = Scene((100, 500), item, moves=[3])
    assert roll(scene) is None
    assert scene.wheels() == [direction] * 20
    assert scene.log.count(("sleep", 0.1)) == 20
    assert capsys.readouterr().out == WARNING


@pytest.mark.parametrize(
    "item, direction, scrolls",
    [
        ((550, 1450), "WheelDown", 5),  # centre 1000 -> 500, the window's bottom edge counts as inside
        ((-750, 150), "WheelUp", 4),  # centre -300 -> 100, the window's top edge counts as inside
        ((99, 550), None, 0),  # centre 324
    ],
)
def test_a_tall_element_is_scrolled_until_its_centre_is_inside(sleeps, capsys, item, direction, scrolls):
    scene = Scene((100, 500), item, moves=[100])
    roll(scene)
    assert scene.wheels() == [direction] * scrolls
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize(
    "item, bias, scrolls, out",
    [
        ((600, 1000), 0, 4, ""),  # as tall as the window: an ordinary element, its standstill is noticed
        ((600, 1001), 0, 20, WARNING),  # taller: only its centre counts, and standstill goes unnoticed
        ((600, 981), 10, 20, WARNING),  # taller than the window shrunk by the bias
        ((600, 980), 10, 4, ""),
    ],
)
def test_standstill_is_noticed_only_for_elements_no_taller_than_the_window(sleeps, capsys, item, bias, scrolls, out):
    scene = Scene((100, 500), item, moves=[0])
    roll(scene, bias=bias)
    assert scene.wheels() == ["WheelDown"] * scrolls
    assert capsys.readouterr().out == out


@pytest.mark.parametrize("equal", [True, False])
@pytest.mark.parametrize("bias, wheels", [(10, ["WheelUp"]), (0, [])])
def test_the_bias_shrinks_the_window(sleeps, equal, bias, wheels):
    scene = Scene((100, 500), (105, 300), moves=[30])
    roll(scene, equal, bias)
    assert scene.wheels() == wheels
    scene = Scene((100, 500), (105, 300), moves=[30])
    roll(scene, bias=bias, equal=equal)
    assert scene.wheels() == wheels


def test_a_negative_bias_enlarges_the_window(sleeps):
    scene = Scene((100, 500), (95, 505))
    roll(scene, bias=-5)
    assert scene.wheels() == []


@pytest.mark.parametrize(
    "fail, scrolls",
    [
        ({2: RuntimeError("stale element")}, 0),  # the first read of an attempt
        ({3: LookupError("stale element")}, 1),  # the first read of the second attempt
        ({4: RuntimeError("stale element"), 6: OSError("stale element")}, 4),  # reads after a scroll are skipped
    ],
)
def test_unreadable_rectangles_inside_the_loop(sleeps, capsys, fail, scrolls):
    scene = Scene((100, 500), (600, 620), moves=[30], fail=fail)
    assert roll(scene) is None
    assert scene.wheels() == ["WheelDown"] * scrolls
    assert capsys.readouterr().out == ""


class BrokenTop(Rect):
    top = property(lambda self: 1 / 0, lambda self, value: None)


class BrokenBottom(Rect):
    bottom = property(lambda self: 1 / 0, lambda self, value: None)


@pytest.mark.parametrize("broken", [BrokenTop(600, 620), BrokenBottom(0, 620)])
def test_an_unreadable_edge_inside_the_loop_ends_quietly(sleeps, capsys, broken):
    scene = Scene((100, 500), (600, 620))
    rects = iter([Rect(600, 620), broken])
    type(scene.ele).BoundingRectangle = property(lambda self: next(rects))
    assert roll(scene) is None
    assert scene.wheels() == [] and capsys.readouterr().out == ""


def test_an_interrupt_while_reading_the_rectangle_propagates(sleeps):
    scene = Scene((100, 500), (600, 620), fail={2: KeyboardInterrupt()})
    with pytest.raises(KeyboardInterrupt):
        roll(scene)
    assert scene.wheels() == []


def test_an_error_while_rereading_after_a_scroll_is_ignored(sleeps):
    scene = Scene((100, 500), (600, 620), moves=[100], fail={4: Unreadable()})
    roll(scene)
    assert scene.wheels() == ["WheelDown"] * 2


def test_an_interrupt_while_rereading_after_a_scroll_reaches_the_caller(sleeps):
    scene = Scene((100, 500), (600, 620), moves=[100], fail={4: KeyboardInterrupt()})
    with pytest.raises(KeyboardInterrupt):
        roll(scene)
    assert scene.wheels() == ["WheelDown"] * 2


@pytest.mark.parametrize("part", ["win", "start", "exists", "wheel", "sleep"])
def test_other_errors_reach_the_caller(sleeps, part):
    scene = Scene((100, 500), (600, 620))

    def fail(*args):
        raise Unreadable(part)

    if part == "win":
        type(scene.win).BoundingRectangle = property(fail)
    elif part == "start":
        scene.fail = {1: Unreadable(part)}
    elif part == "exists":
        scene.ele.Exists = fail
    elif part == "wheel":
        scene.win.WheelDown = fail
    with pytest.raises(Unreadable):
        if part == "sleep":
            brelvo.time.sleep = fail
            brelvo.RollIntoView(scene.win, scene.ele)
        else:
            roll(scene)


# --- RollIntoView on a simulated list ------------------------------------------------

LIST_RECT = (100, 100, 416, 339)  # client area (108, 131)-(408, 331): ten items of 20 pixels


def test_an_item_is_scrolled_just_into_the_list(desktop, sleeps, capsys):
    items = ScrollList(LIST_RECT, count=100)
    target = items.item(40)
    assert not brelvo.IsElementInWindow(items.element, target)
    brelvo.RollIntoView(items.element, target)
    assert brelvo.IsElementInWindow(items.element, target)
    assert items.offset == 33  # eleven scrolls of three items: item 40 is the last row
    assert brelvo.GetElementPositionDescription(items.element, target) == "元素完全在窗口内部"
    brelvo.RollIntoView(items.element, items.item(2))
    assert items.offset == 0
    assert capsys.readouterr().out == ""


def test_a_list_at_its_end_is_scrolled_four_times_then_given_up(desktop, sleeps, capsys):
    items = ScrollList(LIST_RECT, count=100)
    items.element.WheelDown(wheelTimes=40)
    assert items.offset == 90
    items.events.clear()
    brelvo.RollIntoView(items.element, items.item(99), bias=30)
    assert items.events == ["wheel -120: offset 90 -> 90"] * 4
    assert not brelvo.IsElementInWindow(items.element, items.item(99), 30)
    assert capsys.readouterr().out == ""


def test_an_item_too_far_away_gets_twenty_scrolls_and_a_warning(desktop, sleeps, capsys):
    items = ScrollList(LIST_RECT, count=1000)
    brelvo.RollIntoView(items.element, items.item(900))
    assert items.offset == 60
    assert len(items.events) == 20 and sleeps == [0.1] * 20
    assert capsys.readouterr().out == WARNING


# --- the functions' face -----------------------------------------------------------

@pytest.mark.parametrize(
    "name, signature, first_line",
    [
        ("CheckElementPosition", "(win, ele, bias=0)", "判断目标元素相对于主窗口的位置关系"),
        ("IsElementInWindow", "(win, ele, bias=0)", "判断元素是否在窗口内（仅垂直方向）"),
        ("GetElementPositionDescription", "(win, ele, bias=0)", "获取元素位置的文字描述"),
        ("RollIntoView", "(win, ele, equal=True, bias=0)", "将目标元素滚动到主窗口内可见区域"),
    ],
)
def test_function_signatures_and_docstrings(name, signature, first_line):
    function = getattr(brelvo, name)
    assert str(inspect.signature(function)) == signature
    assert function.__annotations__ == {}
    doc = function.__doc__
    assert doc.strip().split("\n")[0] == first_line
    assert all(word in doc for word in ("win", "ele", "bias"))
    if name == "RollIntoView":
        assert "equal" not in doc


@pytest.mark.parametrize("function, result", [
    ("IsElementInWindow", "vertical"),
    ("GetElementPositionDescription", "窗口完全在元素内部"),
])
def test_the_relations_come_from_the_check_function_found_in_the_module_at_each_call(function, result, monkeypatch):
    calls = []

    def check(win, ele, bias=0):
        calls.append((win, ele, bias))
        return {"ele_vertically_inside_win": "vertical", "ele_completely_inside_win": False,
                "win_completely_inside_ele": True}

    win, ele = element(*WIN), element(*WIN)
    own = getattr(brelvo, function)(win, ele)
    monkeypatch.setattr(brelvo, "CheckElementPosition", check)
    assert getattr(brelvo, function)(win, ele, 2) == result and calls == [(win, ele, 2)]
    monkeypatch.undo()
    assert getattr(brelvo, function)(win, ele) == own and len(calls) == 1
