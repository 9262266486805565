#!/usr/bin/env bash
# The Windows test run: the wheel of scripts/build_windows_wheel.sh installed
# with the Windows pip, offline, into python.org's CPython 3.12 for Windows
# beside the real pywin32 and Pillow (tools/windows-x64/wheels.txt), and the
# suite run there by Debian's Wine on an X server and in a Wine prefix of its
# own: the module's tests that need no simulated desktop, and tests/windows,
# which drive real windows. Arguments go to pytest (default: tests).
source "$(dirname "$0")/setup.sh"
source "$ROOT/scripts/windows.sh"

SECONDS=0
prepare_windows_run
echo "== set-up of the Windows run: ${SECONDS}s"

SECONDS=0
echo "== test suite, Windows (python.org CPython $(win_python -c 'import platform; print(platform.python_version())' | tr -d '\r') under Wine)"
cd "$ROOT"
status=0
# The probe module is for tests only, so it is found on the path, not installed.
PYTHONPATH="$(windows_path "$WINDOWS/build/probe")" PYTHONDONTWRITEBYTECODE=1 PYTHONIOENCODING=utf-8 \
    win_python -m pytest -q -p no:cacheprovider "$@" || status=$?
echo "== Windows run: ${SECONDS}s"
exit "$status"
