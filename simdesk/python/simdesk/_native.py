"""The core's C exports as typed ctypes functions, for the stand-ins written
in Python. They are this module's own function objects: the argtypes set here
touch no one else's ctypes.windll."""

from __future__ import annotations

import ctypes
from typing import Any

from simdesk import _core

_dll = ctypes.PyDLL(_core.__file__)  # the GIL held for each call: the core has no lock of its own


def function(name: str, restype: Any, *argtypes: Any) -> Any:
    found = _dll[name]  # a new function object, whatever others set on theirs
    found.restype, found.argtypes = restype, argtypes
    return found
