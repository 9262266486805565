"""pytest plugin of brelvo: the simulated desktop as a `desktop` fixture.

pytest loads it through the ``pytest11`` entry point of the brelvo
distribution. It defines its fixture only where the simulated desktop
(``simdesk``) is installed, that is on hosts without the Windows modules; on
Windows it adds nothing, and tests run against the real desktop.

The desktop is process-global, as the real one is: each pytest-xdist worker,
a process of its own, has its own.
"""

from __future__ import annotations

import importlib.util
import warnings
from typing import TYPE_CHECKING, Iterator

import pytest

if TYPE_CHECKING:
    import simdesk


class UndeliveredMessagesWarning(UserWarning):
    """A test ended with posted messages that no simdesk.pump() delivered:
    on Windows the application would have handled them."""


class RunningThreadWarning(UserWarning):
    """A test ended with a thread still running as a program (a simdesk.start_app
    thread, or one that made windows or ran a message loop): the reset after
    the test ends its message loop with WM_QUIT."""


def _message_name(msg: int) -> str:
    import win32con

    if msg < win32con.WM_USER:  # above, a message means what its window class says
        for name, value in vars(win32con).items():
            if value == msg and name.startswith("WM_") and not name.endswith(("FIRST", "LAST")):
                return name
    for base in ("WM_APP", "WM_USER"):
        if msg >= getattr(win32con, base):
            return f"{base}+{msg - getattr(win32con, base)}"
    return f"message {msg:#06x}"


def warn_of_undelivered(desktop: simdesk.Desktop) -> None:
    """The warning a test gets for the posted messages still queued at its end."""
    posted = [(hwnd, msg, wparam, lparam) for hwnd, msg, wparam, lparam, was_posted in desktop.queued() if was_posted]
    if posted:
        names = "; ".join(
            f"{_message_name(msg)} to window {hwnd:#x} (wParam {wparam}, lParam {lparam})"
            for hwnd, msg, wparam, lparam in posted
        )
        warnings.warn(
            f"{len(posted)} posted message(s) never delivered (desktop.pump() delivers them): {names}",
            UndeliveredMessagesWarning,
            stacklevel=2,
        )


def warn_of_running_threads(desktop: simdesk.Desktop, wait: float = 1.0) -> None:
    """The warning a test gets for the program threads still running at its
    end, after `wait` seconds for them to finish."""
    running = desktop.running_threads(wait)
    if running:
        warnings.warn(
            f"{len(running)} thread(s) still running a program: "
            + ", ".join(f"thread {thread_id}" for thread_id in running)
            + " (close its windows, post it WM_QUIT or join it before the test ends)",
            RunningThreadWarning,
            stacklevel=2,
        )


def _simdesk_installed() -> bool:
    # A folder named simdesk on the path (a checkout of brelvo, say) is only a
    # namespace package, not the simulated desktop.
    spec = importlib.util.find_spec("simdesk")
    return spec is not None and spec.origin is not None


if _simdesk_installed():
    # Installs ctypes' Windows parts now, before any test module is imported:
    # a module that binds ctypes.wintypes names at its top (from
    # ctypes.wintypes import RECT) gets structures of Windows' sizes.
    import simdesk as _simdesk  # noqa: F401

    @pytest.fixture
    def desktop() -> Iterator[simdesk.Desktop]:
        """A fresh simulated desktop for the test: the ``simdesk`` scene API.

        Reset before and after the test: one 1920x1080 monitor, no windows, the
        cursor at (0, 0), nothing queued. Build the scene with
        ``desktop.set_monitors(...)``, ``desktop.create_window(...)``, the
        sample applications of ``desktop.apps`` (``ButtonPanel``,
        ``ScrollList``, ``Editor``), or a fake of your application made as a
        Windows program makes itself (``win32gui.RegisterClass``,
        ``CreateWindowEx``, the standard controls); deliver queued input with
        ``desktop.pump()``; read it back with ``desktop.window(hwnd)``,
        ``desktop.messages(hwnd)``, ``desktop.element(hwnd)``,
        ``desktop.z_order()`` and ``desktop.cursor()``. A program on a
        thread of its own: ``desktop.start_app(build)``. Annotate it as
        ``simdesk.Desktop``. A test that ends with posted messages never
        delivered gets an ``UndeliveredMessagesWarning`` naming them; one
        that leaves a program thread running, a ``RunningThreadWarning``.
        """
        import simdesk

        simdesk.reset()
        try:
            yield simdesk
            warn_of_undelivered(simdesk)
            warn_of_running_threads(simdesk)
        finally:
            simdesk.reset()
