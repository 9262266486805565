#!/usr/bin/env bash
# The demo on Windows: demo/demo_windows.py run by python.org's CPython 3.12
# for Windows under Wine, with the real pywin32 and the Windows wheel (set up
# as scripts/test_windows.sh sets up its run), against windows that a second
# process makes with pywin32. Saves build/demo-windows-editor.png and
# build/demo-windows-overlay.png.
source "$(dirname "$0")/setup.sh"
source "$ROOT/scripts/windows.sh"

prepare_windows_run
# No window manager runs on the X server: Wine draws the windows' frames and
# captions itself, as Windows does.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
echo "== the demo on Windows (python.org CPython under Wine)"
PYTHONIOENCODING=utf-8 PYTHONDONTWRITEBYTECODE=1 win_python "$(windows_path "$ROOT/demo/demo_windows.py")" | tr -d '\r'
