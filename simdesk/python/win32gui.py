# win32gui of the simulated desktop: the core's calls, re-exported.
from simdesk import _pywin32  # (sets up ctypes.windll too)
from simdesk._core import (  # noqa: F401
    BitBlt,
    BringWindowToTop,
    ClientToScreen,
    CreateSolidBrush,
    CreateWindow,
    CreateWindowEx,
    DefWindowProc,
    DeleteObject,
    DestroyWindow,
    Edit_GetLine,
    EnableWindow,
    EnumChildWindows,
    EnumWindows,
    FindWindow,
    FindWindowEx,
    GetActiveWindow,
    GetClassName,
    GetClientRect,
    GetCursorPos,
    GetDC,
    GetDesktopWindow,
    GetDlgCtrlID,
    GetDlgItem,
    GetDoubleClickTime,
    GetFocus,
    GetForegroundWindow,
    GetModuleHandle,
    GetParent,
    GetScrollInfo,
    GetStockObject,
    GetSysColor,
    GetWindow,
    GetWindowDC,
    GetWindowLong,
    GetWindowPlacement,
    GetWindowRect,
    GetWindowText,
    GetWindowTextLength,
    InvalidateRect,
    IsChild,
    IsIconic,
    IsWindow,
    IsWindowEnabled,
    IsWindowVisible,
    MoveWindow,
    PostMessage,
    PumpWaitingMessages,
    RegisterClass,
    ReleaseDC,
    ScreenToClient,
    SendMessage,
    SetActiveWindow,
    SetFocus,
    SetForegroundWindow,
    SetScrollInfo,
    SetWindowLong,
    SetWindowPos,
    SetWindowText,
    ShowWindow,
    UnregisterClass,
    UpdateWindow,
    WindowFromPoint,
)


class WNDCLASS:
    """What RegisterClass registers: set lpszClassName and lpfnWndProc (a
    callable `(hwnd, msg, wparam, lparam) -> int` or a dict of them by
    message, the rest going to DefWindowProc), and as needed style (CS_),
    hbrBackground (a brush, or COLOR_x + 1) and hInstance."""

    def __init__(self):
        self.style = 0
        self.lpfnWndProc = None
        self.cbWndExtra = 0
        self.hInstance = 0
        self.hIcon = 0
        self.hCursor = 0
        self.hbrBackground = 0
        self.lpszMenuName = None
        self.lpszClassName = None


def PyMakeBuffer(length, address=0):
    """A writable buffer of `length` bytes, to pass where a message fills one."""
    if address:
        raise NotImplementedError("the simulated desktop makes new buffers only")
    return memoryview(bytearray(length))


__getattr__ = _pywin32.not_modelled(__name__)
