"""Screen geometry and DPI awareness."""

import ctypes
import types

import pytest

import brelvo

METRICS = {0: 800, 1: 600, 76: -640, 77: 0, 78: 1440, 79: 600}


@pytest.mark.parametrize("flag, rect, indices", [
    (True, (-640, 0, 1440, 600), [76, 77, 78, 79]),
    (1, (-640, 0, 1440, 600), [76, 77, 78, 79]),
    ("yes", (-640, 0, 1440, 600), [76, 77, 78, 79]),
    (False, (0, 0, 800, 600), [0, 1]),
    (0, (0, 0, 800, 600), [0, 1]),
    ("", (0, 0, 800, 600), [0, 1]),
    (None, (0, 0, 800, 600), [0, 1]),
])
def test_screen_rect_reads_the_metrics_in_order(platform, flag, rect, indices):
    platform.results["user32.GetSystemMetrics"] = METRICS.get
    assert brelvo._get_screen_rect(flag) == rect
    assert platform.calls == [("user32.GetSystemMetrics", index) for index in indices]


def test_screen_rect_errors_propagate(platform):
    class Untestable:
        def __bool__(self):
            raise ZeroDivisionError

    with pytest.raises(TypeError, match=r"missing 1 required positional argument: 'use_virtual_screen'"):
        brelvo._get_screen_rect()
    with pytest.raises(ZeroDivisionError):
        brelvo._get_screen_rect(Untestable())
    assert platform.calls == []


@pytest.mark.parametrize("monitors, virtual", [
    ([(0, 0, 800, 600)], (0, 0, 800, 600)),
    ([(0, 0, 800, 600), (-640, 0, 640, 480)], (-640, 0, 1440, 600)),
    ([(0, 0, 800, 600), (0, -480, 640, 480)], (0, -480, 800, 1080)),
])
def test_screen_rect_on_the_desktop(desktop, monitors, virtual):
    desktop.set_monitors(monitors)
    assert brelvo._get_screen_rect(True) == virtual
    assert brelvo._get_screen_rect(False) == (0, 0, 800, 600)


def test_dpi_awareness_switches_to_physical_pixels(desktop):
    desktop.set_monitors([(0, 0, 1920, 1080)], scale=1.5)
    assert brelvo._get_screen_rect(False) == (0, 0, 1280, 720)
    assert brelvo._set_dpi_aware() is None
    assert brelvo._set_dpi_aware() is None
    assert desktop.dpi_aware()
    assert brelvo._get_screen_rect(False) == (0, 0, 1920, 1080)


def test_dpi_awareness_is_best_effort(monkeypatch):
    monkeypatch.delattr(ctypes, "windll")
    assert brelvo._set_dpi_aware() is None

    def interrupted():
        raise KeyboardInterrupt

    user32 = types.SimpleNamespace(SetProcessDPIAware=interrupted)
    monkeypatch.setattr(ctypes, "windll", types.SimpleNamespace(user32=user32), raising=False)
    with pytest.raises(KeyboardInterrupt):
        brelvo._set_dpi_aware()
