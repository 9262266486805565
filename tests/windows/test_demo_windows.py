"""The demo's tour on the real platform: demo/demo_windows.py against the
windows its second process makes, as scripts/demo_windows.sh runs it."""

import os
import pathlib
import subprocess
import sys

from PIL import Image

DEMO = pathlib.Path(__file__).resolve().parents[2] / "demo" / "demo_windows.py"


def test_the_tour_drives_the_other_process_windows_and_saves_both_pictures(tmp_path):
    run = subprocess.run([sys.executable, str(DEMO), str(tmp_path)], capture_output=True, text=True,
                         encoding="utf-8", env={**os.environ, "PYTHONIOENCODING": "utf-8"},
                         timeout=300)
    assert run.returncode == 0, run.stdout + run.stderr
    saw = run.stdout
    for line in ("toolbar saw: click 'Open'; right-click 'Save'; double-click 'Save'; click 'Close'",
                 "after:  元素完全在窗口内部", "inside the list window: True", "list saw: select 'Item 40'",
                 "editor holds:    'Grüße aus Zürich 😀\\nΚαλημέρα, naïve café ✓'",
                 "clipboard holds: 'Grüße aus Zürich 😀\\nΚαλημέρα, naïve café ✓'", "keys still down: none",
                 "pixel on the rectangle's left edge: (255, 0, 0) (red)", "overlay closed: True",
                 "the applications' process ended with 0"):
        assert line in saw
    editor = Image.open(tmp_path / "demo-windows-editor.png")
    overlay = Image.open(tmp_path / "demo-windows-overlay.png")
    assert editor.size == (600, 320) and len(editor.getcolors(1 << 24)) > 2
    assert overlay.size == (1400, 720) and len(overlay.getcolors(1 << 24)) > 2
