"""The desktop is the process's, and belongs to the main interpreter: a
subinterpreter cannot import it, so its life leaves the desktop alone."""

import ctypes

import pytest

import simdesk
import win32gui

_testcapi = pytest.importorskip("_testcapi")
_interpreters = pytest.importorskip("_xxsubinterpreters")

REFUSED = "try:\n    import {module}\nexcept ImportError as error:\n    assert str(error) == {message!r}, error\nelse:\n    raise AssertionError('imported')\n"


def legacy(code):  # made as Py_NewInterpreter makes it: it may load any extension
    assert _testcapi.run_in_subinterp(code) == 0


legacy.message = (
    "simdesk._core cannot be imported in a subinterpreter: the simulated desktop is the whole process's,"
    " and belongs to the main interpreter"
)


def isolated(code):  # refused by Python itself, as the module declares
    interpreter = _interpreters.create()
    try:
        assert _interpreters.run_string(interpreter, code) is None
    finally:
        _interpreters.destroy(interpreter)


isolated.message = "module simdesk._core does not support loading in subinterpreters"


@pytest.mark.parametrize("run", [legacy, isolated])
@pytest.mark.parametrize("module", ["simdesk", "win32gui"])
def test_a_subinterpreter_cannot_import_the_desktop_and_leaves_it_alone(run, module):
    hwnd = simdesk.create_window((0, 0, 100, 100), title="main")
    run(REFUSED.format(module=module, message=run.message))
    assert win32gui.IsWindow(hwnd) and simdesk.z_order() == [hwnd]


def test_after_a_subinterpreter_a_call_without_the_gil_still_reports_rather_than_raises(capfd):
    # A prototype of ctypes' own lets the GIL go: an access violation is
    # reported on stderr, as before any subinterpreter existed.
    legacy("pass")
    from simdesk import _core

    copy = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_void_p, ctypes.c_wchar_p, ctypes.c_size_t)(
        ("simdesk_wcsncpy", ctypes.CDLL(_core.__file__)))
    assert copy(0x10, "text", 4) is None
    assert "simdesk: wcsncpy: exception: access violation writing 0x" in capfd.readouterr().err
