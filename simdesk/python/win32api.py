# win32api of the simulated desktop: the core's calls, re-exported.
import pywintypes as _pywintypes
from simdesk import _pywin32  # (sets up ctypes.windll too)
from simdesk._core import (  # noqa: F401
    GetAsyncKeyState,
    GetCurrentProcessId,
    GetCurrentThreadId,
    GetCursorPos,
    GetFocus,
    GetKeyState,
    GetModuleHandle,
    GetSysColor,
    GetSystemMetrics,
    GetWindowLong,
    HIWORD,
    LOWORD,
    MAKELONG,
    MapVirtualKey,
    PostMessage,
    PostQuitMessage,
    PostThreadMessage,
    RGB,
    SendMessage,
    SetCursorPos,
    SetWindowLong,
    VkKeyScan,
    VkKeyScanEx,
    keybd_event,
    mouse_event,
)


error = _pywintypes.error  # pywin32's alias: what its calls raise

__getattr__ = _pywin32.not_modelled(__name__)
