"""The module's shortcuts change nothing a caller can see.

Coordinates are usually small ints, and the module computes with those
directly; every other type must get exactly what the same code written in
Python gets. The oracle is that code: the benchmark's pure-Python twins.
Methods are called without making bound methods; whatever the method is
(a function of the class, something on the instance, a static method, a
property, `__getattr__`), it is called as Python would call it.
"""

import re
import sys
import types
from pathlib import Path

import pytest

import brelvo

sys.path.insert(0, str(Path(__file__).parents[2] / "bench"))
import twins  # noqa: E402

H = 0x1234


class Coordinate(int):
    """An int subclass with operators of its own: the results show which ones ran."""

    def __add__(self, other):
        return Coordinate(int(self) + int(other) + 1000)

    def __sub__(self, other):
        return Coordinate(int(self) - int(other) - 1000)

    def __floordiv__(self, other):
        return Coordinate(int(self) // int(other) + 7)

    def __lt__(self, other):
        return "lt"

    def __le__(self, other):
        return ""

    def __gt__(self, other):
        return 0.0

    def __ge__(self, other):
        return ["ge"]


class Loose:
    """Not a number at all: only the comparisons the relations need, answering with non-bools."""

    def __init__(self, value):
        self.value = value

    def __lt__(self, other):
        return ("lt", self.value)

    def __le__(self, other):
        return []

    def __gt__(self, other):
        return {"gt": 1}

    def __ge__(self, other):
        return 0


HUGE = 10**30

EDGES = {
    "floats": (0.5, 10.25, 300.75, 200.5),
    "ints-and-floats": (100, 100.0, 300, 199.5),
    "bools": (False, True, 300, 200),
    "negative-odd": (-301, -151, -100, 0),
    "huge": (HUGE, HUGE + 7, HUGE + 400, HUGE + 500),
    "beyond-a-word": (-(2**40), 2**40, 2**62, 2**63),
    "int-subclass": (Coordinate(100), Coordinate(100), Coordinate(300), Coordinate(201)),
    "mixed-subclass": (100, Coordinate(100), 300, 201),
}


@pytest.fixture
def both(platform, monkeypatch):
    """brelvo and the twins on the same recording platform."""
    for name in ("win32gui", "win32api", "win32con", "time"):
        monkeypatch.setattr(twins, name, getattr(brelvo, name))
    return platform


def calls_of(platform, action):
    """The platform calls `action` makes, and the error it ends with, if any."""
    platform.calls.clear()
    try:
        action()
        error = None
    except Exception as raised:  # the platform's own errors must match too
        error = (type(raised), str(raised))
    return list(platform.calls), error


@pytest.mark.parametrize("edges", EDGES.values(), ids=EDGES.keys())
@pytest.mark.parametrize("method, kwargs", [
    ("scroll_wheel", {}),
    ("scroll_wheel", {"use_safe_coord": False}),
    ("hover_by_bbox", {"pos": "center"}),
    ("hover_by_bbox", {"pos": "bottom", "xbias": 3, "ybias": -2}),
])
def test_box_arithmetic_matches_python(both, edges, method, kwargs):
    ours = calls_of(both, lambda: getattr(brelvo.Win32(H), method)(edges, **kwargs))
    expected = calls_of(both, lambda: getattr(twins.Win32(H), method)(edges, **kwargs))
    assert ours == expected


@pytest.mark.parametrize("args, kwargs", [
    ((100, 200), {}),
    ((), {"x": 100, "y": 200, "button": "right"}),
    ((100,), {"y": 200, "button": "mid"}),
    ((), {"y": 200, "x": 100}),
    ((100, 200, "right"), {"move": False, "activate": 0}),
    # Keywords that are equal to the parameters' names but other strings.
    ((100, 200), {"".join(["but", "ton"]): "right", "".join(["acti", "vate"]): False}),
])
def test_arguments_bind_as_in_python(both, args, kwargs):
    ours = calls_of(both, lambda: brelvo.Win32(H).click(*args, **kwargs))
    expected = calls_of(both, lambda: twins.Win32(H).click(*args, **kwargs))
    assert ours == expected


@pytest.mark.parametrize("xbias, ybias", [(0.5, True), (HUGE, -HUGE), (Coordinate(2), 3)])
def test_biases_of_any_type_add_as_in_python(both, xbias, ybias):
    box = (100, 100, 300, 200)
    ours = calls_of(both, lambda: brelvo.Win32(H).hover_by_bbox(box, "lefttop", xbias, ybias))
    expected = calls_of(both, lambda: twins.Win32(H).hover_by_bbox(box, "lefttop", xbias, ybias))
    assert ours == expected


def element(left, top, right, bottom):
    return types.SimpleNamespace(BoundingRectangle=types.SimpleNamespace(left=left, top=top, right=right,
                                                                         bottom=bottom))


WINDOWS = {
    **EDGES,
    "loose": tuple(Loose(i) for i in range(4)),
}


@pytest.mark.parametrize("bias", [0, 1.5, True, HUGE, Coordinate(5)], ids=["int", "float", "bool", "huge", "subclass"])
@pytest.mark.parametrize("edges", WINDOWS.values(), ids=WINDOWS.keys())
@pytest.mark.parametrize("function", ["CheckElementPosition", "IsElementInWindow", "GetElementPositionDescription"])
def test_relations_compare_as_in_python(function, edges, bias):
    win = element(*edges)
    ele = element(50, 120, 310, 180)
    if isinstance(edges[0], Loose):
        win, ele = ele, win  # only the element's edges can be compared, not shifted
    try:
        expected = getattr(twins, function)(win, ele, bias)
    except TypeError as error:
        with pytest.raises(TypeError, match=re.escape(str(error))):
            getattr(brelvo, function)(win, ele, bias)
        return
    result = getattr(brelvo, function)(win, ele, bias)
    assert result == expected
    assert type(result) is type(expected)
    if isinstance(result, dict):
        assert list(result) == list(expected)
        assert [type(value) for value in result.values()] == [type(value) for value in expected.values()]


class OnTheClass(brelvo.Win32):
    def hover(self, *args):
        self.log.append(("class", type(self).__name__, args))


class OnTheInstance(brelvo.Win32):
    pass


class Static(brelvo.Win32):
    @staticmethod
    def hover(*args):
        Static.log.append(("static", args))


class ClassMethod(brelvo.Win32):
    @classmethod
    def hover(cls, *args):
        cls.log.append(("classmethod", cls.__name__, args))


class Property(brelvo.Win32):
    @property
    def hover(self):
        return lambda *args: self.log.append(("property", args))


class Dynamic:
    """Not a Win32 at all: every attribute comes from __getattr__."""

    def __getattr__(self, name):
        return lambda *args: self.log.append(("getattr", name, args))


def on_the_instance():
    w = OnTheInstance(H)
    w.hover = lambda *args: w.log.append(("instance", args))
    return w


@pytest.mark.parametrize("make, expected", [
    (lambda: OnTheClass(H), ("class", "OnTheClass", (5, 10))),
    (on_the_instance, ("instance", (5, 10))),
    (lambda: Static(H), ("static", (5, 10))),
    (lambda: ClassMethod(H), ("classmethod", "ClassMethod", (5, 10))),
    (lambda: Property(H), ("property", (5, 10))),
    (Dynamic, ("getattr", "hover", (5, 10))),
], ids=["class", "instance", "staticmethod", "classmethod", "property", "getattr"])
def test_methods_are_found_and_called_as_python_calls_them(make, expected):
    target = make()
    target.log = Static.log = ClassMethod.log = []
    brelvo.Win32.hover_by_bbox(target, (0, 0, 10, 20))
    assert target.log == [expected]


class Recording:
    """A stand-in for win32gui that logs which stand-in was used."""

    def __init__(self, label, log, on_show=None):
        self.label, self.log, self.on_show = label, log, on_show

    def ShowWindow(self, *args):
        self.log.append((self.label, "ShowWindow"))
        if self.on_show:
            self.on_show()

    def SetWindowPos(self, *args):
        self.log.append((self.label, "SetWindowPos"))


def test_module_names_are_looked_up_at_each_use(monkeypatch):
    log = []
    w = brelvo.Win32(H)
    monkeypatch.setattr(brelvo, "win32gui", Recording("a", log))
    w.activate()
    w.activate()  # the same name again, now remembered
    vars(brelvo)["win32gui"] = Recording("b", log)  # through the namespace itself
    w.activate()
    # Replaced during the call: the next use within the same call sees it.
    monkeypatch.setattr(brelvo, "win32gui", Recording("c", log, lambda: setattr(brelvo, "win32gui", Recording("d", log))))
    w.activate()
    assert log == [("a", "ShowWindow"), ("a", "SetWindowPos"), ("a", "SetWindowPos")] * 2 + [
        ("b", "ShowWindow"), ("b", "SetWindowPos"), ("b", "SetWindowPos"),
        ("c", "ShowWindow"), ("d", "SetWindowPos"), ("d", "SetWindowPos")]


# --- attributes of the namespaces the module reads: modules and plain objects ---

def module_namespace():
    return types.ModuleType("fake_win32gui")


class NamespaceSubclass(types.SimpleNamespace):
    pass


class PlainObject:
    pass


NAMESPACES = {
    "module": module_namespace,
    "simple-namespace": types.SimpleNamespace,
    # Types whose classes can gain attributes: a fresh class for each use.
    "namespace-subclass": lambda: type("Sub", (NamespaceSubclass,), {})(),
    "plain-object": lambda: type("Plain", (PlainObject,), {})(),
}


def shadow_by_type(namespace, make_function):
    """Gives the namespace's type a property of the name, which wins over its dict."""
    attribute = property(lambda self: make_function("type"))
    if isinstance(namespace, types.ModuleType):
        namespace.__class__ = type("ShadowingModule", (types.ModuleType,), {"SetWindowPos": attribute})
    else:
        type(namespace).SetWindowPos = attribute


def fall_back_to_module_getattr(namespace, make_function):
    del namespace.SetWindowPos
    namespace.__getattr__ = lambda name: make_function("__getattr__")


CHANGES = {
    "replaced": lambda ns, make: setattr(ns, "SetWindowPos", make("replaced")),
    "replaced-in-its-dict": lambda ns, make: vars(ns).__setitem__("SetWindowPos", make("in-dict")),
    "replaced-during-a-call": lambda ns, make: setattr(
        ns, "ShowWindow", make("during", lambda: setattr(ns, "SetWindowPos", make("set-during")))),
    "deleted": lambda ns, make: delattr(ns, "SetWindowPos"),
    "dict-cleared": lambda ns, make: vars(ns).clear(),
    "shadowed-by-its-type": shadow_by_type,
    "module-getattr": fall_back_to_module_getattr,
}

ATTRIBUTE_CASES = [
    pytest.param(kind, change, id=f"{kind}-{change}")
    for kind in NAMESPACES
    for change in CHANGES
    # A SimpleNamespace's type takes no attributes; only modules have __getattr__.
    if not (kind == "simple-namespace" and change == "shadowed-by-its-type")
    and not (kind != "module" and change == "module-getattr")
]


@pytest.mark.parametrize("kind, change", ATTRIBUTE_CASES)
def test_attributes_of_module_level_objects_are_read_at_each_use(monkeypatch, kind, change):
    outcomes = []
    for target in (brelvo, twins):
        log = []

        def make_function(label, side_effect=None):
            def function(*args):
                log.append((label, args))
                if side_effect:
                    side_effect()
            return function

        namespace = NAMESPACES[kind]()
        namespace.ShowWindow = make_function("show")
        namespace.SetWindowPos = make_function("position")
        monkeypatch.setattr(target, "win32gui", namespace)
        window = target.Win32(H)
        window.activate()
        window.activate()  # the same reads again, now remembered
        CHANGES[change](namespace, make_function)
        for _ in range(2):
            try:
                window.activate()
            except AttributeError as error:
                log.append((type(error), str(error), error.name, error.obj is namespace))
        outcomes.append(log)
    assert outcomes[0] == outcomes[1]
    assert outcomes[0][6:] != outcomes[0][:6]  # the change was seen


def test_element_edges_are_read_at_each_use():
    win, ele = element(0, 0, 800, 600), element(10, 20, 200, 40)
    results = []
    for function in (brelvo.GetElementPositionDescription, twins.GetElementPositionDescription):
        first = function(win, ele)
        ele.BoundingRectangle.top = -5
        second = function(win, ele)
        del ele.BoundingRectangle.top
        with pytest.raises(AttributeError) as error:
            function(win, ele)
        ele.BoundingRectangle.top = 20
        results.append((first, second, str(error.value), error.value.name, error.value.obj))
    assert results[0] == results[1]
    assert results[0][0] != results[0][1]


# --- methods of objects without an instance dict, found on their type -----------

class Button:
    """A button name without instance dict, as str is: its methods live on its class alone."""
    __slots__ = ()

    def lower(self):
        return "left"


class RightButton(Button):
    __slots__ = ()


def test_methods_of_dictless_objects_follow_their_class_at_each_call(monkeypatch):
    log = []
    monkeypatch.setattr(brelvo, "win32api", types.SimpleNamespace(
        SendMessage=lambda hwnd, message, *args: log.append(message), MAKELONG=lambda low, high: 0))
    monkeypatch.setattr(brelvo, "win32gui", types.SimpleNamespace(ScreenToClient=lambda hwnd, point: point))
    w, button = brelvo.Win32(H), RightButton()
    w.click(1, 2, button)
    w.click(1, 2, button)  # the same method again, now remembered
    monkeypatch.setattr(RightButton, "lower", lambda self: "right")  # on the object's own class
    w.click(1, 2, button)
    monkeypatch.setattr(Button, "lower", lambda self: "mid")  # on a base the class no longer takes it from
    w.click(1, 2, button)
    monkeypatch.delattr(RightButton, "lower")  # the base's method again
    w.click(1, 2, button)
    left, right, mid = 0x201, 0x204, 0x207
    assert log[::2] == [left, left, right, right, mid]
    assert w.click(1, 2, "LEFT") is None and log[-2] == left  # str itself, its method remembered by type


class Truth:
    """A comparison's answer that logs each time its truth is asked."""

    def __init__(self, log, name, value):
        self.log, self.name, self.value = log, name, value

    def __bool__(self):
        self.log.append(self.name)
        return self.value


class Edge:
    def __init__(self, log, label, value):
        self.log, self.label, self.value = log, label, value

    def __add__(self, bias):
        return Edge(self.log, self.label, self.value + bias)

    __sub__ = __add__

    def _answer(self, symbol, other, value):
        return Truth(self.log, f"{self.label}{symbol}{other.label}", value)

    def __lt__(self, other):
        return self._answer("<", other, self.value < other.value)

    def __le__(self, other):
        return self._answer("<=", other, self.value <= other.value)

    def __gt__(self, other):
        return self._answer(">", other, self.value > other.value)

    def __ge__(self, other):
        return self._answer(">=", other, self.value >= other.value)


def logged_element(log, who, left, top, right, bottom):
    edges = {name: Edge(log, f"{who}.{name}", value)
             for name, value in zip(("left", "top", "right", "bottom"), (left, top, right, bottom))}
    return types.SimpleNamespace(BoundingRectangle=types.SimpleNamespace(**edges))


@pytest.mark.parametrize("ele_edges", [(10, 10, 20, 20), (-10, 590, 900, 700), (0, 700, 10, 800), (-5, -5, 900, 900)],
                         ids=["inside", "overlapping", "below", "around"])
@pytest.mark.parametrize("function", ["CheckElementPosition", "IsElementInWindow", "GetElementPositionDescription"])
def test_relations_ask_the_truth_of_each_answer_as_python_does(function, ele_edges):
    logs = []
    for module in (twins, brelvo):
        log = []
        getattr(module, function)(logged_element(log, "win", 0, 0, 800, 600), logged_element(log, "ele", *ele_edges))
        logs.append(log)
    assert logs[1] == logs[0]
