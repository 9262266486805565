# win32process of the simulated desktop: the core's calls, re-exported.
from simdesk import _pywin32  # (sets up ctypes.windll too)
from simdesk._core import GetCurrentProcessId, GetWindowThreadProcessId  # noqa: F401

__getattr__ = _pywin32.not_modelled(__name__)
