"""Checks the cross-compiled Windows modules and packs brelvo's as a wheel.

A module runs on the C runtime the interpreter runs on, the Universal CRT: it
imports from the UCRT's api-ms-win-crt-*.dll sets or ucrtbase.dll, never from
msvcrt.dll, the system's older runtime; else only from the interpreter's DLL
and KERNEL32.dll (the C++ runtimes are linked in). Every name it takes from
python312.dll must be one the real DLL exports, and it exports its PyInit_
function alone. The wheel carries what the Windows build of pyproject.toml
carries: the module, the type stubs and the pytest plugin, with the metadata
the project's build backend writes.
"""

import argparse
import base64
import hashlib
import os
import re
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

OBJDUMP = "objdump"  # binutils reads PE files (pe-x86-64) as well
TAG = "cp312-cp312-win_amd64"


def pe_tables(path):
    """(imports by DLL name, exported names) of a PE file, as objdump reads them."""
    text = subprocess.run([OBJDUMP, "-p", str(path)], check=True, capture_output=True, text=True).stdout
    imports, current = {}, None
    for line in text.splitlines():
        if match := re.match(r"\s*DLL Name: (\S+)", line):
            current = imports.setdefault(match[1], set())
        elif current is not None and (match := re.match(r"\s+[0-9a-f]+\s+\d+\s+(\S+)$", line)):
            current.add(match[1])
        elif not line.strip():
            current = None
    exports = set(re.findall(r"^\s+\[\s*\d+\] (\S+)$", text.split("[Ordinal/Name Pointer] Table", 1)[-1], re.M))
    return imports, exports


def is_ucrt(dll):
    return dll.startswith("api-ms-win-crt-") or dll == "ucrtbase.dll"


def import_problems(imports):
    """What is wrong with a module's imports, given by lower-case DLL name."""
    problems = []
    if "msvcrt.dll" in imports:
        problems.append("imports from msvcrt.dll, not the interpreter's C runtime (the Universal CRT)")
    elif not any(is_ucrt(dll) for dll in imports):
        problems.append("imports no C runtime from the Universal CRT (api-ms-win-crt-*.dll or ucrtbase.dll)")
    if unexpected := sorted(dll for dll in imports
                            if dll not in {"python312.dll", "kernel32.dll", "msvcrt.dll"} and not is_ucrt(dll)):
        problems.append(f"imports from {unexpected}")
    return problems


def check_module(module, python_dll, init):
    imports, exports = pe_tables(module)
    imports = {dll.lower(): names for dll, names in imports.items()}
    problems = import_problems(imports)
    if exports != {init}:
        problems.append(f"exports {sorted(exports)}, not {init} alone")
    from_python = imports.get("python312.dll", set())
    if missing := from_python - pe_tables(python_dll)[1]:
        problems.append(f"takes {sorted(missing)} from python312.dll, which does not export them")
    if problems:
        sys.exit(f"error: {module.name}: " + "; ".join(problems))
    print(f"   {module.name} ({module.stat().st_size // 1024} KiB): imports {', '.join(sorted(imports))} "
          f"({len(from_python)} names from python312.dll, all exported by it); exports {init} only")


def metadata(root):
    """The dist-info files the project's build backend writes, but WHEEL."""
    import scikit_build_core.build as backend

    with tempfile.TemporaryDirectory() as out:
        cwd = os.getcwd()
        os.chdir(root)
        try:
            name = backend.prepare_metadata_for_build_wheel(out)
        finally:
            os.chdir(cwd)
        files = {f"{name}/{path.relative_to(Path(out, name)).as_posix()}": path.read_bytes()
                 for path in sorted(Path(out, name).rglob("*")) if path.is_file()}
    files.pop(f"{name}/WHEEL")
    return name, files


def record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def pack(root, module, out):
    dist_info, files = metadata(root)
    files = {
        module.name: module.read_bytes(),
        "pytest_brelvo.py": (root / "python/pytest_brelvo.py").read_bytes(),
        "brelvo-stubs/__init__.pyi": (root / "stubs/brelvo-stubs/__init__.pyi").read_bytes(),
        **files,
        f"{dist_info}/WHEEL": (f"Wheel-Version: 1.0\nGenerator: brelvo (tools/windows-x64/wheel.py)\n"
                               f"Root-Is-Purelib: false\nTag: {TAG}\n").encode(),
    }
    record = f"{dist_info}/RECORD"
    files[record] = ("\n".join([*(record_line(n, d) for n, d in files.items()), f"{record},,"]) + "\n").encode()
    out.mkdir(parents=True, exist_ok=True)
    wheel = out / f"{dist_info.removesuffix('.dist-info')}-{TAG}.whl"
    with zipfile.ZipFile(wheel, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in files.items():
            archive.writestr(zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0)), data,
                             compress_type=zipfile.ZIP_DEFLATED)
    print(f"== {wheel.name}: {', '.join(n for n in files if not n.startswith(dist_info))} "
          f"({wheel.stat().st_size // 1024} KiB)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, required=True, help="the checkout")
    parser.add_argument("--python", type=Path, required=True, help="the Windows interpreter's folder")
    parser.add_argument("--module", type=Path, required=True, help="the built .pyd")
    parser.add_argument("--probe", type=Path, help="the tests' probe module, checked too")
    parser.add_argument("--out", type=Path, required=True, help="where the wheel goes")
    args = parser.parse_args()
    check_module(args.module, args.python / "python312.dll", "PyInit_brelvo")
    if args.probe:
        check_module(args.probe, args.python / "python312.dll", "PyInit__brelvo_probe")
    pack(args.root.resolve(), args.module, args.out)


if __name__ == "__main__":
    main()
