# win32clipboard of the simulated desktop, over the core's user32/kernel32.
# What the text formats store and give back follows pywin32's documentation:
# a str is stored with its terminating NUL (UTF-16 for CF_UNICODETEXT, the
# ANSI code page for the other formats), bytes with a NUL added, other buffers
# as they are; CF_UNICODETEXT comes back as a str and CF_TEXT and CF_OEMTEXT
# as bytes, each up to its NUL, CF_BITMAP as a handle, any other format as the
# block's bytes.
import ctypes as _ctypes

import pywintypes as _pywintypes
from simdesk import _native, _pywin32, _windll

# Constants: written by tests/sim/win32_constants.py from the SDK's headers; do not edit.
CF_BITMAP = 2
CF_DIB = 8
CF_DIBV5 = 17
CF_DIF = 5
CF_DSPBITMAP = 130
CF_DSPENHMETAFILE = 142
CF_DSPMETAFILEPICT = 131
CF_DSPTEXT = 129
CF_ENHMETAFILE = 14
CF_HDROP = 15
CF_LOCALE = 16
CF_MAX = 18
CF_METAFILEPICT = 3
CF_OEMTEXT = 7
CF_OWNERDISPLAY = 128
CF_PALETTE = 9
CF_PENDATA = 10
CF_RIFF = 11
CF_SYLK = 4
CF_TEXT = 1
CF_TIFF = 6
CF_UNICODETEXT = 13
CF_WAVE = 12
# (end of the written constants)

error = _pywintypes.error

_GMEM_MOVEABLE = 0x2
_ANSI = "cp1252"  # the code page of a US-English system

_H, _UINT, _BOOL = _ctypes.c_void_p, _ctypes.c_uint, _ctypes.c_int
_OpenClipboard = _native.function("OpenClipboard", _BOOL, _H)
_CloseClipboard = _native.function("CloseClipboard", _BOOL)
_EmptyClipboard = _native.function("EmptyClipboard", _BOOL)
_SetClipboardData = _native.function("SetClipboardData", _H, _UINT, _H)
_GetClipboardData = _native.function("GetClipboardData", _H, _UINT)
_IsClipboardFormatAvailable = _native.function("IsClipboardFormatAvailable", _BOOL, _UINT)
_EnumClipboardFormats = _native.function("EnumClipboardFormats", _UINT, _UINT)
_CountClipboardFormats = _native.function("CountClipboardFormats", _ctypes.c_int)
_GetLastError = _native.function("GetLastError", _ctypes.c_uint32)
_GlobalAlloc = _native.function("GlobalAlloc", _H, _UINT, _ctypes.c_size_t)
_GlobalLock = _native.function("GlobalLock", _H, _H)
_GlobalUnlock = _native.function("GlobalUnlock", _BOOL, _H)
_GlobalFree = _native.function("GlobalFree", _H, _H)
_GlobalSize = _native.function("GlobalSize", _ctypes.c_size_t, _H)



def _check(ok, function):
    """Raises the error the failed call left in the last error, as pywin32 does."""
    if not ok:
        code = _GetLastError()
        raise error(code, function, _windll.FormatError(code))
    return ok


def OpenClipboard(hWnd=None, /):
    _check(_OpenClipboard(hWnd or 0), "OpenClipboard")


def CloseClipboard():
    _check(_CloseClipboard(), "CloseClipboard")


def EmptyClipboard():
    _check(_EmptyClipboard(), "EmptyClipboard")


def IsClipboardFormatAvailable(format, /):
    return _IsClipboardFormatAvailable(format)


def CountClipboardFormats():
    return _CountClipboardFormats()


def EnumClipboardFormats(format=0, /):
    """The format after `format` (0: the first): those placed in the order
    placed, then the ones the system synthesises; 0 after the last."""
    following = _EnumClipboardFormats(format)
    if not following:
        _check(not _GetLastError(), "EnumClipboardFormats")
    return following


def GetClipboardData(format=CF_UNICODETEXT, /):
    handle = _check(_GetClipboardData(format), "GetClipboardData")
    if format == CF_BITMAP:
        return handle
    data = _ctypes.string_at(_GlobalLock(handle), _GlobalSize(handle))
    _GlobalUnlock(handle)
    if format == CF_UNICODETEXT:
        units = len(data) // 2 * 2
        return data[:units].decode("utf-16-le", "surrogatepass").split("\0", 1)[0]
    if format in (CF_TEXT, CF_OEMTEXT):
        return data.split(b"\0", 1)[0]
    return data


def SetClipboardData(format, hMem, /):
    """An int is a global memory handle, which the clipboard then owns; any
    other data is copied into a new block. Returns the handle."""
    if isinstance(hMem, str):
        hMem = hMem.encode("utf-16-le", "surrogatepass") + b"\0\0" if format == CF_UNICODETEXT else _ansi(hMem)
    elif isinstance(hMem, bytes):
        hMem += b"\0"
    if isinstance(hMem, int):
        return _check(_SetClipboardData(format, hMem), "SetClipboardData")
    data = memoryview(hMem).cast("B")
    block = _GlobalAlloc(_GMEM_MOVEABLE, len(data))
    _ctypes.memmove(_GlobalLock(block), bytes(data), len(data))
    _GlobalUnlock(block)
    if not _SetClipboardData(format, block):
        _GlobalFree(block)
        _check(0, "SetClipboardData")
    return block


def SetClipboardText(text, format=CF_TEXT, /):
    return SetClipboardData(format, text)


def _ansi(text):
    """A str in the ANSI code page, NUL-terminated; '?' where it has no character."""
    return text.encode(_ANSI, "replace") + b"\0"


__getattr__ = _pywin32.not_modelled(__name__)
