"""Tk objects live and die on the overlay's GUI thread. Each scenario runs in a
child process (with a time-out), because releasing a Tk object on another
thread aborts the whole interpreter ("Tcl_AsyncDelete: async handler deleted
by the wrong thread") or crashes it at exit."""

import os
import subprocess
import sys
import textwrap

import pytest

pytestmark = pytest.mark.skipif(not os.environ.get("DISPLAY"), reason="needs an X display (scripts/test.sh starts one)")

PRELUDE = """
import gc, threading, time, tkinter
import simdesk, brelvo
"""

SCENARIOS = {
    "closed and collected on the main thread": """
        overlay = brelvo.Overlay(queue_poll_ms=5).start()
        rect = overlay.add_rect(10, 10, 200, 200)
        rect.start_blink(5)
        overlay.add_point(50, 50).flash(times=100, interval_sec=0.005)
        overlay.add_circle(80, 80, 20).flash(times=100, interval_sec=0.005, keep=True)
        time.sleep(0.1)
        overlay.close()
        overlay._thread.join(10)
        assert not overlay._thread.is_alive()
        del overlay, rect
        gc.collect()
    """,
    "closed by Escape": """
        overlay = brelvo.Overlay().start()
        while not overlay._call(lambda: overlay._root.winfo_viewable(), need_result=True):
            time.sleep(0.01)
        overlay._call(lambda: (overlay._root.focus_force(), overlay._root.event_generate("<Escape>", when="tail")))
        overlay._thread.join(10)
        assert not overlay._thread.is_alive()
        gc.collect()
    """,
    "a drawing error kept past the close": """
        overlay = brelvo.Overlay().start()
        try:
            overlay.add_rect(0, 0, 5, 5, outline="no such colour")
        except tkinter.TclError as error:
            kept = error
        overlay._call(lambda: 1 / 0)  # reported on the GUI thread
        overlay._call(lambda: None, need_result=True)
        overlay.close()
        overlay._thread.join(10)
        del kept, overlay
        gc.collect()
    """,
    "a failed start": """
        import os, sys
        # Tk cannot start: no X server under X11, no Tcl library on Windows.
        os.environ.update({"TCL_LIBRARY": "nowhere"} if sys.platform == "win32" else {"DISPLAY": ":99999"})
        overlay = brelvo.Overlay()
        try:
            overlay.start()
        except RuntimeError as error:
            kept = error
        overlay._thread.join(10)
        assert not overlay._running
        del kept, overlay
        gc.collect()
    """,
    "closed and started again, drawing each time": """
        overlay = brelvo.Overlay(queue_poll_ms=1)
        for n in range(24):
            assert overlay.start() is overlay and overlay._canvas is not None
            overlay.add_rect(n, n, n + 10, n + 10)
            overlay.close()
        assert overlay.start()._call(lambda: threading.current_thread() is overlay._thread, need_result=True)
    """,
    "closed and started again by a work item on the GUI thread": """
        overlay = brelvo.Overlay().start()
        for n in range(5):
            old = overlay._thread
            overlay._call(lambda: (overlay.close(), overlay.start()), need_result=True)
            old.join(10)
            assert not old.is_alive() and overlay._thread is not old
            overlay.add_point(n, n)
        overlay.close()
    """,
    "a forked child builds an overlay of its own": """
        import os
        parent = brelvo.get_overlay()
        parent.add_point(5, 5)
        pid = os.fork()
        if pid == 0:
            child = brelvo.get_overlay()
            assert child is not parent and child._thread.is_alive()
            child.add_point(6, 6).flash()
            assert parent.start() is parent and parent._thread.is_alive()
            parent.close()
            child.close()
            child._thread.join(10)
            os._exit(0 if not child._thread.is_alive() else 1)
        assert os.waitpid(pid, 0)[1] == 0
    """,
    "the process ends while the process-wide overlay flashes": """
        brelvo.get_overlay(queue_poll_ms=1).add_point(5, 5).flash(times=1000, interval_sec=0.001)
        time.sleep(0.01)
    """,
    "the process ends while the overlay runs": """
        overlay = brelvo.get_overlay(queue_poll_ms=1)
        point = overlay.add_point(5, 5)
        point.start_blink(1)

        def busy():  # keeps the GUI thread in work items as the interpreter exits
            while True:
                overlay._call(lambda: sum(range(200)))
                point.set_color("red")

        threading.Thread(target=busy, daemon=True).start()
        time.sleep(0.05)
    """,
}


@pytest.mark.parametrize("scenario", SCENARIOS)
def test_the_process_ends_cleanly(scenario):
    if "forked" in scenario and not hasattr(os, "fork"):
        pytest.skip("fork exists only off Windows")
    code = textwrap.dedent(PRELUDE) + textwrap.dedent(SCENARIOS[scenario]) + "\nprint('done')\n"
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert (result.returncode, result.stdout, "Tcl_AsyncDelete" in result.stderr) == (0, "done\n", False), result.stderr


EXIT_AFTER_CLOSE = PRELUDE + """
import sys
overlay = brelvo.Overlay(queue_poll_ms=1).start()
overlay.add_rect(1, 1, 5, 5)
overlay.close()
time.sleep(float(sys.argv[1]))  # the GUI thread is letting go of Tk as the interpreter exits
"""


def test_the_process_ends_cleanly_just_after_a_close():
    """Exit catches the GUI thread at some point of its clean-up; a run of pauses covers it."""
    pauses = [n / 4000 for n in range(41)]  # 0 to 10 ms
    failed = []
    for batch in range(0, len(pauses), 4):
        children = [subprocess.Popen([sys.executable, "-c", EXIT_AFTER_CLOSE, str(pause)],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                    for pause in pauses[batch:batch + 4]]
        for child in children:
            _, stderr = child.communicate(timeout=60)
            if child.returncode != 0:
                failed.append((child.args[-1], child.returncode, stderr[-300:]))
    assert failed == []
