"""pytest plugin of brelvo: the simulated desktop as a `desktop` fixture.

pytest loads it through the ``pytest11`` entry point of the brelvo
distribution. It defines its fixture only where the simulated desktop
(``simdesk``) is installed, that is on hosts without the Windows modules; on
Windows it adds nothing, and tests run against the real desktop.
"""

import importlib.util

import pytest

if importlib.util.find_spec("simdesk") is not None:

    @pytest.fixture
    def desktop():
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
        ``desktop.z_order()`` and ``desktop.cursor()``.
        """
        import simdesk
        import simdesk.apps  # noqa: F401  (reached as desktop.apps)

        simdesk.reset()
        try:
            yield simdesk
        finally:
            simdesk.reset()
