#!/usr/bin/env bash
# The Windows wheel, brelvo-0.1.0-cp312-cp312-win_amd64.whl, into
# build/windows/dist: every source under src/ compiled with Zig's clang for
# x86_64-windows-gnu (C++20, warnings as errors; the Universal CRT, libc++
# linked in) against python.org's CPython 3.12 headers and linked against its
# python312.lib; the module checked for what it imports and exports; the wheel
# packed with the type stubs and the pytest plugin. Also builds the tests'
# probe module beside it (not packed).
source "$(dirname "$0")/setup.sh"
source "$ROOT/scripts/windows.sh"

command -v make >/dev/null || apt_install make
command -v objdump >/dev/null || apt_install binutils
ensure_zig
ensure_windows_python

# The wheel's metadata comes from the project's own build backend.
tools="$WINDOWS/tools-venv"
if [ ! -x "$tools/bin/python" ]; then
    "$(find_python312)" -m venv "$tools"
    "$tools/bin/python" -m pip install -q --disable-pip-version-check scikit-build-core 2>&1 | grep -v '^WARNING: Location' || true
fi

echo "== compiling the module for Windows x64 (zig $("$ZIG" version) c++ -target x86_64-windows-gnu)"
log="$WINDOWS/build.log"
make --no-print-directory -j"$(nproc)" -f "$PINS/Makefile" ROOT="$ROOT" PYTHON="$WINDOWS_PYTHON" ZIG="$ZIG" OUT="$WINDOWS/build" \
    >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
echo "   $(grep -c -e ' -c ' "$log" || true) sources compiled (the others were up to date)"
"$tools/bin/python" "$PINS/wheel.py" --root "$ROOT" --python "$WINDOWS_PYTHON" \
    --module "$WINDOWS/build/brelvo.cp312-win_amd64.pyd" --probe "$WINDOWS/build/probe/_brelvo_probe.cp312-win_amd64.pyd" \
    --out "$WINDOWS/dist"
