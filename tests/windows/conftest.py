"""Fixtures of the tests that drive real windows: a recording window in the
test process (on a thread with its own message loop) and one in a second
process, both made with pywin32 (recorder.py)."""

import json
import pathlib
import queue
import subprocess
import sys
import threading

import pytest

import win32con
import win32gui

from recorder import Recorder

TIMEOUT = 10


class OtherProcess:
    """recorder.py run as a second process, with the same face as a Recorder."""

    def __init__(self, origin):
        self.process = subprocess.Popen(
            [sys.executable, str(pathlib.Path(__file__).with_name("recorder.py")), *map(str, origin)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.events = queue.Queue()
        lines = queue.Queue()
        threading.Thread(target=self._read, args=(lines,), daemon=True).start()
        self.hwnd, self.edit = lines.get(timeout=30)

    def _read(self, lines):
        first = True
        for line in self.process.stdout:
            (lines if first else self.events).put(tuple(json.loads(line)))
            first = False

    def client_point(self, x, y):
        return win32gui.ClientToScreen(self.hwnd, (x, y))

    def close(self):
        win32gui.PostMessage(self.hwnd, win32con.WM_CLOSE, 0, 0)
        try:
            assert self.process.wait(TIMEOUT) == 0
        finally:
            self.process.kill()


@pytest.fixture(params=["this process", "second process"])
def window(request):
    """A recording window at (100, 100), in the test process or in a second one."""
    made = Recorder((100, 100)) if request.param == "this process" else OtherProcess((100, 100))
    yield made
    made.close()


@pytest.fixture
def own_window():
    made = Recorder((100, 100))
    yield made
    made.close()


def records(window, count, timeout=TIMEOUT):
    """The next `count` records of the window, waiting for each."""
    return [window.events.get(timeout=timeout) for _ in range(count)]


def no_more_records(window, wait=0.3):
    """Whether the window received nothing more within `wait` seconds."""
    try:
        window.events.get(timeout=wait)
    except queue.Empty:
        return True
    return False
