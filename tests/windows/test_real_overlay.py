"""The overlay on Windows Tk: the styles and colour key of its frame window,
real clicks through it, shapes on the screen, and a process that exits with
it running."""

import ctypes
import subprocess
import sys

import pytest
import win32api
import win32con as c
import win32gui

import brelvo
from tests.windows.conftest import OtherProcess, records
from recorder import LEFT_COLOUR

GA_ROOT = 2
LWA_COLORKEY = 1
LAYERED_AND_TRANSPARENT = c.WS_EX_LAYERED | c.WS_EX_TRANSPARENT


def on_gui(overlay, fn):
    return overlay._call(fn, need_result=True)


def painted(overlay):
    """Returns once Tk has painted everything drawn so far."""
    on_gui(overlay, lambda: overlay._root.update())


def exstyle(hwnd):
    return win32gui.GetWindowLong(hwnd, c.GWL_EXSTYLE)


def screen_pixel(point):
    dc = win32gui.GetDC(0)
    try:
        value = win32gui.GetPixel(dc, *point)
    finally:
        win32gui.ReleaseDC(0, dc)
    return value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF


def colour_key(hwnd):
    key, alpha, flags = ctypes.c_uint32(), ctypes.c_ubyte(), ctypes.c_uint32()
    assert ctypes.windll.user32.GetLayeredWindowAttributes(hwnd, ctypes.byref(key), ctypes.byref(alpha),
                                                           ctypes.byref(flags))
    return key.value if flags.value & LWA_COLORKEY else None


@pytest.fixture
def start():
    started = []

    def start(**options):
        started.append(brelvo.Overlay(queue_poll_ms=5, **options).start())
        return started[-1]

    yield start
    for overlay in started:
        overlay.close()
        overlay._thread.join(10)


@pytest.fixture
def below():
    """A window of a second process under the overlay."""
    window = OtherProcess((200, 200))
    yield window
    window.close()


@pytest.mark.parametrize("click_through", [True, False])
def test_the_frame_is_the_top_level_window_layered_with_its_colour_keyed(start, click_through):
    overlay = start(click_through=click_through, transparent_color="white")
    frame = win32gui.GetAncestor(on_gui(overlay, lambda: overlay._root.winfo_id()), GA_ROOT)
    assert overlay._hwnd == frame != 0
    assert exstyle(frame) & LAYERED_AND_TRANSPARENT == (LAYERED_AND_TRANSPARENT if click_through else c.WS_EX_LAYERED)
    assert colour_key(frame) == win32api.RGB(255, 255, 255)


def test_set_click_through_switches_only_the_transparent_bit(start):
    overlay = start()
    before = exstyle(overlay._hwnd)
    for enabled in (False, True, False, True):
        overlay.set_click_through(enabled)
        on_gui(overlay, lambda: None)
        assert exstyle(overlay._hwnd) == (before if enabled else before & ~c.WS_EX_TRANSPARENT)
    assert overlay.click_through is True


@pytest.mark.parametrize("click_through", [True, False])
def test_a_real_click_over_the_overlay(start, below, click_through):
    overlay = start(click_through=click_through)
    clicked = []
    on_gui(overlay, lambda: overlay._root.bind("<ButtonRelease-1>", lambda e: clicked.append((e.x_root, e.y_root))))
    painted(overlay)
    point = below.client_point(50, 60)
    win32api.SetCursorPos(point)
    win32api.mouse_event(c.MOUSEEVENTF_LEFTDOWN, 0, 0)
    win32api.mouse_event(c.MOUSEEVENTF_LEFTUP, 0, 0)
    if click_through:  # it passes to the window below
        assert [record[0] for record in records(below, 2)] == [c.WM_LBUTTONDOWN, c.WM_LBUTTONUP]
    else:  # the overlay takes it
        painted(overlay)
        assert clicked == [point]


def test_shapes_show_over_the_window_below_until_removed(start, below):
    overlay = start()
    point = below.client_point(50, 60)
    for _ in range(50):  # the other process paints its window in its own time: wait on the GUI thread's round trips
        painted(overlay)
        if screen_pixel(point) == LEFT_COLOUR:
            break
    assert screen_pixel(point) == LEFT_COLOUR  # the background is keyed out
    x, y = point
    shapes = [overlay.add_rect(x - 5, y - 5, x + 5, y + 5, fill="red", outline="red"),
              overlay.add_circle(x, y, 3, fill="lime", outline="lime"),
              overlay.add_point(x, y, 2, fill="blue")]
    seen = []
    for shape in reversed(shapes):
        painted(overlay)
        seen.append(screen_pixel(point))
        shape.remove()
    painted(overlay)
    seen.append(screen_pixel(point))
    assert seen == [(0, 0, 255), (0, 255, 0), (255, 0, 0), LEFT_COLOUR]


EXITS = {
    "drawing": "ov = brelvo.get_overlay(); ov.add_rect(10, 10, 50, 50)",
    "flashing": "ov = brelvo.get_overlay(queue_poll_ms=1); ov.add_point(5, 5).flash(times=100, interval_sec=0.005)",
    "closed": "ov = brelvo.Overlay().start(); ov.add_rect(1, 1, 5, 5); ov.close()",
    "marking clicks": "import os, win32gui; os.environ['mlorin4_DEVELOP'] = '1'\n"
                      "brelvo.Win32(win32gui.CreateWindow('Static', '', 0, 0, 0, 9, 9, 0, 0, 0, None)).click(5, 5)",
}


@pytest.mark.parametrize("scenario", EXITS)
def test_the_process_exits_cleanly_with_the_overlay(scenario):
    result = subprocess.run([sys.executable, "-c", f"import brelvo\n{EXITS[scenario]}\nprint('done')"],
                            capture_output=True, text=True, timeout=60)
    assert (result.returncode, result.stdout, result.stderr) == (0, "done\n", "")
