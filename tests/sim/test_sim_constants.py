"""The stand-ins' constants: every constant pywin32's module has, with the
value the SDK's headers give (win32_constants.py writes them)."""

import re

import pytest

import pywin32_stubs
import pywintypes
import win32_constants
import win32api
import win32clipboard
import win32con
import win32gui
import win32process
import win32ui

MODULES = [pywintypes, win32api, win32clipboard, win32con, win32gui, win32process, win32ui]
# pythonwin's own resource and command ids, and MFC's: no header of the SDK
# defines them and pywin32's stubs give no value.
WIN32UI_OWN_IDS = re.compile(r"(AFX|FWS|ID[A-Z]?|CDocTemplate|CRichEditView|MFS|LM)_")


@pytest.mark.parametrize("module", MODULES, ids=lambda m: m.__name__)
def test_a_stand_in_has_every_constant_pywin32s_module_has(module):
    missing = [name for name in win32_constants.stub_constants(module.__name__) if not hasattr(module, name)]
    if module is win32ui:
        assert missing and all(WIN32UI_OWN_IDS.match(name) for name in missing)
        with pytest.raises(AttributeError, match="^win32ui.IDD_ABOUTBOX is not modelled by the simulated desktop$"):
            win32ui.IDD_ABOUTBOX
    else:
        assert missing == []


@pytest.mark.parametrize("module", MODULES, ids=lambda m: m.__name__)
def test_a_constant_differs_from_pywin32s_only_where_the_headers_are_newer(module):
    newer = win32_constants.NEWER_IN_THE_HEADERS.get(module.__name__, frozenset())
    differing = {
        name
        for name, pywin32 in win32_constants.stub_constants(module.__name__).items()
        if pywin32 is not None and hasattr(module, name) and getattr(module, name) != pywin32
    }
    assert differing == newer


@pytest.mark.skipif(bool(win32_constants.available()), reason=str(win32_constants.available()))
def test_the_written_constants_are_the_headers():
    headers = win32_constants.all_header_values()
    for module in MODULES:
        written = win32_constants.written_values(module.__name__, headers)
        assert {name: getattr(module, name) for name in written} == {name: v for name, (v, _) in written.items()}
    stale = [m.__name__ for m in MODULES if win32_constants.rewritten(m.__name__, headers) != win32_constants.module_path(m.__name__).read_text(encoding="utf-8")]
    assert not stale, f"rewrite them with: python {win32_constants.__file__}"


@pytest.mark.windows_api
def test_the_headers_values_as_pywin32_writes_them():
    # A few values as a script sees them: signed where the high bit of a 32-bit
    # value is set, a pointer-sized -1 as -1, strings as str.
    assert (win32con.WS_POPUP, win32con.HWND_TOPMOST, win32gui.CLR_NONE) == (-0x80000000, -1, -1)
    assert (win32con.MF_GRAYED, win32con.CBS_DROPDOWNLIST, win32con.IDYES, win32con.EM_LINEINDEX) == (1, 3, 6, 0xBB)
    assert win32con.WS_OVERLAPPEDWINDOW == win32con.WS_TILEDWINDOW == 0xCF0000
    assert (win32con.SE_DEBUG_NAME, win32con.FINDMSGSTRING) == ("SeDebugPrivilege", "commdlg_FindReplace")
    assert (win32clipboard.CF_UNICODETEXT, win32process.CREATE_NO_WINDOW, win32api.STD_OUTPUT_HANDLE) == (13, 0x08000000, -11)
    assert (pywintypes.TRUE, pywintypes.FALSE) == (True, False)


@pytest.mark.parametrize(
    "function, argument, expected",
    [
        (win32con.GetRValue, 0x123456, 0x56),
        (win32con.GetGValue, 0x123456, 0x34),
        (win32con.GetBValue, 0x123456, 0x12),
        (win32con.PALETTEINDEX, 5, 0x01000005),
        (win32con.PRIMARYLANGID, 0x0409, 0x09),
        (win32con.SUBLANGID, 0x0409, 0x01),
        (win32con.IMAGE_ORDINAL, 0x12345, 0x2345),
        (win32con.IMAGE_SNAP_BY_ORDINAL, win32con.IMAGE_ORDINAL_FLAG | 7, True),
        (win32con.IMAGE_SNAP_BY_ORDINAL, 7, False),
    ],
)
def test_win32cons_functions_are_the_headers_macros(function, argument, expected):
    assert function(argument) == expected
    assert function.__name__ in pywin32_stubs.module_names("win32con")
