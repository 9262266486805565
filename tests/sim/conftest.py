import pytest

import simdesk
import win32api
import win32con

_BUTTON_FLAGS = {
    "left": (win32con.MOUSEEVENTF_LEFTDOWN, win32con.MOUSEEVENTF_LEFTUP),
    "right": (win32con.MOUSEEVENTF_RIGHTDOWN, win32con.MOUSEEVENTF_RIGHTUP),
    "middle": (win32con.MOUSEEVENTF_MIDDLEDOWN, win32con.MOUSEEVENTF_MIDDLEUP),
}


@pytest.fixture(autouse=True)
def fresh_desktop():
    simdesk.reset()
    yield
    simdesk.reset()


@pytest.fixture
def click():
    """click((x, y), button='left', times=1): real mouse clicks at a screen point, then a pump."""

    def click(point, button="left", times=1):
        down, up = _BUTTON_FLAGS[button]
        win32api.SetCursorPos(point)
        for _ in range(times):
            win32api.mouse_event(down, 0, 0)
            win32api.mouse_event(up, 0, 0)
        return simdesk.pump()

    return click
