# win32ui of the simulated desktop: the device-context and bitmap objects a
# window capture draws with, over the core's GDI. Like pywin32's, the object
# types are not names of the module.
from simdesk import _core, _pywin32


class error(Exception):
    """A failed win32ui call."""


def _check(ok, what):
    if not ok:
        raise error(f"{what} failed")
    return ok


class _Object:
    """What pywin32's object type `_TYPE` has and the simulated desktop does
    not model says so."""

    _TYPE = ""

    def __getattr__(self, name):
        if name in _pywin32.names(self._TYPE):
            raise AttributeError(f"{self._TYPE}.{name} is not modelled by the simulated desktop", name=name, obj=self)
        raise AttributeError(f"{self._TYPE!r} object has no attribute {name!r}", name=name, obj=self)


class _DC(_Object):
    """A device context (PyCDC): a window's (GetWindowDC) or a memory one."""

    _TYPE = "PyCDC"

    def __init__(self, hdc):
        self._hdc = hdc

    def GetSafeHdc(self):
        return self._hdc

    GetHandleOutput = GetHandleAttrib = GetSafeHdc

    def CreateCompatibleDC(self, dcFrom=None, /):
        return _DC(_check(_core.CreateCompatibleDC(self._hdc), "CreateCompatibleDC"))

    def SelectObject(self, ob, /):
        """Selects a bitmap; returns the one it replaces."""
        previous = _check(_core.SelectObject(self._hdc, ob.GetHandle()), "SelectObject")
        return _Bitmap(previous)

    def DeleteDC(self):
        _check(_core.DeleteDC(self._hdc), "DeleteDC")

    def __repr__(self):
        return f"object 'PyCDC' - assoc is {self._hdc:#x}"


class _Bitmap(_Object):
    """A bitmap (PyCBitmap); empty until CreateCompatibleBitmap."""

    _TYPE = "PyCBitmap"

    def __init__(self, handle=0):
        self._handle = handle

    def CreateCompatibleBitmap(self, dc, width, height, /):
        self._handle = _check(_core.CreateCompatibleBitmap(dc.GetSafeHdc(), width, height), "CreateCompatibleBitmap")

    def GetHandle(self):
        return self._handle

    def GetInfo(self):
        """bmType, bmWidth, bmHeight, bmWidthBytes, bmPlanes and bmBitsPixel."""
        return _core.GetObject(self._handle)

    def GetBitmapBits(self, asString=False, /):
        """The bits, rows top to bottom, each padded to 16 bits: bytes when
        `asString` is true, else a tuple of the byte values."""
        bits = _core.GetBitmapBits(self._handle)
        return bits if asString else tuple(bits)

    def GetSize(self):
        info = self.GetInfo()
        return info["bmWidth"], info["bmHeight"]


def CreateDCFromHandle(handle, /):
    return _DC(handle)


def CreateBitmap():
    return _Bitmap()


__getattr__ = _pywin32.not_modelled(__name__)
