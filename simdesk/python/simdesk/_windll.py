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

from simdesk import _core, _faces, _native

# The functions each DLL has here (the one table, _faces).
EXPORTS = _faces.DLLS
_SYMBOLS = _faces.SYMBOLS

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
                for number, value in enumerate(args, 1):
                    if isinstance(value, int):
                        if self.argtypes is None and not -(2**31) <= value < 2**32:
                            raise ctypes.ArgumentError(f"argument {number}: OverflowError: int too long to convert")
                    elif value is not None and not isinstance(value, (str, bytes, ctypes._SimpleCData)):
                        _check_layout(dll, getattr(self, "__name__", ""), number, value)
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


# The structures ctypes.wintypes held with this host's sizes before install()
# gave it Windows' (filled there).
_host_wintypes: set[type] = set()
_AGGREGATES = (ctypes.Structure, ctypes.Union, ctypes.Array)
_host_part_of: dict[type, Optional[str]] = {}

# The structures a function fills or reads through a pointer argument, with
# their size on 64-bit Windows: (dll, function) -> {argument number: (name, size)}.
_STRUCTURE_ARGUMENTS: dict[tuple[str, str], dict[int, tuple[str, int]]] = {
    ("user32", "GetWindowRect"): {2: ("RECT", 16)},
    ("user32", "GetClientRect"): {2: ("RECT", 16)},
    ("user32", "GetCursorPos"): {1: ("POINT", 8)},
}


def _host_part(cls: type) -> Optional[str]:
    """The part of a structure, union or array type (itself, a field, an
    element, nested ones included) that is one of ctypes.wintypes' structures
    with this host's sizes, as 'RECT' or 'MSG.pt', or None."""
    if cls not in _host_part_of:
        found = cls.__name__ if cls in _host_wintypes else None
        if found is None and issubclass(cls, ctypes.Array) and issubclass(cls._type_, _AGGREGATES):  # type: ignore[attr-defined]
            found = _host_part(cls._type_)  # type: ignore[attr-defined]
        for field in getattr(cls, "_fields_", ()) if found is None else ():
            kind = field[1]
            if isinstance(kind, type) and issubclass(kind, _AGGREGATES) and (part := _host_part(kind)):
                found = f"{cls.__name__}.{field[0]}" + ("" if part == kind.__name__ else f" ({part})")
                break
        _host_part_of[cls] = found
    return _host_part_of[cls]


def _check_layout(dll: str, function: str, number: int, value: Any) -> None:
    """Refuses a structure whose layout is not Windows', which the desktop
    would fill or read at Windows' offsets, leaving garbled values: one of
    ctypes.wintypes' structures bound before the simulated desktop gave it
    Windows' sizes, or a structure of another size than the function's."""
    target = getattr(value, "_obj", value)  # what byref() refers to
    cls = type(target)
    if isinstance(target, ctypes._Pointer):
        cls = cls._type_  # type: ignore[attr-defined]
    if not isinstance(cls, type) or not issubclass(cls, _AGGREGATES):
        return
    if _host_wintypes and (part := _host_part(cls)):
        raise ctypes.ArgumentError(
            f"argument {number}: TypeError: {part} is ctypes.wintypes' structure with this host's sizes, bound "
            f"before the simulated desktop gave ctypes.wintypes Windows' sizes: import simdesk (or a stand-in "
            f"module) before binding names of ctypes.wintypes")
    expected = _STRUCTURE_ARGUMENTS.get((dll, function), {}).get(number)
    if expected and issubclass(cls, (ctypes.Structure, ctypes.Union)) and ctypes.sizeof(cls) != expected[1]:
        raise ctypes.ArgumentError(
            f"argument {number}: TypeError: {function} takes a {expected[0]} of {expected[1]} bytes, "
            f"not a {cls.__name__} of {ctypes.sizeof(cls)}: declare its fields with ctypes.wintypes' types "
            f"(ctypes.c_long is 8 bytes here, 4 on Windows)")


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
        # In place, so that a module imported earlier sees the same types;
        # what it bound before is refused when passed (_check_layout).
        windows = _windows_wintypes()
        _host_wintypes.update(
            value
            for name, value in vars(wintypes).items()
            if isinstance(value, type) and issubclass(value, _AGGREGATES)
            and ctypes.sizeof(value) != ctypes.sizeof(windows[name])
        )
        vars(wintypes).update(windows)
