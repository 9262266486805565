# win32api of the simulated desktop: the core's calls, re-exported.
import simdesk  # noqa: F401  (sets up ctypes.windll too)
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
    PostMessage,
    SendMessage,
    SetCursorPos,
    keybd_event,
    mouse_event,
)
