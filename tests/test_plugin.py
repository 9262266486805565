"""brelvo's pytest plugin, as a user's test suite meets it."""

import subprocess
import sys

import pytest

import simdesk
from platforms import NO_SIMDESK, SIMDESK
from readme_example import example

needs_simdesk = pytest.mark.skipif(not SIMDESK, reason=NO_SIMDESK)


def run_pytest(directory, *args):
    return subprocess.run(
        [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", *args],
        cwd=directory,
        capture_output=True,
        text=True,
        timeout=120,
    )


@needs_simdesk
def test_readme_example_passes_in_its_own_pytest_process(tmp_path):
    name, source = example()
    (tmp_path / name).write_text(source, encoding="utf-8")
    result = run_pytest(tmp_path, "-q", name)
    assert result.returncode == 0, result.stdout + result.stderr
    assert "1 passed" in result.stdout


@needs_simdesk
def test_fixture_is_listed_with_its_description(tmp_path):
    result = run_pytest(tmp_path, "--fixtures")
    assert result.returncode == 0, result.stderr
    assert "A fresh simulated desktop for the test" in result.stdout.split("\ndesktop ", 1)[1]


@needs_simdesk
def test_each_test_gets_a_fresh_desktop(tmp_path):
    # The first test leaves a window, a moved cursor and a queued message
    # behind; the second must see none of them.
    (tmp_path / "test_fresh.py").write_text(
        "import win32api\n"
        "def test_dirty(desktop):\n"
        "    hwnd = desktop.create_window((0, 0, 100, 100))\n"
        "    win32api.SetCursorPos((50, 50))\n"
        "    win32api.PostMessage(hwnd, 0x0400, 0, 0)\n"
        "def test_clean(desktop):\n"
        "    assert desktop.z_order() == [] and desktop.cursor() == (0, 0) and desktop.pump() == 0\n",
        encoding="utf-8",
    )
    result = run_pytest(tmp_path, "-q", "test_fresh.py")
    assert "2 passed" in result.stdout, result.stdout + result.stderr


def test_fixture_gives_the_scene_api_with_the_sample_apps(desktop):
    assert desktop is simdesk
    panel = desktop.apps.ButtonPanel((0, 0, 300, 200), ["OK"])
    assert desktop.z_order() == [panel.hwnd]


@pytest.mark.parametrize("disabled", [False, True])
def test_plugin_is_registered_through_the_entry_point(tmp_path, disabled):
    (tmp_path / "test_probe.py").write_text("def test_probe(desktop):\n    pass\n", encoding="utf-8")
    result = run_pytest(tmp_path, "-q", *(["-p", "no:brelvo"] if disabled else []), "test_probe.py")
    if disabled or not SIMDESK:  # where the Windows modules are, the plugin defines nothing
        assert "fixture 'desktop' not found" in result.stdout
    else:
        assert "1 passed" in result.stdout, result.stdout + result.stderr
