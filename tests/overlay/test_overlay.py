"""Overlay, its GUI thread and call path, with a recording fake of Tk: the exact
Tk calls, their order and their thread, and the faults a caller must never see
(a start that waits for ever, a dead pump, a lost shutdown, a caller left
waiting, a closing run touching a newer window)."""

import ctypes
import inspect
import queue
import re
import threading
import tkinter
import types
import weakref

import pytest

import brelvo
from faketk import end_gui_threads, fake, no_hang, settle  # noqa: F401  (fixtures)

NOT_STARTED = re.escape("Overlay not started. Call start() first.")


# --- surface --------------------------------------------------------------------

O = "'Overlay'"


@pytest.mark.parametrize("function, signature, doc", [
    (brelvo.Overlay.__init__, "(self, *, topmost: bool = True, click_through: bool = True, "
     "transparent_color: str = 'white', bg_color: Optional[str] = None, dpi_aware: bool = True, "
     "use_virtual_screen: bool = True, queue_poll_ms: int = 10)", None),
    (brelvo.Overlay.start, "(self)", "非阻塞启动，返回 self。"),
    (brelvo.Overlay.close, "(self)", "关闭覆盖层与 Tk 主循环。"),
    (brelvo.Overlay.add_rect, "(self, x1, y1, x2, y2, *, outline='red', width=4, fill='')", None),
    (brelvo.Overlay.add_circle, "(self, cx, cy, r, *, outline='lime', width=6, fill='')", None),
    (brelvo.Overlay.add_point, "(self, x, y, r=4, *, fill='yellow', outline=None, width=1)", None),
    (brelvo.Overlay.set_click_through, "(self, enabled: bool)", None),
    (brelvo.Overlay._tk_thread_main, "(self)", None),
    (brelvo.Overlay._call, "(self, fn: Callable[[], Optional[object]], need_result: bool = False)",
     "把 fn 投递到 Tk 线程执行。need_result=True 时同步等待返回值。"),
    (brelvo.Overlay._to_canvas, "(self, x: float, y: float) -> Tuple[float, float]", None),
    (brelvo.Overlay._rect_coords, "(self, x1, y1, x2, y2)", None),
    (brelvo._ShapeBase.__init__, "(self, overlay: 'Overlay', item_id: int)", None),
    (brelvo._ShapeBase.set_color, "(self, color: str)", None),
    (brelvo._ShapeBase.set_width, "(self, width: int)", None),
    (brelvo._ShapeBase.start_blink, "(self, interval_ms: int = 500)", None),
    (brelvo._ShapeBase.flash, "(self, times: int = 3, interval_sec: float = 0.5, keep: bool = False, "
     "end_visible: bool = True)", ...),
    (brelvo._ShapeBase.move_to, "(self, *args, **kwargs)", None),
    (brelvo.Rect.move_to, "(self, x1: float, y1: float, x2: float, y2: float)", None),
    (brelvo.Circle.__init__, "(self, overlay: 'Overlay', item_id: int, cx: float, cy: float, r: float)", None),
    (brelvo.Circle.resize, "(self, r: float)", None),
    (brelvo.Point.move_to, "(self, x: float, y: float)", None),
    (brelvo._OverlaySingleton.close, "()", "关闭并清空全局实例。"),
    (brelvo.get_overlay, "(**kwargs) -> brelvo.Overlay", ...),
])
def test_signatures_and_docstrings(function, signature, doc):
    assert str(inspect.signature(function)) == signature
    if doc is not ...:
        assert function.__doc__ == doc


def test_class_surface():
    assert [name for name in vars(brelvo._ShapeBase) if not name.startswith("__") or name == "__init__"] == [
        "__init__", "set_color", "set_outline_color", "set_fill_color", "set_width", "show", "hide", "remove",
        "start_blink", "stop_blink", "flash", "move_to", "resize"]
    assert [brelvo.Rect.__bases__, brelvo.Circle.__bases__, brelvo.Point.__bases__] == [(brelvo._ShapeBase,)] * 3
    assert brelvo._ShapeBase.__doc__ == "所有形状的公共控制接口。所有 GUI 调用都会被投递到 Tk 线程执行。"
    assert brelvo.Point.__doc__ == "点（实心小圆），通过半径 r 控制大小。"
    assert brelvo.Overlay.__doc__.startswith("\n    非阻塞屏幕覆盖层。\n")
    assert brelvo._ShapeBase.flash.__doc__.startswith("非阻塞闪烁：自动闪烁若干次并结束。\n")
    assert brelvo._OverlaySingleton.get.__doc__.startswith("获取（或创建）全局唯一 Overlay。\n")
    assert brelvo.get_overlay.__doc__.startswith("便捷函数：获取全局 Overlay 单例。\n")
    assert brelvo._OverlaySingleton.__doc__ is None
    assert brelvo._OverlaySingleton.__annotations__ == {"_instance_ref": "weakref.ReferenceType[Overlay] | None"}
    assert type(brelvo._OverlaySingleton._lock) is type(threading.RLock())
    assert brelvo._OverlaySingleton.get.__self__ is brelvo._OverlaySingleton
    assert brelvo.get_overlay.__annotations__ == {"return": brelvo.Overlay}
    assert isinstance(brelvo.Win32._overlay, property) and brelvo.Win32._overlay.fset is None
    assert brelvo.Overlay.add_rect.__qualname__ == "Overlay.add_rect"


# --- construction ---------------------------------------------------------------

def test_construction_keeps_its_options_and_touches_no_tk(fake):
    overlay = brelvo.Overlay()
    assert vars(overlay) == {
        "tx": "white", "bg": "white", "topmost": True, "click_through": True, "use_virtual_screen": True,
        "_screen": (-640, 0, 1440, 600), "_root": None, "_canvas": None, "_hwnd": None, "_thread": None,
        "_q": overlay._q, "_running": False, "_queue_poll_ms": 10,
    }
    assert list(vars(overlay))[0] == "tx" and overlay._q.empty() and isinstance(overlay._q, queue.Queue)
    assert fake.calls() == [("SetProcessDPIAware",)]


@pytest.mark.parametrize("options, bg, screen, dpi_calls", [
    ({"bg_color": ""}, "white", (-640, 0, 1440, 600), 1),
    ({"bg_color": "black", "transparent_color": "magenta"}, "black", (-640, 0, 1440, 600), 1),
    ({"transparent_color": "magenta", "use_virtual_screen": False}, "magenta", (0, 0, 800, 600), 1),
    ({"dpi_aware": False}, "white", (-640, 0, 1440, 600), 0),
])
def test_construction_options(fake, options, bg, screen, dpi_calls):
    overlay = brelvo.Overlay(**options)
    assert (overlay.bg, overlay._screen) == (bg, screen)
    assert fake.calls() == [("SetProcessDPIAware",)] * dpi_calls


def test_options_are_keyword_only():
    with pytest.raises(TypeError, match="takes 1 positional argument but 2 were given"):
        brelvo.Overlay(True)


@pytest.mark.parametrize("point, canvas", [((0, 0), (640, 0)), ((-640, 0), (0, 0)), ((10.5, -3), (650.5, -3))])
def test_to_canvas_subtracts_the_origin(fake, point, canvas):
    assert brelvo.Overlay()._to_canvas(*point) == canvas


def test_rect_coords_keep_the_corner_order(fake):
    overlay = brelvo.Overlay(use_virtual_screen=False)
    assert overlay._rect_coords(10, 20, 5, 5) == (10, 20, 5, 5)
    with pytest.raises(TypeError):
        overlay._to_canvas("x", 0)


# --- start, the window build, close -------------------------------------------------

def test_start_builds_the_window_in_order_on_the_gui_thread(fake):
    overlay = brelvo.Overlay()
    fake.log.clear()
    assert overlay.start() is overlay
    assert overlay.start() is overlay  # running: no second thread
    settle(overlay)
    root = fake.roots[0]
    assert fake.calls()[:16] == [
        ("Tk",),
        ("overrideredirect", True),
        ("attributes", "-topmost", True),
        ("geometry", "1440x600+-640+0"),
        ("config", {"bg": "white"}),
        ("attributes", "-transparentcolor", "white"),
        ("Canvas", root, {"width": 1440, "height": 600, "highlightthickness": 0, "bg": "white"}),
        ("pack", {"fill": "both", "expand": True}),
        ("bind", "<Escape>", "<lambda>"),
        ("update_idletasks",),
        ("winfo_id",),
        ("GetParent", 0x5A5A),
        ("GetWindowLongW", 0x7070, -20),
        ("SetWindowLongW", 0x7070, -20, 0x80020),
        ("after", 10, "pump"),
        ("mainloop",),
    ]
    assert (overlay._root, overlay._hwnd, overlay._running) == (root, 0x7070, True)
    assert overlay._thread.name == "OverlayTk" and overlay._thread.daemon
    assert len(fake.roots) == 1 and fake.threads() == {"OverlayTk"}


@pytest.mark.parametrize("click_through, before, after", [(True, 0x8, 0x80028), (False, 0x8, 0x80008),
                                                         (False, 0x20, 0x80020)])
def test_start_only_adds_style_bits(fake, click_through, before, after):
    fake.exstyle = before
    brelvo.Overlay(click_through=click_through).start()
    assert fake.exstyle == after


@pytest.mark.parametrize("enabled, before, after", [(True, 0x8, 0x80028), (False, 0x80028, 0x80008), (0, 0x20, 0x80000)])
def test_set_click_through_switches_only_the_transparent_bit(fake, enabled, before, after):
    overlay = brelvo.Overlay().start()
    fake.exstyle = before
    assert overlay.set_click_through(enabled) is None
    settle(overlay)
    assert fake.exstyle == after and overlay.click_through is True
    assert fake.log[-3][0] == "OverlayTk"


def test_close_ends_the_run_on_the_gui_thread(fake):
    overlay = brelvo.Overlay()
    assert overlay.close() is None  # before start: nothing
    overlay.start()
    thread = overlay._thread
    assert overlay.close() is None
    assert overlay._running is False
    with pytest.raises(RuntimeError, match=NOT_STARTED):
        overlay._call(lambda: None)
    assert overlay.close() is None
    thread.join(5)
    assert not thread.is_alive() and overlay._thread is thread
    assert (overlay._root, overlay._canvas, overlay._hwnd) == (None, None, None)
    assert fake.roots[0].destroyed and fake.threads() == {"OverlayTk"}


def test_escape_closes_the_overlay(fake):
    overlay = brelvo.Overlay().start()
    overlay._call(lambda: fake.roots[0].escape(object()))
    overlay._thread.join(5)
    assert overlay._running is False and overlay._root is None and fake.roots[0].destroyed


# --- failures of the GUI thread's start --------------------------------------------

def test_a_gui_thread_that_cannot_start_leaves_the_overlay_stopped(fake, monkeypatch):
    error = RuntimeError("can't start new thread")

    def refuse(thread):
        raise error

    overlay = brelvo.Overlay()
    with monkeypatch.context() as patch, pytest.raises(RuntimeError) as raised:
        patch.setattr(threading.Thread, "start", refuse)
        overlay.start()
    assert raised.value is error and overlay._running is False and fake.roots == []
    assert overlay.start() is overlay and overlay._canvas is not None and len(fake.roots) == 1



# Arming the pump is part of the start: a period Tk refuses fails it too.
@pytest.mark.parametrize("failing, made_root", [("Tk", False), ("geometry", True), ("GetParent", True),
                                                ("after", True)])
def test_a_failed_build_stops_the_overlay_and_start_raises(fake, failing, made_root):
    error = tkinter.TclError("no display")
    fake.fail[failing] = error
    overlay = brelvo.Overlay()
    with pytest.raises(RuntimeError, match="^Overlay failed to start: TclError: no display$") as raised:
        overlay.start()
    assert raised.value.__cause__ is error
    overlay._thread.join(5)
    assert not overlay._thread.is_alive() and overlay._running is False and overlay._canvas is None
    assert [root.destroyed for root in fake.roots] == [True] * made_root
    assert len(fake.calls("destroy")) == made_root
    del fake.fail[failing]
    assert overlay.start() is overlay and overlay._canvas is not None  # a later start tries again


@pytest.mark.parametrize("platform, starts", [("linux", True), ("win32", False)])
def test_a_rejected_transparent_colour_is_tolerated_off_windows_only(fake, monkeypatch, platform, starts):
    fake.fail["attributes -transparentcolor"] = tkinter.TclError('bad attribute "-transparentcolor"')
    monkeypatch.setattr(brelvo, "sys", types.SimpleNamespace(platform=platform))
    overlay = brelvo.Overlay()
    if starts:
        overlay.start()
        assert overlay._canvas is not None and ("pack", {"fill": "both", "expand": True}) in fake.calls()
    else:
        with pytest.raises(RuntimeError, match="bad attribute"):
            overlay.start()
        assert fake.calls("attributes").count(("attributes", "-transparentcolor", "white")) == 1


# --- the call path ------------------------------------------------------------------

def test_call_before_start_raises_and_queues_nothing(fake):
    overlay = brelvo.Overlay()
    for need_result in (False, True):
        with pytest.raises(RuntimeError, match=NOT_STARTED):
            overlay._call(lambda: 1, need_result)
    assert overlay._q.empty()


def test_call_runs_items_in_order_on_the_gui_thread(fake):
    overlay = brelvo.Overlay().start()
    seen = []
    for n in range(5):
        assert overlay._call(lambda n=n: seen.append((n, threading.current_thread().name))) is None
    assert overlay._call(lambda: "result", need_result=True) == "result"
    assert seen == [(n, "OverlayTk") for n in range(5)]


def test_an_item_put_by_an_item_runs_in_the_same_pass(fake):
    overlay = brelvo.Overlay().start()
    seen = []
    overlay._call(lambda: (seen.append(len(fake.calls("after"))), overlay._q.put(lambda: seen.append(len(fake.calls("after"))))),
                  need_result=True)  # the inner item is queued before the settling one
    settle(overlay)
    assert len(seen) == 2 and seen[0] == seen[1]


def test_a_synchronous_call_raises_the_items_own_exception(fake):
    overlay = brelvo.Overlay().start()
    error = ValueError("bad")

    def fail():
        raise error

    with pytest.raises(ValueError) as raised:
        overlay._call(fail, need_result=True)
    assert raised.value is error
    assert overlay._call(lambda: 2, need_result=True) == 2


def test_a_synchronous_call_from_the_gui_thread_runs_at_once(fake):
    overlay = brelvo.Overlay().start()
    assert overlay._call(lambda: overlay._call(lambda: "inner", need_result=True), need_result=True) == "inner"


def test_the_pump_reports_a_failing_item_and_runs_the_rest(fake):
    overlay = brelvo.Overlay().start()
    seen = []

    def burst():  # two items in one pass: the first fails
        overlay._q.put(lambda: 1 / 0)
        overlay._q.put(lambda: seen.append("after the error"))

    overlay._call(burst, need_result=True)  # the burst is queued before the settling item
    settle(overlay)
    assert seen == ["after the error"]
    [error] = fake.roots[0].errors
    assert isinstance(error, ZeroDivisionError)
    assert ("OverlayTk", "report_callback_exception", "ZeroDivisionError", error) in fake.log
    assert overlay._call(lambda: "alive", need_result=True) == "alive"


def test_a_base_exception_of_a_synchronous_item_gives_the_caller_none(fake):
    overlay = brelvo.Overlay().start()

    def leave():
        raise SystemExit(3)

    assert overlay._call(leave, need_result=True) is None
    assert isinstance(fake.roots[0].errors[0], SystemExit)
    assert overlay._call(lambda: "alive", need_result=True) == "alive"


def test_a_shutdown_queued_after_the_last_drain_still_runs(fake):
    """`close` from the GUI thread between a pass's last take and its running check."""
    overlay = brelvo.Overlay().start()
    closing = threading.Event()

    class Queue(queue.Queue):
        def get_nowait(self):
            try:
                return super().get_nowait()
            except queue.Empty:
                if closing.is_set():
                    closing.clear()
                    overlay.close()
                raise

    overlay._q = Queue()
    closing.set()
    overlay._thread.join(5)
    assert not overlay._thread.is_alive() and fake.roots[0].destroyed
    assert overlay._q.empty()  # the shutdown was taken and run


def test_a_synchronous_call_left_behind_by_the_end_of_the_loop_fails(fake):
    overlay = brelvo.Overlay().start()
    root = fake.roots[0]
    outcome = []

    def caller():
        try:
            outcome.append(overlay._call(lambda: "never run", need_result=True))
        except RuntimeError as error:
            outcome.append(error)

    def end_of_loop():  # the loop has ended; a caller queues its item now
        thread = threading.Thread(target=caller)
        thread.start()
        while overlay._q.empty():
            pass
        root.caller = thread

    root.on_main_loop_end = end_of_loop
    overlay._call(lambda: setattr(root, "destroyed", True))  # a work item ends the loop
    overlay._thread.join(5)
    root.caller.join(5)
    assert not root.caller.is_alive()
    assert len(outcome) == 1 and str(outcome[0]) == "Overlay not started. Call start() first."


def test_restarting_while_the_previous_run_closes(fake):
    """The new run builds its window once the old one has let go of its own."""
    overlay = brelvo.Overlay().start()
    first = fake.roots[0]
    roots_at_the_end = []

    def slow_clean_up():  # a buggy start would build the next window meanwhile
        threading.Event().wait(0.3)
        roots_at_the_end.append(len(fake.roots))

    first.on_main_loop_end = slow_clean_up
    old_thread = overlay._thread
    overlay.close()
    assert overlay.start() is overlay and overlay._thread is not old_thread
    assert not old_thread.is_alive() and roots_at_the_end == [1]
    second = fake.roots[1]
    assert (overlay._running, overlay._root, first.destroyed) == (True, second, True)
    assert overlay._call(lambda: threading.current_thread() is overlay._thread, need_result=True)
    assert not second.destroyed


def test_a_shutdown_left_by_an_earlier_run_spares_the_new_window(fake):
    overlay = brelvo.Overlay().start()
    first = fake.roots[0]
    first.on_main_loop_end = overlay.close  # closed after the last pass: its shutdown stays queued
    overlay._call(lambda: setattr(first, "destroyed", True))
    overlay._thread.join(5)
    assert overlay._q.qsize() == 1 and overlay._running is False
    overlay.start()
    settle(overlay)
    assert overlay._q.empty() and not fake.roots[1].destroyed and overlay._running


# --- each run's root is destroyed once, on its own thread --------------------------

def close_from_the_gui_thread(overlay):
    overlay._call(overlay.close)


def escape(overlay):
    overlay._call(lambda: overlay._root.escape(object()))


def destroy_from_a_work_item(overlay):
    overlay._call(lambda: overlay._root.destroy())


def raise_from_the_main_loop(overlay):
    def leave_the_loop():  # not an Exception: Tk's loop lets it through
        raise SystemExit

    overlay._call(lambda: overlay._root.after(0, leave_the_loop))


def restart(overlay):
    overlay.close()
    overlay.start()
    overlay.close()


def restart_from_the_gui_thread(overlay):
    overlay._call(lambda: (overlay.close(), overlay.start()), need_result=True)
    overlay.close()


@pytest.mark.filterwarnings("ignore::pytest.PytestUnhandledThreadExceptionWarning")  # the loop's own error
@pytest.mark.parametrize("end", [
    brelvo.Overlay.close, close_from_the_gui_thread, escape, destroy_from_a_work_item, raise_from_the_main_loop,
    restart, restart_from_the_gui_thread,
])
def test_each_run_destroys_its_root_once_on_its_own_thread(fake, end):
    overlay = brelvo.Overlay().start()
    end(overlay)
    end_gui_threads()
    assert all(root.destroyed for root in fake.roots)
    destroys = [entry[0] for entry in fake.log if entry[1] == "destroy"]
    assert len(destroys) == len(fake.roots) and set(destroys) == {"OverlayTk"}
    assert overlay._running is False and (overlay._root, overlay._canvas, overlay._hwnd) == (None, None, None)


def test_a_restart_from_a_work_item_builds_and_waits_for_a_new_window(fake):
    overlay = brelvo.Overlay().start()
    first_thread = overlay._thread
    seen = overlay._call(lambda: (overlay.close(), overlay.start(), overlay._canvas, overlay._thread)[2:],
                         need_result=True)
    first_thread.join(5)
    assert seen == (overlay._canvas, overlay._thread) and seen[0] is not None and seen[1] is not first_thread
    assert overlay._call(lambda: threading.current_thread() is overlay._thread, need_result=True)
    assert [root.destroyed for root in fake.roots] == [True, False]


def test_an_overlay_whose_gui_thread_is_gone_counts_as_stopped(fake):
    """As in a forked child: the window is published, its thread no longer runs."""
    overlay = brelvo.Overlay().start()
    gone = threading.Thread(target=lambda: None)
    gone.start()
    gone.join(5)
    live_thread, overlay._thread = overlay._thread, gone  # the live run now ends on its own
    live_thread.join(5)
    assert overlay._running and overlay._canvas is not None
    brelvo._OverlaySingleton._instance_ref = weakref.ref(overlay)
    try:
        assert brelvo.get_overlay() is not overlay
    finally:
        brelvo._OverlaySingleton.close()
    assert overlay.start() is overlay and overlay._thread is not gone and overlay._root is fake.roots[-1]


# --- the process-wide overlay ------------------------------------------------------

def test_closing_the_process_wide_overlay_clears_it_even_when_its_close_raises(fake):
    error = ValueError("close failed")
    overlay = brelvo.get_overlay()

    def failing_close():
        raise error

    overlay.close = failing_close
    with pytest.raises(ValueError) as raised:
        brelvo._OverlaySingleton.close()
    assert raised.value is error and brelvo._OverlaySingleton._instance_ref is None
    del overlay.close
    overlay.close()
