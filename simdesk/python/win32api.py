# win32api of the simulated desktop: the core's calls, re-exported.
from simdesk import _pywin32  # (sets up ctypes.windll too)
from simdesk._core import (  # noqa: F401
    HIWORD,
    LOWORD,
    MAKELONG,
    RGB,
    GetAsyncKeyState,
    GetCurrentProcessId,
    GetCurrentThreadId,
    GetCursorPos,
    GetFocus,
    GetKeyState,
    GetModuleHandle,
    GetSysColor,
    GetSystemMetrics,
    MapVirtualKey,
    PostMessage,
    PostQuitMessage,
    PostThreadMessage,
    SendMessage,
    SetCursorPos,
    VkKeyScan,
    VkKeyScanEx,
    keybd_event,
    mouse_event,
)


__getattr__ = _pywin32.not_modelled(__name__)
