"""The overlay on real Tk, under the X server the test command starts: what is
drawn where, blinking and flashing over time, Escape, the process-wide overlay,
the click marker, and many threads drawing at once."""

import ctypes
import os
import threading
import time
import tkinter

import pytest

import brelvo
from faketk import end_gui_threads, no_hang  # noqa: F401  (fixture)

pytestmark = pytest.mark.skipif(not os.environ.get("DISPLAY"), reason="needs an X display (scripts/test.sh starts one)")

GWL_EXSTYLE = -20


@pytest.fixture
def screens(desktop, no_hang):
    """A virtual screen that starts 640 pixels left of an 800x600 primary monitor."""
    desktop.set_monitors([(0, 0, 800, 600), (-640, 0, 640, 480)])
    yield desktop
    brelvo._OverlaySingleton.close()
    end_gui_threads()


@pytest.fixture
def overlay(screens):
    overlay = brelvo.Overlay(queue_poll_ms=5).start()
    yield overlay
    overlay.close()
    overlay._thread.join(5)


def on_gui(overlay, fn):
    return overlay._call(fn, need_result=True)


def state_of(overlay, shape):
    return on_gui(overlay, lambda: overlay._canvas.itemcget(shape._id, "state"))


def exstyle(overlay):
    return ctypes.windll.user32.GetWindowLongW(overlay._hwnd, GWL_EXSTYLE)


def sample(overlay, shape, seconds):
    """The item's states over `seconds`, read every millisecond on the GUI
    thread itself (None once the item is deleted)."""
    seen = []
    deadline = time.monotonic() + seconds

    def read():
        canvas = overlay._canvas
        if canvas is None:
            return
        state = canvas.itemcget(shape._id, "state") if shape._id in canvas.find_all() else None
        seen.append((time.monotonic(), state))
        if time.monotonic() < deadline:
            overlay._root.after(1, read)

    overlay._call(read)
    time.sleep(seconds + 0.1)
    return seen


def runs(samples):
    """The states seen, each with how long it lasted (the last one: None)."""
    result = []
    for at, state in samples:
        if not result or result[-1][0] != state:
            result.append([state, at])
    return [(state, (result[i + 1][1] - at) if i + 1 < len(result) else None)
            for i, (state, at) in enumerate(result)]


def press_escape(overlay):
    """Escape in the overlay window, once the window is on the screen."""
    deadline = time.monotonic() + 10
    while not on_gui(overlay, lambda: overlay._root.winfo_viewable()):
        assert time.monotonic() < deadline, "the overlay window never appeared"
        time.sleep(0.01)
    overlay._call(lambda: (overlay._root.focus_force(), overlay._root.event_generate("<Escape>", when="tail")))


def changes(samples):
    return [state for state, _ in runs(samples)]


def test_the_window_covers_the_virtual_screen_and_maps_screen_points(overlay):
    assert on_gui(overlay, lambda: (overlay._root.winfo_width(), overlay._root.winfo_height())) == (1440, 600)
    rect = overlay.add_rect(10, 20, 110, 220)
    assert on_gui(overlay, lambda: overlay._canvas.coords(rect._id)) == [650.0, 20.0, 750.0, 220.0]
    point = overlay.add_point(-640, 0, 6, fill="red")
    assert on_gui(overlay, lambda: overlay._canvas.coords(point._id)) == [-6.0, -6.0, 6.0, 6.0]
    assert on_gui(overlay, lambda: overlay._canvas.itemcget(point._id, "outline")) == "red"


def test_x11_has_no_colour_key_and_the_overlay_runs_without_it(overlay):
    """A platform difference: Tk on X11 rejects "-transparentcolor", so there the
    window is an opaque sheet of the background colour."""
    with pytest.raises(tkinter.TclError, match="-transparentcolor"):
        on_gui(overlay, lambda: overlay._root.attributes("-transparentcolor"))
    assert on_gui(overlay, lambda: overlay._canvas.cget("bg")) == "white"


@pytest.mark.parametrize("click_through, style", [(True, 0x80020), (False, 0x80000)])
def test_the_frame_window_style_bits(screens, click_through, style):
    overlay = brelvo.Overlay(click_through=click_through).start()
    assert isinstance(overlay._hwnd, int) and overlay._hwnd != 0
    assert exstyle(overlay) == style
    overlay.set_click_through(not click_through)
    on_gui(overlay, lambda: None)
    assert exstyle(overlay) == 0x80000 | (0 if click_through else 0x20)
    assert overlay.click_through is click_through
    overlay.close()


def test_a_blink_toggles_until_stopped(overlay):
    point = overlay.add_point(100, 100)
    point.start_blink(20)
    seen = changes(sample(overlay, point, 0.25))
    assert {"hidden", "normal"} <= set(seen) and len(seen) >= 5
    point.stop_blink()
    assert [state_of(overlay, point) for _ in range(3)] == ["normal"] * 3


def test_a_flash_toggles_its_count_then_removes_the_shape(overlay):
    rect = overlay.add_rect(0, 0, 50, 50)
    rect.flash(times=3, interval_sec=0.04)
    seen = sample(overlay, rect, 0.4)
    # The last toggle hides it; the removal follows at the next pump pass.
    assert changes(seen) in (["", "hidden", "normal", "hidden", None], ["", "hidden", "normal", None])
    assert [0.03 < lasted < 0.06 for _, lasted in runs(seen)[1:3]] == [True, True]


@pytest.mark.parametrize("end_visible, states", [(False, ["", "hidden", "normal", "hidden"]),
                                                 (True, ["", "hidden", "normal"])])
def test_a_kept_flash_ends_in_the_state_asked(overlay, end_visible, states):
    rect = overlay.add_rect(0, 0, 50, 50)
    rect.flash(times=3, interval_sec=0.03, keep=True, end_visible=end_visible)
    seen = sample(overlay, rect, 0.2)
    assert changes(seen) == states  # the last toggle is at once followed by the end state


def test_escape_closes_the_overlay_and_the_next_get_builds_a_new_one(screens):
    first = brelvo.get_overlay()
    assert brelvo.get_overlay() is first
    press_escape(first)
    first._thread.join(5)
    assert first._running is False and (first._root, first._canvas, first._hwnd) == (None, None, None)
    second = brelvo.get_overlay(queue_poll_ms=50)
    assert second is not first and second._running and second._queue_poll_ms == 50


def test_sixteen_threads_drawing_at_once(overlay):
    barrier = threading.Barrier(16)
    drawn, errors = [], []

    def draw(n):
        try:
            barrier.wait()
            for i in range(10):
                drawn.append(overlay.add_rect(n, i, n + 5, i + 5)._id)
                overlay.add_point(n, i).set_color("blue")
        except Exception as error:  # noqa: BLE001  (reported below)
            errors.append(error)

    threads = [threading.Thread(target=draw, args=(n,)) for n in range(16)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(30)
    assert errors == [] and not any(thread.is_alive() for thread in threads)
    assert len(set(drawn)) == 160
    assert len(on_gui(overlay, lambda: overlay._canvas.find_all())) == 320


# --- the process-wide overlay ---------------------------------------------------------

def test_the_process_wide_overlay_is_kept_and_rebuilt_once_closed(screens):
    first = brelvo.get_overlay()
    assert brelvo.get_overlay(click_through=False) is first and first.click_through is True
    assert brelvo._OverlaySingleton._instance_ref() is first
    assert brelvo._OverlaySingleton.close() is None
    assert brelvo._OverlaySingleton._instance_ref is None and first._running is False
    assert brelvo._OverlaySingleton.close() is None
    second = brelvo.get_overlay()
    assert second is not first and second._running


def test_a_bad_option_leaves_the_process_wide_overlay_as_it_was(screens):
    first = brelvo.get_overlay()
    reference = brelvo._OverlaySingleton._instance_ref
    first.close()
    with pytest.raises(TypeError, match="no_such_option"):
        brelvo.get_overlay(no_such_option=1)
    assert brelvo._OverlaySingleton._instance_ref is reference
    assert not brelvo._OverlaySingleton._lock._is_owned()


def test_concurrent_first_calls_make_one_overlay(screens):
    barrier = threading.Barrier(8)
    got = []

    def first_call():
        barrier.wait()
        got.append(brelvo.get_overlay())

    threads = [threading.Thread(target=first_call) for _ in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(30)
    assert len(got) == 8 and all(overlay is got[0] for overlay in got)
    assert sum(thread.name == "OverlayTk" for thread in threading.enumerate()) == 1


def test_win32_reaches_the_process_wide_overlay(screens):
    window = brelvo.Win32(1)
    assert window._overlay is window._overlay is brelvo.get_overlay()
    with pytest.raises(AttributeError):
        window._overlay = None


# --- the click marker --------------------------------------------------------------------

@pytest.mark.parametrize("value", [None, ""])
def test_no_marker_without_the_switch(screens, monkeypatch, value):
    monkeypatch.delenv("mlorin4_DEVELOP", raising=False)
    if value is not None:
        monkeypatch.setenv("mlorin4_DEVELOP", value)
    monkeypatch.setattr(brelvo, "get_overlay", lambda: pytest.fail("the overlay was reached"))
    hwnd = screens.create_window((0, 0, 200, 200))
    brelvo.Win32(hwnd).click(50, 60)
    assert len(screens.messages(hwnd)) == 2


def test_a_marked_click_flashes_a_red_point_where_it_clicks(screens, monkeypatch):
    monkeypatch.setenv("mlorin4_DEVELOP", "0")
    hwnd = screens.create_window((0, 0, 200, 200))
    brelvo.Win32(hwnd).click(50, 60)
    overlay = brelvo.get_overlay()
    [item] = on_gui(overlay, lambda: overlay._canvas.find_all())
    point = brelvo.Point(overlay, item, 50, 60, 6)
    assert on_gui(overlay, lambda: overlay._canvas.coords(item)) == [684.0, 54.0, 696.0, 66.0]
    assert on_gui(overlay, lambda: [overlay._canvas.itemcget(item, key) for key in ("fill", "outline")]) == [
        "red", "red"]
    assert len(screens.messages(hwnd)) == 2
    brelvo.Win32(hwnd).click(70, 80)
    assert brelvo.get_overlay() is overlay
    seen = sample(overlay, point, 1.8)
    assert changes(seen)[:3] == ["", "hidden", "normal"] and seen[-1][1] is None
    assert [0.45 < lasted < 0.6 for _, lasted in runs(seen)[1:3]] == [True, True]


def test_a_marker_that_cannot_start_stops_the_click_before_any_input(screens, monkeypatch):
    monkeypatch.setenv("mlorin4_DEVELOP", "1")
    monkeypatch.setenv("DISPLAY", "")
    hwnd = screens.create_window((0, 0, 200, 200))
    with pytest.raises(RuntimeError, match="Overlay failed to start"):
        brelvo.Win32(hwnd).click(50, 60, activate=True)
    assert screens.messages(hwnd) == []


@pytest.mark.parametrize("period", ["abc", 2.5])
def test_a_pump_period_tk_refuses_fails_the_start(screens, period):
    message = f'^Overlay failed to start: TclError: bad argument "{period}"'
    with pytest.raises(RuntimeError, match=message):
        brelvo.Overlay(queue_poll_ms=period).start()
    with pytest.raises(RuntimeError, match=message):
        brelvo.get_overlay(queue_poll_ms=period)
    assert brelvo._OverlaySingleton._instance_ref is None
    end_gui_threads()
