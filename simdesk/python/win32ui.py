# win32ui of the simulated desktop: the device-context and bitmap objects a
# window capture draws with, over the core's GDI.
import simdesk  # noqa: F401  (sets up ctypes.windll too)
from simdesk import _core


class error(Exception):
    """A failed win32ui call."""


def _check(ok, what):
    if not ok:
        raise error(f"{what} failed")
    return ok


class PyCDC:
    """A device context: a window's (GetWindowDC) or a memory one."""

    def __init__(self, hdc):
        self._hdc = hdc

    def GetSafeHdc(self):
        return self._hdc

    GetHandleOutput = GetHandleAttrib = GetSafeHdc

    def CreateCompatibleDC(self, dcFrom=None):
        return PyCDC(_check(_core.CreateCompatibleDC(self._hdc), "CreateCompatibleDC"))

    def SelectObject(self, obj):
        """Selects a bitmap; returns the one it replaces."""
        previous = _check(_core.SelectObject(self._hdc, obj.GetHandle()), "SelectObject")
        return PyCBitmap(previous)

    def DeleteDC(self):
        _check(_core.DeleteDC(self._hdc), "DeleteDC")

    def __repr__(self):
        return f"object 'PyCDC' - assoc is {self._hdc:#x}"


class PyCBitmap:
    """A bitmap; empty until CreateCompatibleBitmap."""

    def __init__(self, handle=0):
        self._handle = handle

    def CreateCompatibleBitmap(self, dc, width, height):
        self._handle = _check(_core.CreateCompatibleBitmap(dc.GetSafeHdc(), width, height), "CreateCompatibleBitmap")

    def GetHandle(self):
        return self._handle

    def GetInfo(self):
        """bmType, bmWidth, bmHeight, bmWidthBytes, bmPlanes and bmBitsPixel."""
        return _core.GetObject(self._handle)

    def GetBitmapBits(self, asString=0):
        """The bits, rows top to bottom, each padded to 16 bits: bytes when
        `asString` is true, else a tuple of the byte values."""
        bits = _core.GetBitmapBits(self._handle)
        return bits if asString else tuple(bits)

    def GetSize(self):
        info = self.GetInfo()
        return info["bmWidth"], info["bmHeight"]


def CreateDCFromHandle(hdc):
    return PyCDC(hdc)


def CreateBitmap():
    return PyCBitmap()
