"""The constants of the stand-ins for pywin32's modules, written from the SDK's
headers (mingw-w64's, the reference for Windows' values).

Which names: every constant pywin32's module has, as its published type stubs
list them (pywin32_stubs.py). Which value, in this order:

1. The headers' value, as a C compiler for 64-bit Windows works it out from
   windows.h and the other headers below (the compiler reads the headers; no
   value is copied by hand). It is written as pywin32 writes it: where
   pywin32's stub gives a literal equal to it as a 32-bit value (-1 for
   0xFFFFFFFF, True for 1), that literal; otherwise a 32-bit value with the
   high bit set is written signed, as GetWindowLong returns it and pywin32's
   own module has it, and a string as a str.
   pywin32's module was written from older, 32-bit headers; where its value
   differs from today's headers (NEWER_IN_THE_HEADERS: the last message of a
   range, the size of a 64-bit structure, WINVER), the headers' value is
   written, as a 64-bit Windows 10 reports it.
2. A name the headers do not define (pywin32's own names, such as PY_0U, and
   the 32-bit names the 64-bit headers leave out, such as GWL_WNDPROC): the
   literal value pywin32's stub gives.
3. Neither: OWN_VALUES below, each with its source.

A constant none of these give is left out, so using it says it is not
modelled, as for any other name. pywin32's functions in these modules
(win32con.GetRValue, ...) are written by hand in the modules themselves.

Run as a script, rewrites the block of constants in each stand-in module;
with --check, says which are stale and exits 1.
"""

from __future__ import annotations

import ast
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import pywin32_stubs

PYTHON_DIR = pywin32_stubs.NAMES_DIR.parents[1]
MODULES = ("pywintypes", "win32api", "win32clipboard", "win32con", "win32gui", "win32process", "win32ui")

HEADERS_DIR = pathlib.Path("/usr/share/mingw-w64/include")
COMPILER = os.environ.get("SIMDESK_WINDOWS_CC", "x86_64-w64-mingw32-gcc")
# Windows 10, with the parts of the headers that are only there on request.
DEFINES = {
    "_WIN32_WINNT": "0x0A00",
    "WINVER": "0x0A00",
    "_WIN32_IE": "0x0A00",
    "NTDDI_VERSION": "0x0A000000",
    "OEMRESOURCE": "1",
    "SECURITY_WIN32": "1",
}
HEADERS = (
    "windows.h",
    "commctrl.h",
    "commdlg.h",
    "richedit.h",
    "shellapi.h",
    "dbt.h",
    "dde.h",
    "ddeml.h",
    "mmsystem.h",
    "psapi.h",
    "security.h",
)

# Where pywin32's module has an older value than the headers (see above).
NEWER_IN_THE_HEADERS = {
    "win32con": frozenset(
        {
            "CB_MSGMAX",
            "CONTEXT_CONTROL",
            "CONTEXT_FLOATING_POINT",
            "CONTEXT_INTEGER",
            "DM_SPECVERSION",
            "EMR_MAX",
            "ES_EX_NOCALLOLEINIT",
            "HS_API_MAX",
            "IMAGE_NT_OPTIONAL_HDR_MAGIC",
            "IMAGE_ORDINAL_FLAG",
            "IMAGE_SIZEOF_NT_OPTIONAL_HEADER",
            "LB_MSGMAX",
            "SECURITY_DESCRIPTOR_MIN_LENGTH",
            "SM_CMETRICS",
            "STATE_SYSTEM_VALID",
            "STOCK_LAST",
            "TYPE1_FONTTYPE",
            "VALID_INHERIT_FLAGS",
            "WINVER",
            "WM_KEYLAST",
            "WM_MOUSELAST",
        }
    ),
}

# Values neither the headers nor pywin32's stubs give, by module, each with its source.
OWN_VALUES = {
    # pywin32 is built for Unicode: its modules' UNICODE is 1.
    "win32gui": {"UNICODE": 1},
    "win32process": {"UNICODE": 1},
}

# Names the stubs list among the constants that are no constants: a module's
# handle, a build's flag, a copyright text.
NOT_CONSTANTS = frozenset({"dllhandle", "debug", "copyright"})

BEGIN = "# Constants: written by tests/sim/win32_constants.py from the SDK's headers; do not edit.\n"
END = "# (end of the written constants)\n"


def _literal(node, known):
    """The value of a stub's literal (ints, strs, bools, names defined before, + - | <<), or None."""
    if isinstance(node, ast.Constant):
        return node.value
    if isinstance(node, ast.Name):
        return known.get(node.id)
    if isinstance(node, ast.UnaryOp) and isinstance(node.op, ast.USub):
        value = _literal(node.operand, known)
        return None if value is None else -value
    if isinstance(node, ast.BinOp):
        left, right = _literal(node.left, known), _literal(node.right, known)
        operations = {ast.Add: int.__add__, ast.Sub: int.__sub__, ast.BitOr: int.__or__, ast.LShift: int.__lshift__}
        if isinstance(left, int) and isinstance(right, int) and type(node.op) in operations:
            return operations[type(node.op)](left, right)
    return None


def _is_constant(annotation):
    text = ast.unparse(annotation)
    return text in ("int", "Final", "Final[int]", "Final[str]") or text.startswith("Literal[")


def stub_constants(module):
    """{name: pywin32's literal value, or None where its stub gives only the
    type}, in the stub's order, for the constants of pywin32's `module`."""
    constants = {}
    for node in pywin32_stubs._parse(pywin32_stubs.STUB_FILES[module]).body:
        if isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name) and _is_constant(node.annotation):
            name = node.target.id
            if not name.startswith("_") and name not in NOT_CONSTANTS:
                constants[name] = None if node.value is None else _literal(node.value, constants)
    return constants


def _unescape(text):
    """A string of the assembler's .ascii directive, as bytes."""
    return re.sub(rb"\\([0-7]{1,3}|.)", lambda m: _ESCAPES.get(m[1]) or bytes([int(m[1], 8)]), text.encode())


_ESCAPES = {b'"': b'"', b"\\": b"\\", b"n": b"\n", b"t": b"\t", b"r": b"\r", b"b": b"\b", b"f": b"\f"}


def header_values(names):
    """{name: value} for those of `names` the headers define: an int as C
    works it out (signed, 64-bit), or a str for a string (the ANSI form)."""
    names = list(names)
    while True:
        lines = [f"#define {name} {value}" for name, value in DEFINES.items()]
        lines += [f"#include <{header}>" for header in HEADERS]
        first = len(lines) + 1
        lines += [f"const long long v_{name} = (long long)({name});" for name in names]
        with tempfile.TemporaryDirectory() as folder:
            source = pathlib.Path(folder, "constants.c")
            source.write_text("\n".join(lines) + "\n", encoding="ascii")
            command = [COMPILER, "-S", "-o", "-", "-w", "-isystem", str(HEADERS_DIR), str(source)]
            run = subprocess.run(command, capture_output=True, text=True)
        if run.returncode == 0:
            break
        # A name the headers do not define fails on its own line; leave those out and compile again.
        failed = {int(line) - first for line in re.findall(rf"constants\.c:(\d+):\d+: error", run.stderr)}
        if not failed or min(failed) < 0:
            raise RuntimeError(f"{COMPILER} failed:\n{run.stderr[-4000:]}")
        names = [name for index, name in enumerate(names) if index not in failed]
    values, strings, current, label = {}, {}, None, None
    for line in run.stdout.splitlines():
        if match := re.match(r"^v_(\w+):", line):
            current = match[1]
        elif match := re.match(r"^(\.LC\d+):", line):
            label = match[1]
        elif (match := re.match(r'^\s+\.ascii\s+"(.*)"$', line)) and label:
            strings[label] = strings.get(label, b"") + _unescape(match[1])
        elif (match := re.match(r"^\s+\.(quad|zero|space)\s+(\S+)$", line)) and current:
            if match[1] != "quad":
                values[current] = 0
            else:
                values[current] = int(match[2]) if re.fullmatch(r"-?\d+", match[2]) else match[2]
            current = None
    return {
        name: value if isinstance(value, int) else strings[value].split(b"\0", 1)[0].decode("ascii")
        for name, value in values.items()
    }


def _same(pywin32, value):
    if isinstance(pywin32, str) or isinstance(value, str):
        return pywin32 == value
    return pywin32 is not None and (pywin32 - value) % 2**32 == 0 and abs(pywin32) < 2**32


def written_values(module, headers):
    """{name: (value, where it comes from)} for `module`, from `headers` (header_values' answer)."""
    written = {}
    for name, pywin32 in stub_constants(module).items():
        if name in headers:
            value = headers[name]
            if _same(pywin32, value):
                value = pywin32
            elif isinstance(value, int) and 2**31 <= value < 2**32:
                value -= 2**32
            written[name] = value, "headers"
        elif pywin32 is not None:
            written[name] = pywin32, "pywin32"
        elif name in OWN_VALUES.get(module, {}):
            written[name] = OWN_VALUES[module][name], "own"
    return written


def block(module, headers):
    """The block of constants the stand-in for `module` holds."""
    lines = [f"{name} = {value!r}\n" for name, (value, _) in written_values(module, headers).items()]
    return BEGIN + "".join(lines) + END


def module_path(module):
    return PYTHON_DIR / f"{module}.py"


def rewritten(module, headers):
    """The stand-in module's text with its block of constants rewritten."""
    text = module_path(module).read_text(encoding="utf-8")
    start, end = text.index(BEGIN), text.index(END) + len(END)
    return text[:start] + block(module, headers) + text[end:]


def available():
    """Why the headers cannot be read here, or None."""
    if not HEADERS_DIR.is_dir():
        return f"no SDK headers at {HEADERS_DIR}"
    if shutil.which(COMPILER) is None:
        return f"no {COMPILER} to read the headers with"
    return None


def all_header_values():
    names = {name for module in MODULES for name in stub_constants(module)}
    return header_values(sorted(names))


def main(argv):
    if reason := available():
        sys.exit(reason)
    headers = all_header_values()
    stale = []
    for module in MODULES:
        text = rewritten(module, headers)
        if module_path(module).read_text(encoding="utf-8") != text:
            stale.append(module)
            if "--check" not in argv:
                module_path(module).write_text(text, encoding="utf-8")
                print("wrote", module_path(module))
    if "--check" in argv and stale:
        sys.exit("stale: " + ", ".join(stale))


if __name__ == "__main__":
    main(sys.argv[1:])
