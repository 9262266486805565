"""ctypes as Windows code finds it on 64-bit Windows, where there is no Windows.

``install()`` gives ctypes what only its Windows build has: ``windll`` and
``WinDLL`` (user32, kernel32, gdi32 and shcore are the simulated desktop's
core library), ``WINFUNCTYPE``, ``get_last_error``/``set_last_error``,
``WinError`` and ``FormatError``, ``cdll.msvcrt`` (the host's C library with
a 16-bit ``wcsncpy``), and gives ``ctypes.wintypes`` the sizes of the Windows
headers, so that the structures scripts declare lay out as on Windows.
"""

from __future__ import annotations

import builtins
import ctypes
import importlib.util
import os
import threading
import types
from typing import Any, Optional

from simdesk import _core, _native

# The functions each DLL has here, by their Windows names; a name that is not
# listed is not modelled. A few have another name in the core library.
EXPORTS: dict[str, frozenset[str]] = {
    "user32": frozenset({
        "CloseClipboard", "CountClipboardFormats", "EmptyClipboard", "EnumClipboardFormats", "EnumWindows",
        "FindWindowW", "GetAsyncKeyState", "GetClassNameW", "GetClientRect", "GetClipboardData", "GetCursorPos",
        "GetComboBoxInfo", "GetDC", "GetDoubleClickTime", "GetDpiForWindow", "GetForegroundWindow", "GetKeyState", "GetParent",
        "GetScrollInfo", "GetScrollPos", "GetScrollRange", "GetSystemMetrics", "GetWindowDC", "GetWindowLongW", "GetWindowRect", "GetWindowTextLengthW",
        "GetWindowTextW", "GetWindowThreadProcessId", "IsClipboardFormatAvailable", "IsIconic", "IsWindow",
        "IsWindowVisible", "IsZoomed", "keybd_event", "MapVirtualKeyExW", "MapVirtualKeyW", "mouse_event",
        "OpenClipboard", "PostMessageW", "PrintWindow", "ReleaseDC", "SendInput", "SendMessageW",
        "SetClipboardData", "SetCursorPos", "SetForegroundWindow", "SetProcessDPIAware", "SetScrollInfo",
        "SetScrollPos", "SetScrollRange", "ShowScrollBar",
        "SetProcessDpiAwarenessContext", "SetWindowLongW", "ShowWindow", "VkKeyScanExW", "VkKeyScanW",
    }),
    "kernel32": frozenset({
        "GetLastError", "GlobalAlloc", "GlobalFree", "GlobalLock", "GlobalSize", "GlobalUnlock", "SetLastError",
    }),
    "gdi32": frozenset({
        "BitBlt", "CreateCompatibleBitmap", "CreateCompatibleDC", "DeleteDC", "DeleteObject", "GetBitmapBits",
        "GetDIBits", "GetDeviceCaps", "SelectObject",
    }),
    "shcore": frozenset({"GetProcessDpiAwareness", "SetProcessDpiAwareness"}),
    "msvcrt": frozenset({"wcsncpy"}),
}
_SYMBOLS = {("msvcrt", "wcsncpy"): "simdesk_wcsncpy"}

_USE_LAST_ERROR = ctypes._FUNCFLAG_USE_LASTERROR  # type: ignore[attr-defined]


class _LastError(threading.local):
    """ctypes' private copy of the last error, one per thread, as on Windows."""

    value = 0


_private = _LastError()


_get_error = _native.function("GetLastError", ctypes.c_uint32)
_set_error = _native.function("SetLastError", None, ctypes.c_uint32)


def _swap_last_error() -> None:
    """What ctypes does around a call of a library loaded with use_last_error:
    the thread's last error and ctypes' private copy change places."""
    _private.value, previous = _get_error(), _private.value
    _set_error(previous)


class Library(ctypes.PyDLL):
    """One DLL of the simulated desktop: the core library as a ctypes.PyDLL
    (calls keep the GIL, the desktop's one lock) with only that DLL's
    functions. Without argtypes, plain int arguments convert as ctypes
    converts them on 64-bit Windows, where C long is 32 bits: an int outside
    [-2**31, 2**32) is refused rather than cut to its low 32 bits."""

    def __init__(self, dll: str, use_last_error: bool = False) -> None:
        super().__init__(_core.__file__, use_last_error=use_last_error)
        self._dll = dll
        base = self._FuncPtr

        class _FuncPtr(base):  # type: ignore[valid-type, misc]
            _flags_ = base._flags_
            _restype_ = base._restype_

            def __call__(self, *args: Any) -> Any:
                if self.argtypes is None:
                    for number, value in enumerate(args, 1):
                        if isinstance(value, int) and not -(2**31) <= value < 2**32:
                            raise ctypes.ArgumentError(f"argument {number}: OverflowError: int too long to convert")
                if not self._flags_ & _USE_LAST_ERROR:
                    return super().__call__(*args)
                _swap_last_error()
                try:
                    return super().__call__(*args)
                finally:
                    _swap_last_error()

        self._FuncPtr = _FuncPtr

    def __getitem__(self, name_or_ordinal: Any) -> Any:
        if name_or_ordinal not in EXPORTS[self._dll]:
            raise AttributeError(f"{self._dll}.{name_or_ordinal} is not modelled by the simulated desktop")
        function = super().__getitem__(_SYMBOLS.get((self._dll, name_or_ordinal), name_or_ordinal))
        function.__name__ = name_or_ordinal
        return function

    def __repr__(self) -> str:
        return f"<simdesk {self._dll}.dll>"


def _dll_name(name: str) -> str:
    """The DLL a LoadLibrary name means: 'USER32.DLL' and 'user32' alike."""
    base = os.path.basename(name).lower()
    return base[:-4] if base.endswith(".dll") else base


def _not_modelled_dll(name: str) -> str:
    return f"{name}.dll is not modelled by the simulated desktop"


class _WinDLLs:
    """ctypes.windll of the simulated desktop."""

    def __getattr__(self, name: str) -> Library:
        if name.startswith("_") or name not in EXPORTS or name == "msvcrt":
            raise AttributeError(_not_modelled_dll(name), name=name, obj=self)
        dll = Library(name)
        setattr(self, name, dll)  # cached, as ctypes.LibraryLoader does
        return dll

    def __getitem__(self, name: str) -> Library:
        return getattr(self, name)

    def LoadLibrary(self, name: str) -> Library:
        return WinDLL(name)


def WinDLL(name: str, mode: int = 0, handle: Optional[int] = None, use_errno: bool = False,
           use_last_error: bool = False, winmode: Optional[int] = None) -> Library:
    """ctypes.WinDLL: a DLL of the simulated desktop by its Windows name."""
    dll = _dll_name(name)
    if dll not in EXPORTS or dll == "msvcrt":
        raise FileNotFoundError(f"Could not find module {name!r} (or one of its dependencies): {_not_modelled_dll(dll)}")
    return Library(dll, use_last_error=use_last_error)


class _Msvcrt(ctypes.CDLL):
    """ctypes.cdll.msvcrt of the simulated desktop: the process's C library,
    except ``wcsncpy``, whose wide characters are 16-bit as on Windows (the
    host's are 4 bytes). It takes the host's wide string (what ctypes makes of
    a str) and writes UTF-16 code units; its count is in those units."""

    def __init__(self) -> None:
        super().__init__(None)
        self.wcsncpy = Library("msvcrt").wcsncpy


def get_last_error() -> int:
    return _private.value


def set_last_error(value: int) -> int:
    previous, _private.value = _private.value, value
    return previous


# The system's messages for the error codes the simulated desktop sets.
_MESSAGES = {
    0: "The operation completed successfully.",
    5: "Access is denied.",
    6: "The handle is invalid.",
    87: "The parameter is incorrect.",
    1168: "Element not found.",
    1400: "Invalid window handle.",
    1418: "Thread does not have a clipboard open.",
}


def FormatError(code: Optional[int] = None) -> str:
    if code is None:
        code = _get_error()
    return _MESSAGES.get(code, "<no description>")


class _WindowsError(OSError):
    """An OSError with the Windows error code in `winerror`, as Windows' own."""

    def __init__(self, code: int, descr: str) -> None:
        super().__init__(None, descr)
        self.winerror = code

    def __str__(self) -> str:
        return f"[WinError {self.winerror}] {self.strerror}"


def WinError(code: Optional[int] = None, descr: Optional[str] = None) -> OSError:
    if code is None:
        code = _get_error()
    return _WindowsError(code, FormatError(code).strip() if descr is None else descr)


def _windows_wintypes() -> dict[str, Any]:
    """ctypes.wintypes' definitions as 64-bit Windows makes them: its own
    source run with C long and unsigned long of 32 bits, as there."""
    llp64 = types.ModuleType("ctypes")
    vars(llp64).update(vars(ctypes))
    llp64.c_long, llp64.c_ulong = ctypes.c_int32, ctypes.c_uint32  # type: ignore[attr-defined]

    def import_llp64(name: str, *args: Any, **kwargs: Any) -> Any:
        return llp64 if name == "ctypes" else __import__(name, *args, **kwargs)

    spec = importlib.util.find_spec("ctypes.wintypes")
    assert spec is not None and spec.loader is not None and spec.origin is not None
    source = spec.loader.get_source("ctypes.wintypes")  # type: ignore[attr-defined]
    namespace = {"__builtins__": {**vars(builtins), "__import__": import_llp64}, "__name__": "ctypes.wintypes"}
    exec(compile(source, spec.origin, "exec"), namespace)
    return {name: value for name, value in namespace.items() if not name.startswith("__") and name != "ctypes"}


def install() -> None:
    """Gives ctypes what Windows code expects of it, where it is missing, and
    ctypes.wintypes the Windows sizes. Idempotent; never replaces a real or
    test-supplied ``windll`` or ``msvcrt``."""
    if not hasattr(ctypes, "windll"):
        ctypes.windll = _WinDLLs()  # type: ignore[attr-defined]
    if "msvcrt" not in vars(ctypes.cdll):
        ctypes.cdll.msvcrt = _Msvcrt()
    for name, value in (("WinDLL", WinDLL), ("WINFUNCTYPE", ctypes.CFUNCTYPE), ("get_last_error", get_last_error),
                        ("set_last_error", set_last_error), ("WinError", WinError), ("FormatError", FormatError)):
        if not hasattr(ctypes, name):  # x64 has one calling convention: WINFUNCTYPE is CFUNCTYPE
            setattr(ctypes, name, value)
    import ctypes.wintypes as wintypes

    if ctypes.sizeof(wintypes.DWORD) != 4:
        # In place, so that a module imported earlier sees the same types.
        vars(wintypes).update(_windows_wintypes())
