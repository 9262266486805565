# win32clipboard of the simulated desktop, over the core's user32/kernel32.
# The functions are this module's own ctypes objects: their argtypes touch no
# one else's ctypes.windll.
import ctypes

import pywintypes
import simdesk  # noqa: F401  (sets up ctypes.windll too)
from simdesk import _core

CF_TEXT = 1
CF_BITMAP = 2
CF_OEMTEXT = 7
CF_DIB = 8
CF_UNICODETEXT = 13
CF_HDROP = 15
CF_LOCALE = 16

_GMEM_MOVEABLE = 0x2
_dll = ctypes.PyDLL(_core.__file__)


def _function(name, restype, *argtypes):
    function = getattr(_dll, name)
    function.restype, function.argtypes = restype, argtypes
    return function


_OpenClipboard = _function("OpenClipboard", ctypes.c_int, ctypes.c_void_p)
_CloseClipboard = _function("CloseClipboard", ctypes.c_int)
_EmptyClipboard = _function("EmptyClipboard", ctypes.c_int)
_SetClipboardData = _function("SetClipboardData", ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p)
_GetClipboardData = _function("GetClipboardData", ctypes.c_void_p, ctypes.c_uint)
_IsClipboardFormatAvailable = _function("IsClipboardFormatAvailable", ctypes.c_int, ctypes.c_uint)
_GlobalAlloc = _function("GlobalAlloc", ctypes.c_void_p, ctypes.c_uint, ctypes.c_size_t)
_GlobalLock = _function("GlobalLock", ctypes.c_void_p, ctypes.c_void_p)
_GlobalUnlock = _function("GlobalUnlock", ctypes.c_int, ctypes.c_void_p)
_GlobalFree = _function("GlobalFree", ctypes.c_void_p, ctypes.c_void_p)
_GlobalSize = _function("GlobalSize", ctypes.c_size_t, ctypes.c_void_p)

_NOT_OPEN = (1418, "Thread does not have a clipboard open.")


def _check(ok, function, error=_NOT_OPEN):
    if not ok:
        raise pywintypes.error(error[0], function, error[1])
    return ok


def OpenClipboard(hWnd=None):
    _check(_OpenClipboard(hWnd or 0), "OpenClipboard", (5, "Access is denied."))


def CloseClipboard():
    _check(_CloseClipboard(), "CloseClipboard")


def EmptyClipboard():
    _check(_EmptyClipboard(), "EmptyClipboard")


def IsClipboardFormatAvailable(format):
    return _IsClipboardFormatAvailable(format)


def GetClipboardData(format=CF_TEXT):
    """CF_UNICODETEXT as str (up to its NUL); any other format as the block's bytes."""
    handle = _check(_GetClipboardData(format), "GetClipboardData", (1168, "Element not found."))
    data = ctypes.string_at(_GlobalLock(handle), _GlobalSize(handle))
    _GlobalUnlock(handle)
    if format == CF_UNICODETEXT:
        return data.decode("utf-16-le", "surrogatepass").split("\0", 1)[0]
    return data


def SetClipboardData(format, hMem):
    """A str (CF_UNICODETEXT, NUL added) or bytes is copied into a new block; an
    int is a global memory handle, which the clipboard then owns."""
    if isinstance(hMem, str):
        hMem = hMem.encode("utf-16-le", "surrogatepass") + b"\0\0"
    if isinstance(hMem, bytes):
        data, hMem = hMem, _GlobalAlloc(_GMEM_MOVEABLE, len(hMem))
        ctypes.memmove(_GlobalLock(hMem), data, len(data))
        _GlobalUnlock(hMem)
        if not _SetClipboardData(format, hMem):
            _GlobalFree(hMem)
            _check(0, "SetClipboardData")
        return hMem
    return _check(_SetClipboardData(format, hMem), "SetClipboardData")


def SetClipboardText(text, format=CF_TEXT):
    if format == CF_UNICODETEXT:
        return SetClipboardData(format, text)
    return SetClipboardData(format, text.encode("cp1252", "replace") + b"\0")
