"""The simulated desktop's own tests. Those marked `windows_api` drive the
desktop through the Windows API alone (pywin32 or ctypes, never the scene
API): they run on Windows too, in the Windows run under Wine, which makes
Windows the oracle for what they check; where Wine departs from Windows'
documentation, the test names it."""

import pathlib

import pytest

import pywintypes
import simdesk
import win32api
import win32con
import win32gui
from platforms import SIMDESK

_BUTTON_FLAGS = {
    "left": (win32con.MOUSEEVENTF_LEFTDOWN, win32con.MOUSEEVENTF_LEFTUP),
    "right": (win32con.MOUSEEVENTF_RIGHTDOWN, win32con.MOUSEEVENTF_RIGHTUP),
    "middle": (win32con.MOUSEEVENTF_MIDDLEDOWN, win32con.MOUSEEVENTF_MIDDLEUP),
}
HERE = pathlib.Path(__file__).parent
# The modules with tests marked windows_api: on Windows, the others are not
# even imported.
WINDOWS_API_MODULES = {
    "test_sim_classes.py",
    "test_sim_constants.py",
    "test_sim_ctypes.py",
    "test_sim_input.py",
    "test_sim_keyboard.py",
    "test_sim_screen.py",
    "test_sim_tree.py",
    "test_sim_windows.py",
}



@pytest.fixture
def no_program_left():
    """A fresh desktop, and none of the test's program threads still running
    once it has been reset after the test."""
    simdesk.reset()
    yield
    simdesk.reset()
    assert simdesk.running_threads(10) == []

def pytest_configure(config):
    config.addinivalue_line(
        "markers", "windows_api: drives the desktop through the Windows API alone; runs on Windows (Wine) too"
    )


def pytest_ignore_collect(collection_path):
    if SIMDESK or collection_path.parent != HERE or not collection_path.name.startswith("test_"):
        return None
    return collection_path.name not in WINDOWS_API_MODULES


def pytest_collection_modifyitems(items):
    if SIMDESK:
        return
    scene = pytest.mark.skip(reason="checks the simulated desktop through its scene API or its own parts: runs there only")
    for item in items:
        if item.path.parent == HERE and item.get_closest_marker("windows_api") is None:
            item.add_marker(scene)


def _own_windows():
    found = set()
    win32gui.EnumThreadWindows(win32api.GetCurrentThreadId(), lambda hwnd, _: found.add(hwnd), None)
    return found


@pytest.fixture(autouse=True)
def fresh_desktop(monkeypatch):
    """The simulated desktop reset around each test; on Windows, the top-level
    windows a test made on this thread destroyed after it, and the window
    classes it registered unregistered."""
    if SIMDESK:
        simdesk.reset()
        yield
        simdesk.reset()
        return
    before, registered, register = _own_windows(), [], win32gui.RegisterClass

    def register_and_remember(wc):
        atom = register(wc)
        registered.append((atom, wc.hInstance))
        return atom

    monkeypatch.setattr(win32gui, "RegisterClass", register_and_remember)
    yield
    for hwnd in _own_windows() - before:
        if win32gui.IsWindow(hwnd):
            win32gui.DestroyWindow(hwnd)
    win32gui.PumpWaitingMessages()
    for atom, instance in registered:
        try:
            win32gui.UnregisterClass(atom, instance)
        except pywintypes.error:
            pass  # the test unregistered it itself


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
