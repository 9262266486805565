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

# Constants: written by tests/sim/win32_constants.py from the SDK's headers; do not edit.
CLR_NONE = -1
ILC_COLOR = 0
ILC_COLOR16 = 16
ILC_COLOR24 = 24
ILC_COLOR32 = 32
ILC_COLOR4 = 4
ILC_COLOR8 = 8
ILC_COLORDDB = 254
ILC_MASK = 1
ILD_BLEND = 4
ILD_BLEND25 = 2
ILD_BLEND50 = 4
ILD_FOCUS = 2
ILD_MASK = 16
ILD_NORMAL = 0
ILD_SELECTED = 4
ILD_TRANSPARENT = 1
IMAGE_BITMAP = 0
IMAGE_CURSOR = 2
IMAGE_ICON = 1
LR_CREATEDIBSECTION = 8192
LR_DEFAULTCOLOR = 0
LR_DEFAULTSIZE = 64
LR_LOADFROMFILE = 16
LR_LOADMAP3DCOLORS = 4096
LR_LOADTRANSPARENT = 32
LR_MONOCHROME = 1
LR_SHARED = 32768
LR_VGACOLOR = 128
NIF_ICON = 2
NIF_INFO = 16
NIF_MESSAGE = 1
NIF_STATE = 8
NIF_TIP = 4
NIIF_ERROR = 3
NIIF_ICON_MASK = 15
NIIF_INFO = 1
NIIF_NONE = 0
NIIF_NOSOUND = 16
NIIF_WARNING = 2
NIM_ADD = 0
NIM_DELETE = 2
NIM_MODIFY = 1
NIM_SETVERSION = 4
TPM_BOTTOMALIGN = 32
TPM_CENTERALIGN = 4
TPM_LEFTALIGN = 0
TPM_LEFTBUTTON = 0
TPM_NONOTIFY = 128
TPM_RETURNCMD = 256
TPM_RIGHTALIGN = 8
TPM_RIGHTBUTTON = 2
TPM_TOPALIGN = 0
TPM_VCENTERALIGN = 16
UNICODE = 1
# (end of the written constants)

error = _pywintypes.error  # pywin32's alias: what its calls raise

__getattr__ = _pywin32.not_modelled(__name__)
