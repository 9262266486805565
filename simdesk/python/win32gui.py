# win32gui of the simulated desktop: the core's calls, re-exported.
from simdesk import _pywin32  # (sets up ctypes.windll too)
from simdesk._core import (  # noqa: F401
    BitBlt,
    ClientToScreen,
    DefWindowProc,
    DeleteObject,
    FindWindow,
    GetClientRect,
    GetDC,
    GetDoubleClickTime,
    GetForegroundWindow,
    GetParent,
    GetWindowDC,
    GetWindowLong,
    GetWindowRect,
    GetWindowText,
    IsIconic,
    IsWindow,
    IsWindowVisible,
    PostMessage,
    ReleaseDC,
    ScreenToClient,
    SendMessage,
    SetForegroundWindow,
    SetWindowLong,
    SetWindowPos,
    ShowWindow,
    WindowFromPoint,
)


def PyMakeBuffer(length, address=0):
    """A writable buffer of `length` bytes, to pass where a message fills one."""
    if address:
        raise NotImplementedError("the simulated desktop makes new buffers only")
    return memoryview(bytearray(length))


__getattr__ = _pywin32.not_modelled(__name__)
