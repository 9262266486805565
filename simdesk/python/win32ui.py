# win32ui of the simulated desktop: the window, device-context and bitmap
# objects a window capture draws with, over the core's GDI. Like pywin32's,
# the object types are not names of the module.
import ctypes as _ctypes

import pywintypes as _pywintypes
from simdesk import _core, _native, _pywin32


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

    def BitBlt(self, destPos, size, dc, srcPos, rop, /):
        """Copies from `dc`: a memory DC's bitmap, or what is on screen in a
        window's or the screen's DC."""
        try:
            _core.BitBlt(self._hdc, *destPos, *size, dc.GetSafeHdc(), *srcPos, rop)
        except _pywintypes.error:
            raise error("BitBlt failed") from None

    def GetDeviceCaps(self, index, /):
        return _core.GetDeviceCaps(self._hdc, index)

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

    def SaveBitmapFile(self, dcObject, Filename, /):
        """A BMP file of the bitmap: its bits as a bottom-up DIB of the
        bitmap's depth (24 or 32 bits; 32 for the shallower ones), as read
        with GetDIBits through `dcObject`."""
        width, height = self.GetSize()
        bits = 24 if self.GetInfo()["bmBitsPixel"] == 24 else 32
        header = _BitmapInfoHeader(40, width, height, 1, bits, 0)
        stride = (width * bits + 31) // 32 * 4
        pixels = (_ctypes.c_ubyte * (stride * height))()
        if _GetDIBits(dcObject.GetSafeHdc(), self._handle, 0, height, pixels, _ctypes.byref(header), 0) != height:
            raise error("GetDIBits failed")
        info = bytes(header)
        file_header = b"BM" + (14 + len(info) + len(pixels)).to_bytes(4, "little") + bytes(4)
        file_header += (14 + len(info)).to_bytes(4, "little")
        with open(Filename, "wb") as file:
            file.write(file_header + info + bytes(pixels))


class _Window(_Object):
    """A window (PyCWnd) made from its handle."""

    _TYPE = "PyCWnd"

    def __init__(self, hwnd):
        self._hwnd = hwnd

    def GetSafeHwnd(self):
        return self._hwnd

    def GetWindowDC(self):
        """The whole window's DC, frame included."""
        return _DC(_check(_core.GetWindowDC(self._hwnd), "GetWindowDC"))

    def GetDC(self):
        """The client area's DC."""
        return _DC(_core.GetDC(self._hwnd))

    def ReleaseDC(self, dc, /):
        _check(_core.ReleaseDC(self._hwnd, dc.GetSafeHdc()), "ReleaseDC")


class _BitmapInfoHeader(_ctypes.Structure):
    _fields_ = [
        ("biSize", _ctypes.c_uint32),
        ("biWidth", _ctypes.c_int32),
        ("biHeight", _ctypes.c_int32),
        ("biPlanes", _ctypes.c_uint16),
        ("biBitCount", _ctypes.c_uint16),
        ("biCompression", _ctypes.c_uint32),
        ("biSizeImage", _ctypes.c_uint32),
        ("biXPelsPerMeter", _ctypes.c_int32),
        ("biYPelsPerMeter", _ctypes.c_int32),
        ("biClrUsed", _ctypes.c_uint32),
        ("biClrImportant", _ctypes.c_uint32),
    ]


_H = _ctypes.c_void_p
_GetDIBits = _native.function("GetDIBits", _ctypes.c_int, _H, _H, _ctypes.c_uint, _ctypes.c_uint, _H, _H, _ctypes.c_uint)


def CreateDCFromHandle(handle, /):
    return _DC(handle)


def CreateBitmap():
    return _Bitmap()


def CreateWindowFromHandle(hwnd, /):
    return _Window(hwnd)

# Constants: written by tests/sim/win32_constants.py from the SDK's headers; do not edit.
PD_ALLPAGES = 0
PD_COLLATE = 16
PD_DISABLEPRINTTOFILE = 524288
PD_ENABLEPRINTHOOK = 4096
PD_ENABLEPRINTTEMPLATE = 16384
PD_ENABLEPRINTTEMPLATEHANDLE = 65536
PD_ENABLESETUPHOOK = 8192
PD_ENABLESETUPTEMPLATE = 32768
PD_ENABLESETUPTEMPLATEHANDLE = 131072
PD_HIDEPRINTTOFILE = 1048576
PD_NONETWORKBUTTON = 2097152
PD_NOPAGENUMS = 8
PD_NOSELECTION = 4
PD_NOWARNING = 128
PD_PAGENUMS = 2
PD_PRINTSETUP = 64
PD_PRINTTOFILE = 32
PD_RETURNDC = 256
PD_RETURNDEFAULT = 1024
PD_RETURNIC = 512
PD_SELECTION = 1
PD_SHOWHELP = 2048
PD_USEDEVMODECOPIES = 262144
PD_USEDEVMODECOPIESANDCOLLATE = 262144
PSWIZB_BACK = 1
PSWIZB_NEXT = 2
PSWIZB_FINISH = 4
PSWIZB_DISABLEDFINISH = 8
# (end of the written constants)

__getattr__ = _pywin32.not_modelled(__name__)
