"""Win32.click, double_click and hover: message input, real input and what applications see."""

import collections.abc
import inspect
import os
import types
import typing

import pytest

import brelvo
import simdesk
import win32con as c
from environment_reads import os_code_run_by
from simdesk.apps import ButtonPanel

H = 0x1234
ACTIVATE = [
    ("win32gui.ShowWindow", H, 1),
    ("win32gui.SetWindowPos", H, -1, 0, 0, 0, 0, 3),
    ("win32gui.SetWindowPos", H, -2, 0, 0, 0, 0, 3),
]
# The client point (10, 15) of the screen point (100, 200), packed: 15 * 65536 + 10.
AT = 983050

# button: (mouse_event press flag, release flag, press message, key state, release message)
BUTTONS = {
    "left": (0x0002, 0x0004, 0x0201, 0x0001, 0x0202),
    "right": (0x0008, 0x0010, 0x0204, 0x0002, 0x0205),
    "mid": (0x0020, 0x0040, 0x0207, 0x0010, 0x0208),
}
BUTTON_SPELLINGS = [("left", "left"), ("LEFT", "left"), ("Right", "right"), ("rIgHt", "right"),
                    ("mid", "mid"), ("MID", "mid")]


def calls(platform):
    """The platform calls made, without the position packing (its result shows in the messages)."""
    return [call for call in platform.calls if call[0] != "win32api.MAKELONG"]


@pytest.fixture
def client_offset(platform):
    """A window whose client area starts at screen (90, 185)."""
    platform.results["win32gui.ScreenToClient"] = lambda hwnd, point: (point[0] - 90, point[1] - 185)
    return platform


@pytest.mark.parametrize("button, row", BUTTON_SPELLINGS)
@pytest.mark.parametrize("activate", [False, True])
def test_message_click_sends_press_and_release_at_the_client_point(client_offset, button, row, activate):
    _, _, down, key_state, up = BUTTONS[row]
    assert brelvo.Win32(H).click(100, 200, button, activate) is None
    assert calls(client_offset) == (ACTIVATE if activate else []) + [
        ("win32gui.ScreenToClient", H, (100, 200)),
        ("win32api.SendMessage", H, down, key_state, AT),
        ("win32api.SendMessage", H, up, 0, AT),
    ]


@pytest.mark.parametrize("button, row", BUTTON_SPELLINGS)
@pytest.mark.parametrize("activate, activations", [(False, 1), (True, 2)])
def test_real_click_activates_moves_the_cursor_and_holds_the_button(platform, button, row, activate, activations):
    press, release = BUTTONS[row][:2]
    assert brelvo.Win32(H).click(100, 200, button=button, activate=activate, move=True) is None
    assert platform.calls == ACTIVATE * activations + [
        ("win32api.SetCursorPos", (100, 200)),
        ("win32api.mouse_event", press, 0, 0),
        ("time.sleep", 0.05),
        ("win32api.mouse_event", release, 0, 0),
    ]


def failing_set_cursor_pos(point):
    raise OSError("SetCursorPos failed")


@pytest.mark.parametrize(
    "kwargs, screen_to_client, set_cursor_pos, error, before",
    [
        ({"button": "middle"}, None, None, ValueError, [("win32gui.ScreenToClient", H, (100, 200))]),
        ({"button": ""}, None, None, ValueError, [("win32gui.ScreenToClient", H, (100, 200))]),
        ({"button": "l", "activate": True}, None, None, ValueError,
         ACTIVATE + [("win32gui.ScreenToClient", H, (100, 200))]),
        ({"button": "middle", "move": True}, None, None, ValueError,
         ACTIVATE + [("win32api.SetCursorPos", (100, 200))]),
        ({"button": "Mouse4", "activate": True, "move": True}, None, None, ValueError,
         ACTIVATE * 2 + [("win32api.SetCursorPos", (100, 200))]),
        ({"button": None}, None, None, AttributeError, [("win32gui.ScreenToClient", H, (100, 200))]),
        ({}, lambda hwnd, point: (1, 2, 3), None, ValueError, [("win32gui.ScreenToClient", H, (100, 200))]),
        ({"move": True}, None, failing_set_cursor_pos, OSError, ACTIVATE + [("win32api.SetCursorPos", (100, 200))]),
    ],
)
def test_a_failing_click_sends_no_button_input(platform, kwargs, screen_to_client, set_cursor_pos, error, before):
    if screen_to_client:
        platform.results["win32gui.ScreenToClient"] = screen_to_client
    if set_cursor_pos:
        platform.results["win32api.SetCursorPos"] = set_cursor_pos
    with pytest.raises(error) as raised:
        brelvo.Win32(H).click(100, 200, **kwargs)
    if error is ValueError and "button" in kwargs:
        assert raised.value.args == ("Invalid button",)
    assert calls(platform) == before


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda w: w.click(100, 200), ("win32api.SendMessage", H, 0x0201, 0x0001)),
        (lambda w: w.double_click(100, 200), ("win32api.SendMessage", H, 0x0203, 0x0001)),
        (lambda w: w.hover(100, 200), ("windll.user32.PostMessageW", H, 0x0200, 0)),
    ],
)
def test_points_left_of_and_above_the_client_area_are_packed_modulo_65536(platform, call, message):
    platform.results["win32gui.ScreenToClient"] = lambda hwnd, point: (-5, -2)
    call(brelvo.Win32(H))
    sent = [call for call in calls(platform) if call[:4] == message]
    assert len(sent) == 1
    lparam = sent[0][4]
    assert (lparam & 0xFFFF, (lparam >> 16) & 0xFFFF) == (65536 - 5, 65536 - 2)


@pytest.mark.parametrize("activate", [False, True])
def test_message_double_click_is_one_double_click_message(client_offset, activate):
    assert brelvo.Win32(H).double_click(100, 200, activate=activate) is None
    assert calls(client_offset) == (ACTIVATE if activate else []) + [
        ("win32gui.ScreenToClient", H, (100, 200)),
        ("win32api.SendMessage", H, 0x0203, 0x0001, AT),
    ]


@pytest.mark.parametrize("activate, activations", [(False, 1), (True, 2)])
def test_real_double_click_is_four_button_events_without_a_pause(platform, activate, activations):
    assert brelvo.Win32(H).double_click(-30, 700, activate, True) is None
    assert platform.calls == ACTIVATE * activations + [
        ("win32api.SetCursorPos", (-30, 700)),
        ("win32api.mouse_event", 0x0002, -30, 700),
        ("win32api.mouse_event", 0x0004, -30, 700),
        ("win32api.mouse_event", 0x0002, -30, 700),
        ("win32api.mouse_event", 0x0004, -30, 700),
    ]


def test_hover_posts_one_mouse_move_and_touches_nothing_else(client_offset):
    assert brelvo.Win32(H).hover(100, 200) is None
    assert calls(client_offset) == [
        ("win32gui.ScreenToClient", H, (100, 200)),
        ("windll.user32.PostMessageW", H, 0x0200, 0, AT),
    ]


def test_methods_address_the_window_handle_held_at_call_time(platform):
    w = brelvo.Win32(H)
    w.hwnd = 77
    w.click(1, 2)
    w.hover(1, 2)
    assert {call[1] for call in calls(platform)} == {77}


# --- the click marker switch ---------------------------------------------------

class Marked(brelvo.Win32):
    """A Win32 whose overlay is a recording fake sharing the platform log."""

    def __init__(self, hwnd, platform):
        super().__init__(hwnd)
        self.platform = platform

    @property
    def _overlay(self):
        log = self.platform.calls
        log.append(("_overlay",))

        class Point:
            def flash(self, *args, **kwargs):
                log.append(("flash", args, kwargs))

        class Overlay:
            def add_point(self, *args, **kwargs):
                log.append(("add_point", args, kwargs))
                return Point()

        return Overlay()


@pytest.mark.parametrize("value", [None, ""])
def test_without_the_develop_switch_a_click_leaves_the_overlay_alone(platform, monkeypatch, value):
    if value is None:
        monkeypatch.delenv("mlorin4_DEVELOP", raising=False)
    else:
        monkeypatch.setenv("mlorin4_DEVELOP", value)
    Marked(H, platform).click(100, 200, activate=True)
    assert calls(platform) == ACTIVATE + [
        ("win32gui.ScreenToClient", H, (100, 200)),
        ("win32api.SendMessage", H, 0x0201, 0x0001, 200 * 65536 + 100),
        ("win32api.SendMessage", H, 0x0202, 0, 200 * 65536 + 100),
    ]


@pytest.mark.parametrize("value", ["1", "0"])
def test_with_the_develop_switch_a_click_marks_its_point_before_activating(platform, monkeypatch, value):
    monkeypatch.setenv("mlorin4_DEVELOP", value)
    w = Marked(H, platform)
    w.click(100, 200, activate=True, move=True)
    assert calls(platform)[:3] == [("_overlay",), ("add_point", (100, 200, 6), {"fill": "red"}), ("flash", (), {})]
    assert calls(platform)[3:6] == ACTIVATE
    platform.calls.clear()
    w.double_click(100, 200)
    w.hover(100, 200)
    assert [call[0] for call in calls(platform)] == [
        "win32gui.ScreenToClient", "win32api.SendMessage", "win32gui.ScreenToClient", "windll.user32.PostMessageW"]


# --- on the simulated desktop ------------------------------------------------

PANEL_RECT = (100, 100, 500, 300)  # client area at (108, 131)
COUNTERS = {"left": "clicks", "right": "right_clicks", "mid": "middle_clicks"}


@pytest.fixture
def panel(desktop, monkeypatch):
    monkeypatch.setattr(brelvo, "time", types.SimpleNamespace(sleep=lambda seconds: None))
    return ButtonPanel(PANEL_RECT, ["OK", "Cancel", "Apply", "Help"], title="Panel")


def centre(rect):
    return rect.xcenter(), rect.ycenter()


@pytest.mark.parametrize("button", ["left", "Right", "mid"])
def test_a_message_click_hits_the_button_under_the_screen_point(panel, button):
    brelvo.Win32(panel.hwnd).click(*centre(panel.button_rect("Help")), button)
    counts = {name: getattr(panel, name) for name in COUNTERS.values()}
    assert counts == {name: ({"Help": 1} if name == COUNTERS[button.lower()] else {}) for name in COUNTERS.values()}
    assert simdesk.cursor() == (0, 0)  # the real cursor stays put


@pytest.mark.parametrize("button", ["left", "RIGHT", "mid"])
def test_a_real_click_reaches_the_button_once_input_is_delivered(panel, button):
    point = centre(panel.button_rect("Cancel"))
    brelvo.Win32(panel.hwnd).click(*point, button=button, move=True)
    assert panel.events == []  # queued input waits for the pump
    simdesk.pump()
    assert getattr(panel, COUNTERS[button.lower()]) == {"Cancel": 1}
    assert simdesk.cursor() == point and simdesk.buttons_down() == frozenset()


@pytest.mark.parametrize("cover_topmost", [False, True])
def test_a_real_click_goes_to_whatever_window_is_on_top_after_activation(panel, cover_topmost):
    cover = simdesk.create_window((150, 120, 600, 400), topmost=cover_topmost)
    point = centre(panel.button_rect("OK"))
    brelvo.Win32(panel.hwnd).click(*point, move=True)
    simdesk.pump()
    cover_messages = [m for m, _, _ in simdesk.messages(cover)]
    if cover_topmost:  # activation cannot lift the panel above a topmost window
        assert panel.clicks == {}
        assert cover_messages == [c.WM_LBUTTONDOWN, c.WM_LBUTTONUP]
    else:
        assert panel.clicks == {"OK": 1}
        assert cover_messages == []


def test_a_message_click_reaches_a_covered_window(panel):
    simdesk.create_window((0, 0, 800, 600), topmost=True)
    brelvo.Win32(panel.hwnd).click(*centre(panel.button_rect("OK")))
    assert panel.clicks == {"OK": 1}


def test_a_real_double_click_is_a_double_click_for_the_application(panel):
    brelvo.Win32(panel.hwnd).double_click(*centre(panel.button_rect("Apply")), move=True)
    simdesk.pump()
    assert panel.double_clicks == {"Apply": 1}
    assert panel.clicks == {"Apply": 2}


def test_a_message_double_click_delivers_only_the_double_click(panel):
    x, y = centre(panel.button_rect("Apply"))
    brelvo.Win32(panel.hwnd).double_click(x, y)
    assert simdesk.messages(panel.hwnd) == [(c.WM_LBUTTONDBLCLK, c.MK_LBUTTON, (y - 131) * 65536 + (x - 108))]
    assert panel.double_clicks == {"Apply": 1}


def test_hover_reaches_the_window_at_the_next_pump(panel):
    brelvo.Win32(panel.hwnd).hover(300, 200)
    assert simdesk.messages(panel.hwnd) == []
    simdesk.pump()
    assert simdesk.messages(panel.hwnd) == [(c.WM_MOUSEMOVE, 0, (200 - 131) * 65536 + (300 - 108))]
    assert simdesk.cursor() == (0, 0)


# --- the methods' face ---------------------------------------------------------

CLICK_DOC = "Click at the specified client coordinates, with an option to move the mouse first."
DOUBLE_DOC = "Double click at the specified client coordinates, with an option to move the mouse first."


@pytest.mark.parametrize(
    "name, signature, first_line, annotations",
    [
        ("click", "(self, x: int, y: int, button: Literal['left', 'right', 'mid'] = 'left', "
                  "activate: bool = False, move: bool = False)", CLICK_DOC,
         {"x": int, "y": int, "button": typing.Literal["left", "right", "mid"], "activate": bool, "move": bool}),
        ("hover", "(self, x: int, y: int)", "Move the mouse to the specified client coordinates.",
         {"x": int, "y": int}),
        ("double_click", "(self, x: int, y: int, activate: bool = False, move: bool = False)", DOUBLE_DOC,
         {"x": int, "y": int, "activate": bool, "move": bool}),
    ],
)
def test_method_signatures_and_docstrings(name, signature, first_line, annotations):
    method = getattr(brelvo.Win32, name)
    assert str(inspect.signature(method)) == signature
    assert method.__annotations__ == annotations
    assert method.__doc__.startswith("\n        " + first_line + "\n")
    lines = method.__doc__.split("\n")
    if name == "hover":
        assert method.__doc__.strip() == first_line
    else:
        assert lines[2].strip() == "" and lines[3].strip() == "Args:"


# How a script may have changed what `os.environ.get("mlorin4_DEVELOP")` finds:
# each read follows os as it is at that moment, whatever was changed.
SWITCH = "mlorin4_DEVELOP"


def _data_with_switch(environ):
    data = dict(environ._data)
    data[environ.encodekey(SWITCH)] = environ.encodevalue("1")
    return data


class Missing(dict):
    def __missing__(self, key):
        return os.environ.encodevalue("1")


class Environ(os._Environ):
    def get(self, key, default=None):
        return "1"


ENVIRONMENTS = {
    "unset": (lambda mp: None, False),
    "set": (lambda mp: mp.setenv(SWITCH, "1"), True),
    "set empty": (lambda mp: mp.setenv(SWITCH, ""), False),
    "a dict with it": (lambda mp: mp.setattr(os, "environ", {SWITCH: "1"}), True),
    "a dict without it": (lambda mp: mp.setattr(os, "environ", {}), False),
    "get on the object": (lambda mp: mp.setitem(vars(os.environ), "get", lambda key, default=None: "1"), True),
    "get on its class": (lambda mp: mp.setattr(os._Environ, "get", lambda self, key, default=None: "1"), True),
    "get on a base": (lambda mp: mp.setattr(collections.abc.Mapping, "get", lambda self, key, default=None: "1"),
                      True),
    "__getitem__ on its class": (lambda mp: mp.setattr(os._Environ, "__getitem__", lambda self, key: "1"), True),
    "a subclass": (lambda mp: mp.setattr(os, "environ", Environ(
        os.environ._data, os.environ.encodekey, os.environ.decodekey, os.environ.encodevalue,
        os.environ.decodevalue)), True),
    "another key encoding": (lambda mp: (mp.setenv("BRELVO_TEST_OTHER", "1"), mp.setattr(
        os.environ, "encodekey", lambda key, encode=os.environ.encodekey: encode("BRELVO_TEST_OTHER"))), True),
    "other data": (lambda mp: mp.setattr(os.environ, "_data", _data_with_switch(os.environ)), True),
    "data that makes up missing keys": (lambda mp: mp.setattr(os.environ, "_data", Missing(os.environ._data)), True),
    # The functions the read runs, changed in place.
    "get's defaults": (lambda mp: mp.setattr(collections.abc.Mapping.get, "__defaults__", ("1",)), True),
    "get's code": (lambda mp: mp.setattr(collections.abc.Mapping.get, "__code__",
                                         (lambda self, key, default=None: "1").__code__), True),
    "__getitem__'s code": (lambda mp: mp.setattr(os._Environ.__getitem__, "__code__",
                                                 (lambda self, key: "1").__code__), True),
    "the key encoding's closure": (lambda mp: _encode_through_a_cell(mp), True),
}


def _encode_through_a_cell(mp):
    """Changes what the key encoding's closure holds so that the switch's name finds a set variable."""
    cell = os.environ.encodekey.__closure__[0]
    if isinstance(cell.cell_contents, str):  # the file system's encoding
        mp.setitem(os.environ._data, SWITCH.encode("utf-16-le"), "1".encode("utf-16-le"))
        mp.setattr(cell, "cell_contents", "utf-16-le")
    else:  # the function that checks a name is a str, before it is upper-cased
        mp.setenv("BRELVO_TEST_OTHER", "1")
        mp.setattr(cell, "cell_contents", lambda key: "BRELVO_TEST_OTHER")


@pytest.mark.parametrize("change", ENVIRONMENTS)
def test_the_develop_switch_is_read_as_os_environ_get_reads_it(platform, monkeypatch, change):
    monkeypatch.delenv(SWITCH, raising=False)
    w = Marked(H, platform)
    # Read once before the change, without os's code, whatever earlier tests did.
    assert os_code_run_by(lambda: w.click(1, 2)) == []
    alter, marked = ENVIRONMENTS[change]
    with pytest.MonkeyPatch.context() as changes:
        alter(changes)
        platform.calls.clear()
        w.click(1, 2)
        assert (("_overlay",) in calls(platform)) is marked
        assert bool(os.environ.get(SWITCH)) is marked  # what Python's own read finds
    platform.calls.clear()
    # And as it is again once undone, again without os's code.
    assert os_code_run_by(lambda: w.click(1, 2)) == []
    assert ("_overlay",) not in calls(platform)


@pytest.mark.parametrize("shadowed", [(os, "KeyError"), (os, "isinstance"), (os, "str")])
def test_the_develop_switch_is_read_with_the_names_os_reads_then(platform, monkeypatch, shadowed):
    # A name the read's code finds in os or the builtins, shadowed in os.
    monkeypatch.delenv(SWITCH, raising=False)
    w = Marked(H, platform)
    w.click(1, 2)
    with pytest.MonkeyPatch.context() as changes:
        changes.setattr(*shadowed, lambda *args: 1 / 0, raising=False)
        with pytest.raises(Exception) as expected:  # what Python's own read raises
            os.environ.get(SWITCH)
        with pytest.raises(expected.type):
            w.click(1, 2)
    assert os_code_run_by(lambda: w.click(1, 2)) == []
