"""Importing brelvo: the namespace it leaves, and how a failed start-up ends."""

import ctypes
import importlib
import subprocess
import sys
import textwrap
import threading
import tkinter

import PIL.Image
import pytest

import brelvo
from platforms import WINDOWS

# Module attributes in the order the import defines them (names still to come
# with later subsystems are left out).
NAMESPACE = [
    "time", "re", "os", "random", "ctypes", "win32gui", "win32api", "win32con", "win32ui", "Image",
    "Literal", "Optional", "Tuple", "Callable", "sys", "tk", "threading", "queue", "weakref", "user32",
    "GWL_EXSTYLE", "WS_EX_LAYERED", "WS_EX_TRANSPARENT", "SM_CXSCREEN", "SM_CYSCREEN",
    "SM_XVIRTUALSCREEN", "SM_YVIRTUALSCREEN", "SM_CXVIRTUALSCREEN", "SM_CYVIRTUALSCREEN",
    "_set_dpi_aware", "_get_screen_rect",
    "_ShapeBase", "Rect", "Circle", "Point", "Overlay", "_OverlaySingleton", "get_overlay",
    "GlobalKeyNames", "Keys", "CharacterCodes", "SpecialKeyNames", "SetClipboardText",
    "Win32",
    "RollIntoView", "CheckElementPosition", "IsElementInWindow", "GetElementPositionDescription",
]


def test_namespace_holds_the_definitions_in_order():
    assert [name for name in vars(brelvo) if not name.startswith("__")] == NAMESPACE


def test_namespace_values():
    import typing

    assert brelvo.__doc__ is None
    assert brelvo.tk is tkinter
    assert brelvo.Image is PIL.Image
    assert brelvo.ctypes is ctypes and brelvo.sys is sys and brelvo.threading is threading
    assert brelvo.user32 is ctypes.windll.user32
    assert (brelvo.Literal, brelvo.Optional, brelvo.Tuple, brelvo.Callable) == (
        typing.Literal, typing.Optional, typing.Tuple, typing.Callable)
    constants = {name: getattr(brelvo, name) for name in NAMESPACE[20:29]}
    assert constants == {
        "GWL_EXSTYLE": -20, "WS_EX_LAYERED": 0x80000, "WS_EX_TRANSPARENT": 0x20,
        "SM_CXSCREEN": 0, "SM_CYSCREEN": 1, "SM_XVIRTUALSCREEN": 76, "SM_YVIRTUALSCREEN": 77,
        "SM_CXVIRTUALSCREEN": 78, "SM_CYVIRTUALSCREEN": 79,
    }
    assert all(type(value) is int for value in constants.values())


def test_second_import_returns_the_same_module():
    assert importlib.import_module("brelvo") is brelvo


def run_python(code):
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True, text=True)


def test_a_second_interpreter_of_the_process_cannot_load_the_module():
    pytest.importorskip("_testcapi")
    result = run_python("""
        import _testcapi
        code = "try:\\n    import brelvo\\nexcept ImportError as error:\\n    print(error)"
        # An interpreter that shares the main one's GIL and, as every new one
        # made by the interpreters module does, checks what its extensions allow.
        assert _testcapi.run_in_subinterp_with_config(
            code, use_main_obmalloc=True, allow_fork=True, allow_exec=True, allow_threads=True,
            allow_daemon_threads=True, check_multi_interp_extensions=True, gil=1) == 0
    """)
    assert (result.returncode, result.stdout.strip()) == (0, "module brelvo does not support loading in subinterpreters")


# The windows of the process that runs it: the simulated desktop's, or those
# Windows lists for the process.
OWN_WINDOWS = """
        import os, win32gui, win32process
        def own_windows():
            found = []
            win32gui.EnumWindows(lambda hwnd, _: found.append(hwnd), None)
            return [hwnd for hwnd in found if win32process.GetWindowThreadProcessId(hwnd)[1] == os.getpid()]
""" if WINDOWS else """
        import simdesk
        own_windows = simdesk.z_order
"""


def test_import_starts_no_thread_and_opens_no_window():
    result = run_python(OWN_WINDOWS + """
        import threading
        before = threading.active_count()
        import brelvo
        assert threading.active_count() == before
        assert own_windows() == []
        print("ok")
    """)
    assert result.stdout.strip() == "ok", result.stderr


@pytest.mark.parametrize("prelude, error, later_imports", [
    # A library module that cannot be imported ends the start-up at that step.
    ("sys.modules['win32gui'] = None", "ModuleNotFoundError", ["win32api", "PIL.Image"]),
    ("sys.modules['PIL.Image'] = None", "ModuleNotFoundError", ["tkinter"]),
    # Windows modules that bring no ctypes.windll, on a host without one: the user32 step fails.
    ("import ctypes; vars(ctypes).pop('windll', None); "
     "sys.modules.update((name, types.ModuleType(name)) for name in ('win32gui', 'win32api', 'win32con', 'win32ui'))",
     "AttributeError", []),
])
def test_failed_start_up_leaves_no_module_behind(prelude, error, later_imports):
    result = run_python(f"""
        import sys, types
        {prelude}
        try:
            import brelvo
        except Exception as exc:
            print(type(exc).__name__)
        print("brelvo" in sys.modules, [name for name in {later_imports!r} if name in sys.modules])
    """)
    assert result.stdout.split("\n")[:2] == [error, "False []"], result.stderr


def test_removed_global_raises_the_interpreters_name_error(monkeypatch):
    namespace = {}
    exec("def activate(self):\n    win32gui.ShowWindow(self.hwnd, 1)", namespace)
    monkeypatch.delattr(brelvo, "win32gui")
    errors = []
    for activate in (brelvo.Win32.activate, namespace["activate"]):
        with pytest.raises(NameError) as raised:
            activate(brelvo.Win32(1))
        errors.append((str(raised.value), raised.value.name))
    assert errors[0] == errors[1] == ("name 'win32gui' is not defined", "win32gui")


def test_os_and_ctypes_are_used_directly(platform, monkeypatch):
    monkeypatch.setattr(brelvo, "ctypes", None)
    monkeypatch.setattr(brelvo, "os", None)
    brelvo._set_dpi_aware()
    brelvo.Win32(7).click(1, 2)  # reads the click-marker switch through os
    assert platform.names()[0] == "windll.user32.SetProcessDPIAware"
