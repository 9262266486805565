"""Binding to a window and bringing it to the front."""

import pytest

import brelvo
import pywintypes


def test_binding_keeps_the_handle_as_given():
    handle = object()
    assert brelvo.Win32(handle).hwnd is handle


def test_activate_calls(platform):
    assert brelvo.Win32(7).activate() is None
    assert platform.calls == [
        ("win32gui.ShowWindow", 7, 1),
        ("win32gui.SetWindowPos", 7, -1, 0, 0, 0, 0, 3),
        ("win32gui.SetWindowPos", 7, -2, 0, 0, 0, 0, 3),
    ]


def test_activate_stops_at_the_first_failure(platform):
    def fail(*args):
        raise OSError("invalid handle")

    platform.results["win32gui.ShowWindow"] = fail
    with pytest.raises(OSError):
        brelvo.Win32(7).activate()
    assert platform.names() == ["win32gui.ShowWindow"]


def test_activate_restores_and_raises_a_minimised_window(desktop):
    target = desktop.create_window((100, 100, 500, 400), state="minimized")
    others = [desktop.create_window((0, 0, 300, 300)), desktop.create_window((50, 50, 350, 350))]
    brelvo.Win32(target).activate()
    assert desktop.window(target).state == "normal"
    assert desktop.window(target).rect == (100, 100, 500, 400)
    assert desktop.z_order()[0] == target
    assert set(desktop.z_order()[1:]) == set(others)


def test_activate_leaves_the_window_below_topmost_ones_and_not_topmost(desktop):
    target = desktop.create_window((100, 100, 500, 400), topmost=True)
    pinned = desktop.create_window((0, 0, 300, 300), topmost=True)
    plain = desktop.create_window((0, 0, 300, 300))
    brelvo.Win32(target).activate()
    assert not desktop.window(target).topmost
    assert desktop.z_order() == [pinned, target, plain]


def test_activate_of_a_window_that_does_not_exist(desktop):
    with pytest.raises(pywintypes.error):
        brelvo.Win32(0x4242).activate()
