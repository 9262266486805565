"""Which desktop the tests run on: the simulated one, or Windows itself.

Read at the start of the run, before tests/conftest.py lets a stand-in take
the simulated desktop's name where it is not installed.
"""

import importlib.util
import sys

WINDOWS = sys.platform == "win32"
# A folder named simdesk on the path (the checkout's own) is only a namespace
# package: the simulated desktop is a regular one.
SIMDESK = getattr(importlib.util.find_spec("simdesk"), "origin", None) is not None
# Windows as Wine gives it: the Windows run. Its ntdll exports its version.
WINE = WINDOWS and hasattr(__import__("ctypes").WinDLL("ntdll"), "wine_get_version")
NO_SIMDESK = "needs the simulated desktop, which is installed only where the Windows modules are not"
