"""The stand-in is honest about what it models: it holds no name pywin32's own
modules lack (checked against pywin32's published type stubs), and a Windows
name it does not model says so."""

import ctypes
import inspect
import re
import shutil
import subprocess
import types

import pytest

import pywin32_stubs
import pywintypes
import win32api
import win32clipboard
import win32con
import win32gui
import win32process
import win32ui
from simdesk import _core, _pywin32, _windll

MODULES = [pywintypes, win32api, win32clipboard, win32con, win32gui, win32process, win32ui]
# pywin32's win32gui has PyMakeBuffer (win32gui.i); its stubs leave it out.
MISSING_FROM_THE_STUBS = {"win32gui": {"PyMakeBuffer"}}


def public(namespace):
    # (pytest's assertion rewriting, which covers a plugin's whole distribution, adds names like '@py_builtins'.)
    return {name for name in namespace if name.isidentifier() and not name.startswith("_")}


def test_the_shipped_name_lists_are_those_of_the_stubs():
    stale = [path.name for path, text in pywin32_stubs.names_files().items() if path.read_text(encoding="ascii") != text]
    assert not stale, f"rewrite them with: python {pywin32_stubs.__file__}"
    for module in MODULES:  # and the installed package reads the same
        assert _pywin32.names(module.__name__) == pywin32_stubs.module_names(module.__name__)


@pytest.mark.parametrize("module", MODULES, ids=lambda m: m.__name__)
def test_a_stand_in_module_holds_only_names_pywin32_has(module):
    extra = public(vars(module)) - pywin32_stubs.module_names(module.__name__)
    assert extra == MISSING_FROM_THE_STUBS.get(module.__name__, set())


@pytest.mark.parametrize(
    "stand_in, type_name", [(win32ui._DC, "PyCDC"), (win32ui._Bitmap, "PyCBitmap"), (win32ui._Window, "PyCWnd")]
)
def test_a_stand_in_object_has_only_methods_pywin32_has(stand_in, type_name):
    assert public(dir(stand_in)) <= pywin32_stubs.class_members(type_name)


def python_functions():
    return [
        pytest.param(module.__name__, name, value, id=f"{module.__name__}.{name}")
        for module in MODULES
        for name, value in vars(module).items()
        if isinstance(value, types.FunctionType) and name in pywin32_stubs.module_names(module.__name__)
    ]


@pytest.mark.parametrize("module, name, function", python_functions())
def test_a_stand_in_function_takes_by_keyword_only_what_pywin32_does(module, name, function):
    by_keyword = {
        parameter.name
        for parameter in inspect.signature(function).parameters.values()
        if parameter.kind in (parameter.POSITIONAL_OR_KEYWORD, parameter.KEYWORD_ONLY)
    }
    assert by_keyword <= set(pywin32_stubs.keyword_parameters(module, name))


@pytest.mark.parametrize(
    "owner, name, message",
    [
        (win32gui, "Shell_NotifyIcon", "win32gui.Shell_NotifyIcon is not modelled by the simulated desktop"),
        (win32api, "RegOpenKeyEx", "win32api.RegOpenKeyEx is not modelled by the simulated desktop"),
        (win32gui, "dllhandle", "win32gui.dllhandle is not modelled by the simulated desktop"),
        (win32clipboard, "SetClipboardViewer", "win32clipboard.SetClipboardViewer is not modelled by the simulated desktop"),
        (win32ui, "CreateFont", "win32ui.CreateFont is not modelled by the simulated desktop"),
        (pywintypes, "Time", "pywintypes.Time is not modelled by the simulated desktop"),
        (win32ui.CreateDCFromHandle(0), "TextOut", "PyCDC.TextOut is not modelled by the simulated desktop"),
        (win32ui.CreateBitmap(), "LoadBitmapFile", "PyCBitmap.LoadBitmapFile is not modelled by the simulated desktop"),
        (ctypes.windll.user32, "LoadImageW", "user32.LoadImageW is not modelled by the simulated desktop"),
        (ctypes.windll.kernel32, "CreateFileW", "kernel32.CreateFileW is not modelled by the simulated desktop"),
        (ctypes.windll, "dwmapi", "dwmapi.dll is not modelled by the simulated desktop"),
        # Names pywin32 does not have either fail as anywhere.
        (win32gui, "IsZoomed", "module 'win32gui' has no attribute 'IsZoomed'"),
        (win32con, "PW_CLIENTONLY", "module 'win32con' has no attribute 'PW_CLIENTONLY'"),
        (win32ui.CreateDCFromHandle(0), "Frobnicate", "'PyCDC' object has no attribute 'Frobnicate'"),
    ],
)
def test_what_is_not_modelled_says_so(owner, name, message):
    with pytest.raises(AttributeError, match=f"^{re.escape(message)}$"):
        getattr(owner, name)
    assert not hasattr(owner, name)


def test_a_dll_has_only_its_own_functions():
    assert ctypes.windll.kernel32.GlobalAlloc and not hasattr(ctypes.windll.user32, "GlobalAlloc")
    with pytest.raises(FileNotFoundError, match="dwmapi.dll is not modelled by the simulated desktop"):
        ctypes.WinDLL("dwmapi.dll")


@pytest.mark.skipif(shutil.which("nm") is None, reason="needs nm to list the core's exports")
def test_every_export_of_the_core_belongs_to_one_dll():
    listing = subprocess.run(["nm", "-D", "--defined-only", _core.__file__], capture_output=True, text=True, check=True)
    exported = {line.split()[-1] for line in listing.stdout.splitlines()} - {"PyInit__core"}
    exported = {name for name in exported if not name.startswith("_Z")}  # the C++ library's own
    listed = [
        (dll, _windll._SYMBOLS.get((dll, name), name)) for dll, names in _windll.EXPORTS.items() for name in names
    ]
    assert sorted(symbol for _, symbol in listed) == sorted(exported)
