# win32gui of the simulated desktop: the core's calls, re-exported.
import simdesk  # noqa: F401  (sets up ctypes.windll too)
from simdesk._core import (  # noqa: F401
    ClientToScreen,
    FindWindow,
    GetClientRect,
    GetForegroundWindow,
    GetParent,
    GetWindowLong,
    GetWindowRect,
    GetWindowText,
    IsIconic,
    IsWindow,
    IsWindowVisible,
    IsZoomed,
    PostMessage,
    ScreenToClient,
    SendMessage,
    SetWindowLong,
    SetWindowPos,
    ShowWindow,
    WindowFromPoint,
)
