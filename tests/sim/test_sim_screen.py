"""Monitors, system metrics under DPI awareness, and the cursor's bounds."""

import ctypes
import re

import pytest

import simdesk
import win32api
import win32con as c
import win32gui

PRIMARY = (0, 0, 1920, 1080)
VIRTUAL = (c.SM_XVIRTUALSCREEN, c.SM_YVIRTUALSCREEN, c.SM_CXVIRTUALSCREEN, c.SM_CYVIRTUALSCREEN, c.SM_CMONITORS)


def metrics(*indices):
    return tuple(win32api.GetSystemMetrics(i) for i in indices)


@pytest.mark.parametrize(
    "monitors, expected",
    [
        ([PRIMARY], (0, 0, 1920, 1080, 1)),
        ([PRIMARY, (-1280, 0, 1280, 1024)], (-1280, 0, 3200, 1080, 2)),
        ([PRIMARY, (0, -1200, 1920, 1200)], (0, -1200, 1920, 2280, 2)),
        ([PRIMARY, (1920, -200, 2560, 1440), (-1024, 300, 1024, 768)], (-1024, -200, 5504, 1440, 3)),
    ],
)
def test_virtual_screen_bounds_every_monitor(monitors, expected):
    simdesk.set_monitors(monitors)
    assert metrics(*VIRTUAL) == expected
    assert metrics(c.SM_CXSCREEN, c.SM_CYSCREEN) == (1920, 1080)


def test_metrics_are_logical_until_the_process_is_dpi_aware():
    simdesk.set_monitors([PRIMARY, (-1920, 0, 1920, 1080)], scale=1.5)
    indices = (c.SM_CXSCREEN, c.SM_CYSCREEN, *VIRTUAL)
    assert not simdesk.dpi_aware()
    assert metrics(*indices) == (1280, 720, -1280, 0, 2560, 720, 2)
    assert ctypes.windll.user32.SetProcessDPIAware() == 1
    assert simdesk.dpi_aware()
    assert metrics(*indices) == (1920, 1080, -1920, 0, 3840, 1080, 2)
    assert ctypes.windll.user32.GetSystemMetrics(c.SM_CXSCREEN) == 1920


def test_logical_metrics_round_to_nearest():
    simdesk.set_monitors([(0, 0, 1366, 768)], scale=1.25)
    assert metrics(c.SM_CXSCREEN, c.SM_CYSCREEN) == (1093, 614)  # 1092.8, 614.4


@pytest.mark.windows_api
@pytest.mark.parametrize("index", [1000, -1])
def test_unknown_metrics_are_zero(index):
    assert win32api.GetSystemMetrics(index) == 0
    assert ctypes.windll.user32.GetSystemMetrics(index) == 0


# SM_MOUSEWHEELPRESENT, SM_SAMEDISPLAYFORMAT: Windows answers them; the
# simulated desktop does not model them (docs/simulated-desktop.md).
@pytest.mark.parametrize("index", [75, 81])
def test_metrics_not_modelled_are_zero(index):
    assert win32api.GetSystemMetrics(index) == 0
    assert ctypes.windll.user32.GetSystemMetrics(index) == 0


@pytest.mark.parametrize(
    "monitors, scale, message",
    [
        ([], 1.0, "at least one monitor"),
        ([(10, 0, 100, 100)], 1.0, "(0, 0)"),
        ([(0, 0, 0, 100)], 1.0, "positive"),
        ([PRIMARY, (1000, 500, 800, 600)], 1.0, "overlap"),
        ([PRIMARY], 0.5, "scale"),
        ([PRIMARY], 6.0, "scale"),
        ([PRIMARY], float("nan"), "scale"),
    ],
)
def test_malformed_layouts_are_rejected(monitors, scale, message):
    with pytest.raises(ValueError, match=re.escape(message)):
        simdesk.set_monitors(monitors, scale)
    assert metrics(*VIRTUAL) == (0, 0, 1920, 1080, 1)


@pytest.mark.parametrize(
    "point, expected",
    [
        ((-500, 500), (-500, 500)),
        ((-5000, 500), (-1280, 500)),
        ((5000, -3), (1919, 0)),
        ((100, 2000), (100, 1079)),
    ],
)
def test_cursor_is_clamped_into_the_virtual_screen(point, expected):
    simdesk.set_monitors([PRIMARY, (-1280, 0, 1280, 1024)])
    win32api.SetCursorPos(point)
    assert win32api.GetCursorPos() == expected == simdesk.cursor()


def test_reset_restores_the_default_desktop():
    simdesk.set_monitors([PRIMARY, (1920, 0, 1920, 1080)], scale=2.0)
    ctypes.windll.user32.SetProcessDPIAware()
    win32api.SetCursorPos((3000, 10))
    simdesk.create_window((0, 0, 10, 10))
    simdesk.reset()
    assert metrics(*VIRTUAL) == (0, 0, 1920, 1080, 1)
    assert (simdesk.dpi_aware(), simdesk.cursor(), simdesk.z_order(), simdesk.buttons_down()) == (
        False, (0, 0), [], frozenset())


def test_a_dpi_unaware_process_sees_one_logical_coordinate_space():
    simdesk.set_monitors([PRIMARY], scale=1.5)
    seen = []
    button = simdesk.create_window((900, 600, 960, 630), client=(0, 0, 0, 0),
                                   wndproc=lambda hwnd, msg, wparam, lparam: seen.append((msg, lparam)))
    left, top, right, bottom = win32gui.GetWindowRect(button)
    assert (left, top, right, bottom) == (600, 400, 640, 420)
    centre = ((left + right) // 2, (top + bottom) // 2)
    assert win32gui.WindowFromPoint(centre) == button
    assert win32gui.ScreenToClient(button, centre) == (20, 10) and win32gui.ClientToScreen(button, (20, 10)) == centre
    assert win32gui.GetClientRect(button) == (0, 0, 40, 20)
    win32api.SetCursorPos(centre)
    assert win32api.GetCursorPos() == centre and simdesk.cursor() == (930, 615)
    win32api.mouse_event(c.MOUSEEVENTF_LEFTDOWN | c.MOUSEEVENTF_LEFTUP, 0, 0)
    simdesk.pump()
    assert seen == [(c.WM_LBUTTONDOWN, win32api.MAKELONG(30, 15)), (c.WM_LBUTTONUP, win32api.MAKELONG(30, 15))]
    ctypes.windll.user32.SetProcessDPIAware()
    assert win32gui.GetWindowRect(button) == (900, 600, 960, 630) and win32api.GetCursorPos() == (930, 615)
    assert win32gui.WindowFromPoint((959, 629)) == button and win32gui.ScreenToClient(button, (930, 615)) == (30, 15)
