"""Aiming the mouse at named positions of a bounding box, and the mouse wheel."""

import inspect
import typing

import pytest

import brelvo
import simdesk
import win32con as c
from simdesk.apps import ScrollList

H = 0x1234
BOX = (100, 200, 301, 401)

# pos: the point of BOX, and whether click_by_bbox accepts the name.
POSITIONS = {
    "center": ((200, 300), True),
    "top": ((200, 200), True),
    "bottom": ((200, 401), True),
    "right": ((301, 300), True),
    "left": ((100, 300), True),
    "lefttop": ((100, 200), True),
    "leftbottom": ((100, 401), True),
    "righttop": ((301, 200), True),
    "rightbottom": ((301, 401), True),
    "rightcenter": ((301, 300), False),
    "leftcenter": ((100, 300), False),
    "topcenter": ((200, 200), False),
    "bottomcenter": ((200, 401), False),
}


class Recorder(brelvo.Win32):
    """A Win32 that records the calls the bounding-box methods make into the mouse methods."""

    def __init__(self):
        super().__init__(H)
        self.log = []

    def hover(self, *args, **kwargs):
        self.log.append(("hover", args, kwargs))

    def click(self, *args, **kwargs):
        self.log.append(("click", args, kwargs))

    def double_click(self, *args, **kwargs):
        self.log.append(("double_click", args, kwargs))


class Rect:
    """A rectangle as UI Automation hands it out: edges as attributes, not a sequence."""

    def __init__(self, left, top, right, bottom):
        self.edges = {"left": left, "top": top, "right": right, "bottom": bottom}
        self.reads = []

    def __getattr__(self, name):
        if name not in ("left", "top", "right", "bottom"):
            raise AttributeError(name)
        self.reads.append(name)
        return self.edges[name]


class Box:
    """Not a Rect by name, though it has the same edges."""

    left, top, right, bottom = BOX


def mixed_case(name):
    return "".join(ch.upper() if i % 2 else ch for i, ch in enumerate(name))


@pytest.mark.parametrize("pos", POSITIONS)
def test_hover_by_bbox_hovers_at_the_named_position(pos):
    w = Recorder()
    point, _ = POSITIONS[pos]
    assert w.hover_by_bbox(BOX, pos) is None
    w.hover_by_bbox(BOX, pos=mixed_case(pos))
    w.hover_by_bbox(BOX, pos.upper())
    assert w.log == [("hover", point, {})] * 3


@pytest.mark.parametrize("pos", POSITIONS)
def test_click_by_bbox_clicks_at_the_named_position_or_refuses_it(pos):
    w = Recorder()
    point, accepted = POSITIONS[pos]
    if accepted:
        assert w.click_by_bbox(BOX, mixed_case(pos)) is None
        assert w.log == [("click", (*point, "left", False), {"move": False})]
    else:
        with pytest.raises(ValueError) as raised:
            w.click_by_bbox(BOX, pos)
        assert raised.value.args == ("Invalid position",)
        assert w.log == []


@pytest.mark.parametrize("pos", ["middle", "", "left top", "centre"])
@pytest.mark.parametrize("method", ["hover_by_bbox", "click_by_bbox"])
def test_unknown_positions_are_refused_before_any_input(platform, method, pos):
    with pytest.raises(ValueError) as raised:
        getattr(brelvo.Win32(H), method)(BOX, pos)
    assert raised.value.args == ("Invalid position",)
    assert platform.calls == []


@pytest.mark.parametrize(
    "box, pos, point",
    [
        ((-101, 0, 0, 10), "center", (-51, 5)),
        ((-5, -5, 0, 0), "center", (-3, -3)),
        ((-5, -7, 0, 0), "top", (-3, -7)),
        ((-20, -11, -10, 0), "RIGHT", (-10, -6)),
        ((-1920, 0, 0, 1080), "center", (-960, 540)),
    ],
)
def test_halving_rounds_down_for_negative_coordinates(box, pos, point):
    w = Recorder()
    w.hover_by_bbox(box, pos)
    w.click_by_bbox(box, pos)
    assert [call[1][:2] for call in w.log] == [point, point]


@pytest.mark.parametrize(
    "xbias, ybias, point",
    [
        (5, -5, (205, 295)),
        (None, None, (200, 300)),
        (None, 7, (200, 307)),
        (0, -300, (200, 0)),
        (-250, 0, (-50, 300)),
    ],
)
def test_biases_shift_the_point(xbias, ybias, point):
    w = Recorder()
    w.hover_by_bbox(BOX, xbias=xbias, ybias=ybias)
    w.click_by_bbox(BOX, "center", "left", False, xbias, ybias)
    w.click_by_bbox(BOX, double_click=True, xbias=xbias, ybias=ybias)
    assert [(call[0], call[1][:2]) for call in w.log] == [("hover", point), ("click", point), ("double_click", point)]


@pytest.mark.parametrize("method", ["hover_by_bbox", "click_by_bbox", "scroll_wheel"])
def test_boxes_of_a_type_named_rect_are_read_by_their_edges_in_order(platform, method):
    rect = Rect(*BOX)
    getattr(Recorder(), method)(rect)
    assert rect.reads == ["left", "top", "right", "bottom"]


def test_boxes_of_a_type_named_rect_give_the_same_points_as_tuples():
    w = Recorder()
    w.hover_by_bbox(Rect(*BOX), "rightbottom")
    w.click_by_bbox(Rect(*BOX), "lefttop")
    assert w.log == [("hover", (301, 401), {}), ("click", (100, 200, "left", False), {"move": False})]


@pytest.mark.parametrize(
    "kwargs, call",
    [
        ({}, ("click", (200, 300, "left", False), {"move": False})),
        ({"pos": "Top", "button": "right", "xbias": 1, "ybias": 2, "activate": True, "move": True},
         ("click", (201, 202, "right", True), {"move": True})),
        ({"button": "nonsense"}, ("click", (200, 300, "nonsense", False), {"move": False})),
        ({"double_click": True, "button": "right"}, ("double_click", (200, 300, False), {"move": False})),
        ({"double_click": True, "activate": True, "move": True}, ("double_click", (200, 300, True), {"move": True})),
        ({"activate": True}, ("click", (200, 300, "left", True), {"move": False})),
        ({"double_click": True, "move": True}, ("double_click", (200, 300, False), {"move": True})),
    ],
)
def test_click_by_bbox_passes_its_options_to_click_or_double_click(kwargs, call):
    w = Recorder()
    w.click_by_bbox(BOX, **kwargs)
    assert w.log == [call]


def test_click_by_bbox_takes_its_arguments_in_order():
    w = Recorder()
    w.click_by_bbox(BOX, "bottom", "mid", False, -1, 1, True, True)
    w.click_by_bbox(BOX, "bottom", "mid", True, -1, 1, True, False)
    assert w.log == [("click", (199, 402, "mid", True), {"move": True}),
                     ("double_click", (199, 402, True), {"move": False})]


def test_a_bad_button_is_refused_by_the_click_itself(platform):
    with pytest.raises(ValueError) as raised:
        brelvo.Win32(H).click_by_bbox(BOX, "left", button="middle")
    assert raised.value.args == ("Invalid button",)
    assert platform.calls == [("win32gui.ScreenToClient", H, (100, 300))]


@pytest.mark.parametrize(
    "bbox, kwargs, error",
    [
        ([0, 0, 30, 30, 99], {}, ValueError),
        ((0, 0, 30), {}, ValueError),
        (42, {}, TypeError),
        (Box(), {}, TypeError),  # edges alone do not make a Rect
        (type("Rect", (), {"left": 0, "top": 0, "right": 30})(), {}, AttributeError),
        (BOX, {"pos": None}, AttributeError),
        (BOX, {"xbias": "5"}, TypeError),
    ],
)
@pytest.mark.parametrize("method", ["hover_by_bbox", "click_by_bbox"])
def test_malformed_boxes_and_positions(method, bbox, kwargs, error):
    w = Recorder()
    with pytest.raises(error):
        getattr(w, method)(bbox, **kwargs)
    assert w.log == []


# --- the wheel -----------------------------------------------------------------

def signed16(value):
    value &= 0xFFFF
    return value - 0x10000 if value & 0x8000 else value


def wheel_messages(platform):
    """(delta, x, y) of every wheel message sent to H."""
    sent = []
    for call in platform.calls:
        if call[0] == "win32api.SendMessage":
            name, hwnd, msg, wparam, lparam = call
            assert (hwnd, msg, wparam & 0xFFFF) == (H, 0x020A, 0)
            sent.append((signed16(wparam >> 16), signed16(lparam), signed16(lparam >> 16)))
    return sent


@pytest.mark.parametrize(
    "bbox, safe_point, centre",
    [
        ((0, 0, 30, 30), (20, 20), (15, 15)),
        ((100, 100, 300, 200), (200, 150), (200, 150)),
        ((100, 0, 106, 100), (105, 50), (103, 50)),  # the safe rule gives 120, the 5-pixel margin 101, then 105
        ((0, 0, 100, 8), (50, 5), (50, 4)),
        ((0, 0, 24, 24), (19, 19), (12, 12)),  # the safe rule gives 20, the margin pulls it back to 19
        ((0, 0, 39, 40), (20, 20), (19, 20)),
        ((-101, -51, 0, 0), (-51, -26), (-51, -26)),
        ((-300, -30, -100, 0), (-200, -10), (-200, -15)),
        ([0, 0, 30, 30, 99], (20, 20), (15, 15)),  # extra items are ignored
        (Rect(0, 0, 30, 30), (20, 20), (15, 15)),
    ],
)
def test_scroll_wheel_point(platform, bbox, safe_point, centre):
    w = brelvo.Win32(H)
    assert w.scroll_wheel(bbox) is None
    w.scroll_wheel(bbox, 120, True)
    w.scroll_wheel(bbox, use_safe_coord=False)
    w.scroll_wheel(bbox, 120, 0)
    assert wheel_messages(platform) == [(120, *safe_point)] * 2 + [(120, *centre)] * 2


@pytest.mark.parametrize("delta, wparam", [(120, 120 << 16), (-120, -7864320), (-360, -23592960), (0, 0)])
def test_scroll_wheel_packs_the_delta_into_the_high_word(platform, delta, wparam):
    brelvo.Win32(H).scroll_wheel((100, 100, 300, 200), delta=delta)
    assert platform.calls[-1] == ("win32api.SendMessage", H, 0x020A, wparam, 150 * 65536 + 200)
    assert platform.names().count("win32api.SendMessage") == 1


@pytest.mark.parametrize("bbox, error", [((0, 0, 30), IndexError), ([], IndexError), (Box(), TypeError)])
def test_scroll_wheel_needs_four_edges(platform, bbox, error):
    with pytest.raises(error):
        brelvo.Win32(H).scroll_wheel(bbox)
    assert "win32api.SendMessage" not in platform.names()


def test_scroll_wheel_scrolls_a_list(desktop):
    items = ScrollList((100, 100, 416, 339), count=100)  # client area (108, 131)-(408, 331)
    w = brelvo.Win32(items.hwnd)
    w.scroll_wheel(items.element.BoundingRectangle, delta=-120)
    assert items.offset == 3
    w.scroll_wheel(items.element.BoundingRectangle, -240, use_safe_coord=False)
    assert items.offset == 9
    w.scroll_wheel(tuple(items.element.BoundingRectangle), 120)
    assert items.offset == 6
    assert simdesk.messages(items.hwnd)[0] == (c.WM_MOUSEWHEEL, -7864320, 231 * 65536 + 258)


# --- the methods' face ---------------------------------------------------------

POS = typing.Literal["center", "top", "bottom", "right", "left"]
BUTTON = typing.Literal["left", "right", "mid"]


@pytest.mark.parametrize(
    "name, signature, first_line, annotations",
    [
        ("hover_by_bbox",
         "(self, bbox, pos: Literal['center', 'top', 'bottom', 'right', 'left'] = 'center', "
         "xbias: int = 0, ybias: int = 0)",
         "Move the mouse to the specified position relative to the bounding box.",
         {"pos": POS, "xbias": int, "ybias": int}),
        ("click_by_bbox",
         "(self, bbox, pos: Literal['center', 'top', 'bottom', 'right', 'left'] = 'center', "
         "button: Literal['left', 'right', 'mid'] = 'left', double_click: bool = False, xbias: int = 0, "
         "ybias: int = 0, activate: bool = False, move: bool = False)",
         "Click at the specified position relative to the bounding box.",
         {"pos": POS, "button": BUTTON, "double_click": bool, "xbias": int, "ybias": int, "activate": bool,
          "move": bool}),
        ("scroll_wheel", "(self, bbox, delta=120, use_safe_coord=True)",
         "Scroll the mouse wheel at the specified client coordinates.", {}),
    ],
)
def test_method_signatures_and_docstrings(name, signature, first_line, annotations):
    method = getattr(brelvo.Win32, name)
    assert str(inspect.signature(method)) == signature
    assert method.__annotations__ == annotations
    doc = method.__doc__
    assert doc.startswith("\n        " + first_line + "\n") and doc.endswith("\n        ")
    assert "Args:" in doc and "bbox" in doc
    if name == "hover_by_bbox":
        assert "The bounding box (left, top, right, bottom)." in doc
