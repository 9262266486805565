# win32process of the simulated desktop: the core's calls, re-exported.
import pywintypes as _pywintypes
from simdesk import _faces, _pywin32  # (_pywin32 sets up ctypes.windll too)

globals().update(_faces.functions(__name__))

error = _pywintypes.error  # pywin32's alias: what its calls raise

__getattr__ = _pywin32.not_modelled(__name__)
