# win32process of the simulated desktop: the core's calls, re-exported.
import pywintypes as _pywintypes
from simdesk import _pywin32  # (sets up ctypes.windll too)
from simdesk._core import GetCurrentProcessId, GetWindowThreadProcessId  # noqa: F401

error = _pywintypes.error  # pywin32's alias: what its calls raise

__getattr__ = _pywin32.not_modelled(__name__)
