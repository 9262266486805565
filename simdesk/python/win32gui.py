# win32gui of the simulated desktop: the core's calls, re-exported.
import pywintypes as _pywintypes
from simdesk import _faces, _pywin32  # (_pywin32 sets up ctypes.windll too)

globals().update(_faces.functions(__name__))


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


error = _pywintypes.error  # pywin32's alias: what its calls raise

__getattr__ = _pywin32.not_modelled(__name__)
