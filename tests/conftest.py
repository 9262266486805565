"""Fixtures shared by brelvo's tests.

Two kinds of tests use them: call-sequence tests, which replace the module's
platform names with recording fakes and check the exact calls made, and scene
tests, which run against the simulated desktop.
"""

import ctypes
import pathlib
import sys
import types

import pytest

import brelvo
from platforms import NO_SIMDESK, SIMDESK, WINDOWS

# Folders of tests that cannot run on this host, with the reason.
SKIPPED_FOLDERS = {
    # On Windows, those that drive the desktop through the Windows API alone
    # run there too (tests/sim/conftest.py picks them).
    "sim": None if SIMDESK or WINDOWS else "the simulated desktop's own tests: " + NO_SIMDESK,
    "windows": None if WINDOWS else "drive real windows: run on Windows (scripts/test_windows.sh runs them under Wine)",
}


def pytest_ignore_collect(collection_path):
    here = pathlib.Path(__file__).parent
    folder = collection_path.relative_to(here).parts[:1] if collection_path.is_relative_to(here) else ()
    return True if folder and SKIPPED_FOLDERS.get(folder[0]) else None  # None: pytest decides as usual


def pytest_report_header():
    return [f"tests/{folder}/ skipped: {reason}" for folder, reason in SKIPPED_FOLDERS.items() if reason]


# Where the simulated desktop is not installed (on Windows), scene tests skip.
# Modules that hold call-sequence tests too import it at the top: there a
# stand-in takes its place, and a test that uses it is skipped.
class _NoSimdesk(types.ModuleType):
    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        return _NoSimdesk(f"{self.__name__}.{name}")

    def __call__(self, *args, **kwargs):
        pytest.skip(NO_SIMDESK)


if not SIMDESK:
    sys.modules["simdesk"] = _NoSimdesk("simdesk")
    sys.modules["simdesk.apps"] = sys.modules["simdesk"].apps

    @pytest.fixture
    def desktop():
        pytest.skip(NO_SIMDESK)


# The SDK values of the win32con names brelvo reads, independent of any host module.
WIN32CON = types.SimpleNamespace(
    WM_MOUSEMOVE=0x0200,
    WM_LBUTTONDOWN=0x0201,
    WM_LBUTTONUP=0x0202,
    WM_LBUTTONDBLCLK=0x0203,
    WM_RBUTTONDOWN=0x0204,
    WM_RBUTTONUP=0x0205,
    WM_MBUTTONDOWN=0x0207,
    WM_MBUTTONUP=0x0208,
    WM_MOUSEWHEEL=0x020A,
    WM_KEYDOWN=0x0100,
    WM_CHAR=0x0102,
    MK_LBUTTON=0x0001,
    MK_RBUTTON=0x0002,
    MK_MBUTTON=0x0010,
    MOUSEEVENTF_LEFTDOWN=0x0002,
    MOUSEEVENTF_LEFTUP=0x0004,
    MOUSEEVENTF_RIGHTDOWN=0x0008,
    MOUSEEVENTF_RIGHTUP=0x0010,
    MOUSEEVENTF_MIDDLEDOWN=0x0020,
    MOUSEEVENTF_MIDDLEUP=0x0040,
    KEYEVENTF_KEYUP=0x0002,
)


def make_long(low, high):
    """The platform's packing: two 16-bit words into a signed 32-bit value."""
    value = (low & 0xFFFF) | ((high & 0xFFFF) << 16)
    return value - (1 << 32) if value & 0x80000000 else value


class Platform:
    """Recording fakes for the platform modules, sharing one log of calls.

    Each call is logged as a tuple (\"module.function\", *args), with a dict of
    keyword arguments appended when there are any. ``results`` maps a logged
    name to the value (or function of the arguments) the fake returns.
    """

    def __init__(self):
        self.calls = []
        self.results = {
            "win32api.MAKELONG": make_long,
            "win32gui.ScreenToClient": lambda hwnd, point: point,
        }

    def module(self, name):
        """A module or object whose every function records its calls."""
        platform = self

        class Fake:
            def __getattr__(self, attr):
                return lambda *args, **kwargs: platform.record(f"{name}.{attr}", args, kwargs)

            def __repr__(self):
                return f"<fake {name}>"

        return Fake()

    def library(self, name):
        """A ctypes library whose functions record their calls (see ForeignFunction).
        As with ctypes, an attribute is one shared function object, while
        indexing makes a new one each time."""
        platform = self

        class Library:
            def __getattr__(self, attr):
                function = ForeignFunction(platform, f"{name}.{attr}")
                setattr(self, attr, function)
                return function

            def __getitem__(self, attr):
                return ForeignFunction(platform, f"{name}.{attr}")

            def __repr__(self):
                return f"<fake library {name}>"

        return Library()

    def record(self, name, args, kwargs):
        self.calls.append((name, *args) + ((kwargs,) if kwargs else ()))
        result = self.results.get(name)
        return result(*args, **kwargs) if callable(result) else result

    def names(self):
        return [call[0] for call in self.calls]


class ForeignFunction:
    """A library function as ctypes calls it: an argument given as a ctypes
    value is logged as its value; a plain int must fit a C int unless
    ``argtypes`` says otherwise. The result is converted by ``restype``: a C
    int unless set (cut to 32 bits); c_void_p gives None for a null pointer."""

    def __init__(self, platform, name):
        self.platform, self.name = platform, name
        self.restype, self.argtypes = ctypes.c_int, None

    def __call__(self, *args):
        types_ = self.argtypes or [None] * len(args)
        if len(types_) != len(args):
            raise TypeError(f"{self.name} takes {len(types_)} arguments ({len(args)} given)")
        result = self.platform.record(self.name, [self.convert(a, t) for a, t in zip(args, types_)], {})
        return None if self.restype is None else self.restype(result or 0).value

    @staticmethod
    def convert(value, argtype):
        if isinstance(value, ctypes._SimpleCData):
            return value.value
        if argtype is not None:
            return argtype(value).value
        if isinstance(value, int) and not -(1 << 31) <= value < (1 << 31):
            raise ctypes.ArgumentError("argument: OverflowError: int too long to convert")
        return value


@pytest.fixture
def platform(monkeypatch):
    """brelvo's platform names replaced by recording fakes (and `time`, so nothing sleeps)."""
    fakes = Platform()
    for name in ("win32gui", "win32api", "time"):
        monkeypatch.setattr(brelvo, name, fakes.module(name))
    monkeypatch.setattr(brelvo, "win32con", WIN32CON)
    monkeypatch.setattr(brelvo, "user32", fakes.library("user32"))
    # ctypes is used directly, not through the module namespace.
    monkeypatch.setattr(ctypes, "windll", types.SimpleNamespace(user32=fakes.library("windll.user32"),
                                                                kernel32=fakes.library("windll.kernel32")))
    monkeypatch.setattr(ctypes.cdll, "msvcrt", fakes.library("msvcrt"))
    return fakes


# The `desktop` fixture (a fresh simulated desktop) comes from brelvo's pytest
# plugin, python/pytest_brelvo.py.
