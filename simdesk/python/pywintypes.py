# pywintypes of the simulated desktop.
from simdesk import _pywin32  # (sets up ctypes.windll too)


class error(Exception):
    """A failed Win32 call: error(winerror, funcname, strerror)."""

    def __init__(self, *args):
        super().__init__(*args)
        self.winerror, self.funcname, self.strerror = (args + (None, None, None))[:3]

# Constants: written by tests/sim/win32_constants.py from the SDK's headers; do not edit.
FALSE = False
TRUE = True
WAVE_FORMAT_PCM = 1
# (end of the written constants)

__getattr__ = _pywin32.not_modelled(__name__)
