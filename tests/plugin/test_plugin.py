"""brelvo's pytest plugin, as a user's test suite meets it."""

import subprocess
import sys

import pytest

import simdesk
from platforms import NO_SIMDESK, SIMDESK
from readme_example import examples

needs_simdesk = pytest.mark.skipif(not SIMDESK, reason=NO_SIMDESK)


def run_pytest(directory, *args):
    return subprocess.run(
        [sys.executable, "-m", "pytest", "-p", "no:cacheprovider", *args],
        cwd=directory,
        capture_output=True,
        text=True,
        timeout=120,
    )


def test_the_readme_has_the_sample_app_and_the_fake_application_examples():
    assert [name for name, _ in examples()] == ["test_press_save.py", "test_sign_in.py", "test_close_without_saving.py"]


@needs_simdesk
@pytest.mark.parametrize("name, source", examples(), ids=[name for name, _ in examples()])
def test_readme_example_passes_in_its_own_pytest_process(tmp_path, name, source):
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


@needs_simdesk
def test_a_test_that_ends_with_posted_messages_never_delivered_gets_a_warning_naming_them(tmp_path):
    (tmp_path / "test_posted.py").write_text(
        "import win32api, win32con\n"
        "def test_forgets_to_pump(desktop):\n"
        "    hwnd = desktop.create_window((0, 0, 100, 100))\n"
        "    win32api.PostMessage(hwnd, win32con.WM_CLOSE, 0, 0)\n"
        "    win32api.PostMessage(hwnd, win32con.WM_USER + 5, 1, 2)\n"
        "def test_pumps(desktop):\n"
        "    hwnd = desktop.create_window((0, 0, 100, 100))\n"
        "    win32api.PostMessage(hwnd, win32con.WM_CLOSE, 0, 0)\n"
        "    desktop.pump()\n"
        "def test_leaves_input_queued(desktop):\n"
        "    desktop.create_window((0, 0, 100, 100))\n"
        "    win32api.SetCursorPos((50, 50))\n"
        "    win32api.mouse_event(win32con.MOUSEEVENTF_LEFTDOWN, 0, 0)\n",
        encoding="utf-8",
    )
    result = run_pytest(tmp_path, "-q", "test_posted.py")
    assert "3 passed, 1 warning" in result.stdout, result.stdout + result.stderr
    summary = result.stdout.split("warnings summary", 1)[1]
    assert "test_posted.py::test_forgets_to_pump\n" in summary and "UndeliveredMessagesWarning" in summary
    assert (
        "2 posted message(s) never delivered (desktop.pump() delivers them): WM_CLOSE to window 0x10010"
        " (wParam 0, lParam 0); WM_USER+5 to window 0x10010 (wParam 1, lParam 2)"
    ) in summary


@needs_simdesk
def test_each_xdist_worker_has_its_own_desktop(tmp_path):
    for name, source in examples():
        (tmp_path / name).write_text(source, encoding="utf-8")
    # Every test makes the first window of a fresh desktop and finds it alone;
    # each notes its worker.
    (tmp_path / "test_workers.py").write_text(
        "import pytest\n"
        "@pytest.mark.parametrize('n', range(8))\n"
        "def test_alone(desktop, n):\n"
        "    hwnd = desktop.create_window((0, 0, 100, 100), title=f'w{n}')\n"
        "    assert desktop.z_order() == [hwnd] and hwnd == 0x10010\n",
        encoding="utf-8",
    )
    (tmp_path / "conftest.py").write_text(
        "import os, pathlib, pytest\n"
        "@pytest.fixture(autouse=True)\n"
        "def note_worker():\n"
        "    pathlib.Path(os.environ['PYTEST_XDIST_WORKER']).touch()\n",
        encoding="utf-8",
    )
    result = run_pytest(tmp_path, "-q", "-n", "2", "-p", "xdist")
    assert result.returncode == 0 and f"{8 + len(examples())} passed" in result.stdout, result.stdout + result.stderr
    assert sorted(path.name for path in tmp_path.glob("gw*")) == ["gw0", "gw1"]


@needs_simdesk
def test_the_fixture_type_is_the_scene_api_of_the_module():
    import inspect

    members = {name for name in [*dir(simdesk.Desktop), *simdesk.Desktop.__annotations__] if not name.startswith("_")}
    scene = {name for name in simdesk.__all__ if callable(getattr(simdesk, name)) and name[0].islower()}
    assert members == scene | {"apps"}
    for name in scene:
        protocol = inspect.signature(getattr(simdesk.Desktop, name))
        protocol = protocol.replace(parameters=list(protocol.parameters.values())[1:])  # without self
        function = inspect.signature(getattr(simdesk, name))
        # The same parameters, kinds and annotations; the protocol shows defaults as "...".
        assert [(p.name, p.kind, p.annotation, p.default is p.empty) for p in protocol.parameters.values()] == [
            (p.name, p.kind, p.annotation, p.default is p.empty) for p in function.parameters.values()
        ], name
        assert protocol.return_annotation == function.return_annotation, name


@needs_simdesk
def test_wintypes_bound_at_a_test_modules_top_have_windows_sizes(tmp_path):
    # The module binds RECT before the desktop fixture runs: the plugin has
    # given ctypes.wintypes Windows' sizes before any test module is imported.
    (tmp_path / "test_early_rect.py").write_text(
        "import ctypes\n"
        "from ctypes.wintypes import RECT\n"
        "def test_rect(desktop):\n"
        "    hwnd = desktop.create_window((10, 20, 30, 40))\n"
        "    rect = RECT()\n"
        "    assert ctypes.windll.user32.GetWindowRect(hwnd, ctypes.byref(rect))\n"
        "    assert (ctypes.sizeof(RECT), rect.left, rect.top, rect.right, rect.bottom) == (16, 10, 20, 30, 40)\n",
        encoding="utf-8",
    )
    result = run_pytest(tmp_path, "-q", "test_early_rect.py")
    assert "1 passed" in result.stdout, result.stdout + result.stderr
