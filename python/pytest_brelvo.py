"""pytest plugin of brelvo: the simulated desktop as a `desktop` fixture.

pytest loads it through the ``pytest11`` entry point of the brelvo
distribution. It defines its fixture only where the simulated desktop
(``simdesk``) is installed, that is on hosts without the Windows modules; on
Windows it adds nothing, and tests run against the real desktop.
"""

import importlib.util

import pytest


def _simdesk_installed():
    # A folder named simdesk on the path (a checkout of brelvo, say) is only a
    # namespace package, not the simulated desktop.
    spec = importlib.util.find_spec("simdesk")
    return spec is not None and spec.origin is not None


if _simdesk_installed():

    @pytest.fixture
    def desktop():
        """A fresh simulated desktop for the test: the ``simdesk`` scene API.

        Reset before and after the test: one 1920x1080 monitor, no windows, the
        cursor at (0, 0), nothing queued. Build the scene with
        ``desktop.set_monitors(...)``, ``desktop.create_window(...)`` or the
        sample applications of ``desktop.apps`` (``ButtonPanel``,
        ``ScrollList``); deliver queued input with ``desktop.pump()``; read it
        back with ``desktop.window(hwnd)``, ``desktop.messages(hwnd)``,
        ``desktop.z_order()`` and ``desktop.cursor()``.
        """
        import simdesk
        import simdesk.apps  # noqa: F401  (reached as desktop.apps)

        simdesk.reset()
        try:
            yield simdesk
        finally:
            simdesk.reset()
