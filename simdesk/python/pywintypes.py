# pywintypes of the simulated desktop.
import simdesk  # noqa: F401  (sets up ctypes.windll too)


class error(Exception):
    """A failed Win32 call: error(winerror, funcname, strerror)."""

    def __init__(self, *args):
        super().__init__(*args)
        self.winerror, self.funcname, self.strerror = (args + (None, None, None))[:3]
