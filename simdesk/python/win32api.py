# win32api of the simulated desktop: the core's calls, re-exported.
import pywintypes as _pywintypes
from simdesk import _faces, _pywin32  # (_pywin32 sets up ctypes.windll too)

globals().update(_faces.functions(__name__))


error = _pywintypes.error  # pywin32's alias: what its calls raise

# Constants: written by tests/sim/win32_constants.py from the SDK's headers; do not edit.
NameCanonical = 7
NameCanonicalEx = 9
NameDisplay = 3
NameFullyQualifiedDN = 1
NameSamCompatible = 2
NameServicePrincipal = 10
NameUniqueId = 6
NameUnknown = 0
NameUserPrincipal = 8
REG_NOTIFY_CHANGE_ATTRIBUTES = 2
REG_NOTIFY_CHANGE_LAST_SET = 4
REG_NOTIFY_CHANGE_NAME = 1
REG_NOTIFY_CHANGE_SECURITY = 8
STD_ERROR_HANDLE = -12
STD_INPUT_HANDLE = -10
STD_OUTPUT_HANDLE = -11
VFT_APP = 1
VFT_DLL = 2
VFT_DRV = 3
VFT_FONT = 4
VFT_STATIC_LIB = 7
VFT_UNKNOWN = 0
VFT_VXD = 5
VOS_DOS = 65536
VOS_DOS_WINDOWS16 = 65537
VOS_DOS_WINDOWS32 = 65540
VOS_NT = 262144
VOS_NT_WINDOWS32 = 262148
VOS_OS216 = 131072
VOS_OS216_PM16 = 131074
VOS_OS232 = 196608
VOS_OS232_PM32 = 196611
VOS_UNKNOWN = 0
VOS__PM16 = 2
VOS__PM32 = 3
VOS__WINDOWS16 = 1
VOS__WINDOWS32 = 4
VS_FF_DEBUG = 1
VS_FF_INFOINFERRED = 16
VS_FF_PATCHED = 4
VS_FF_PRERELEASE = 2
VS_FF_PRIVATEBUILD = 8
VS_FF_SPECIALBUILD = 32
# (end of the written constants)

__getattr__ = _pywin32.not_modelled(__name__)
