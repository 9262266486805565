# win32process of the simulated desktop: the core's calls, re-exported.
import simdesk  # noqa: F401  (sets up ctypes.windll too)
from simdesk._core import GetCurrentProcessId, GetWindowThreadProcessId  # noqa: F401
