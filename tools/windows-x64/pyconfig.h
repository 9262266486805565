/* Configuration of a 64-bit CPython 3.12 on Windows, as its headers see it,
 * for compiling the module's sources for Windows on a host without Windows
 * (scripts/check_windows_build.sh). It takes the place of the host
 * interpreter's own pyconfig.h beside the same headers: the values that make
 * Windows differ are the ones that matter here (32-bit long, 16-bit wchar_t,
 * no POSIX headers, the DLL import/export declarations). */
#ifndef Py_CONFIG_H
#define Py_CONFIG_H

#if !defined(_WIN64) || !defined(_WIN32)
#error "this configuration is for 64-bit Windows compilers only"
#endif

#define MS_WIN32
#define MS_WIN64
#define MS_WINDOWS
#define NT_THREADS
#define WITH_THREAD
#define PLATFORM "win32"

/* The interpreter is a DLL (python312.dll); extension modules import from it
 * and export their PyInit_ function. */
#define Py_ENABLE_SHARED 1
#define HAVE_DECLSPEC_DLL

/* LLP64: long stays 32 bits, pointers and sizes are 64. */
#define SIZEOF_SHORT 2
#define SIZEOF_INT 4
#define SIZEOF_LONG 4
#define SIZEOF_LONG_LONG 8
#define SIZEOF_FLOAT 4
#define SIZEOF_DOUBLE 8
#define SIZEOF_VOID_P 8
#define SIZEOF_SIZE_T 8
#define SIZEOF_TIME_T 8
#define SIZEOF_OFF_T 4
#define SIZEOF_FPOS_T 8
#define SIZEOF_HKEY 8
#define SIZEOF__BOOL 1
#define ALIGNOF_SIZE_T 8
#define ALIGNOF_MAX_ALIGN_T 8
/* UTF-16 code units, not UCS-4 as on Linux. */
#define SIZEOF_WCHAR_T 2
#define HAVE_USABLE_WCHAR_T

#include <limits.h>
typedef long long Py_ssize_t;
#define PY_SSIZE_T_MAX LLONG_MAX
#define HAVE_PY_SSIZE_T 1
typedef int pid_t;

#define DOUBLE_IS_LITTLE_ENDIAN_IEEE754 1
#define HAVE_COPYSIGN 1
#define HAVE_ROUND 1
#define HAVE_HYPOT 1
#define HAVE_ERF 1
#define HAVE_ERFC 1
#define HAVE_WCHAR_H 1
#define HAVE_STDARG_PROTOTYPES
#define HAVE_PROCESS_H 1
#define HAVE_DIRECT_H 1
#define HAVE_IO_H 1
#define HAVE_SYS_UTIME_H 1
#define HAVE_FCNTL_H 1
#define HAVE_SIGNAL_H 1
#define HAVE_ERRNO_H 1
#define HAVE_STDLIB_H 1
#define HAVE_TZNAME
#define HAVE_PUTENV
#define HAVE_CLOCK 1
#define HAVE_STRFTIME 1
#define HAVE_FTIME 1
#define HAVE_GETPID 1
#define HAVE_LARGEFILE_SUPPORT
#define WORD_BIT 32
#define PY_SUPPORT_TIER 1

#endif /* Py_CONFIG_H */
