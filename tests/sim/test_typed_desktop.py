"""A user's test typed against the `desktop` fixture, as mypy --strict checks
it (scripts/check_types.sh): the module is the fixture's type."""

import simdesk
import win32api
import win32con


def test_a_fake_application_typed_against_the_fixture(desktop: simdesk.Desktop) -> None:
    seen: list[int] = []

    def wndproc(hwnd: int, msg: int, wparam: int, lparam: int) -> int:
        seen.append(msg)
        return 0

    hwnd = desktop.create_window((0, 0, 100, 100), title="Typed", wndproc=wndproc)
    win32api.PostMessage(hwnd, win32con.WM_CLOSE, 0, 0)
    assert desktop.queued() == [(hwnd, win32con.WM_CLOSE, 0, 0, True)]
    assert desktop.pump() == 1 and seen == [win32con.WM_CLOSE]
    assert desktop.window(hwnd).title == "Typed"


the_module_is_a_desktop: simdesk.Desktop = simdesk
