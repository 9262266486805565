"""Programs on threads of their own, and the message loop: each thread has its
messages, SendMessage to another thread's window waits for that thread,
GetMessage/PeekMessage/TranslateMessage/DispatchMessage as documented."""

import ctypes
import ctypes.wintypes
import threading

import pytest
import pywintypes
import simdesk
import win32api
import win32con as c
import win32gui
import win32process

import pytest_brelvo

WAIT = 10  # seconds any wait of a test may last before it fails
STYLE = c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE
WM_KEYFIRST, WM_KEYLAST = 0x100, 0x109


pytestmark = pytest.mark.usefixtures("no_program_left")


def register(name, wndproc):
    wc = win32gui.WNDCLASS()
    wc.lpszClassName = name
    wc.lpfnWndProc = wndproc
    win32gui.RegisterClass(wc)


def window(class_name, title="", rect=(100, 100, 400, 300), parent=0, style=STYLE):
    x, y, right, bottom = rect
    return win32gui.CreateWindowEx(0, class_name, title, style, x, y, right - x, bottom - y, parent, 0, 0, None)


def wait_for_window(title):
    """What a script does: look until the window is there, up to a time-out."""
    pause = threading.Event()
    for _ in range(WAIT * 100):
        try:
            return win32gui.FindWindow(None, title)
        except pywintypes.error:  # not there (yet): pywin32 raises
            pause.wait(0.01)
    raise AssertionError(f"no window {title!r}")


def wait_for_child(parent, class_name, text):
    """A window appears before its children: a script waits for the control it needs."""
    pause = threading.Event()
    for _ in range(WAIT * 100):
        try:
            child = win32gui.FindWindowEx(parent, 0, class_name, text)
        except pywintypes.error:
            child = 0
        if child:
            return child
        pause.wait(0.01)
    raise AssertionError(f"no {class_name} {text!r}")


def modal(owner, title, text):
    """A stand-in for a modal dialog: a window with a label and OK and Cancel
    buttons, and a nested message loop that runs until it is gone (a message
    posted to its owner wakes the loop, as EndDialog's does); the button's id
    that closed it."""
    answer = []

    def dialog_proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_COMMAND and wparam & 0xFFFF in (c.IDOK, c.IDCANCEL):
            answer.append(wparam & 0xFFFF)
            win32gui.DestroyWindow(hwnd)
            win32gui.PostMessage(owner, c.WM_NULL)
            return 0
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    register("Dialog", dialog_proc)
    dialog = window("Dialog", title, (200, 200, 500, 350))
    child = c.WS_CHILD | c.WS_VISIBLE
    window("Static", text, (10, 10, 280, 30), dialog, child)
    ok = win32gui.CreateWindowEx(0, "Button", "OK", child, 10, 60, 80, 25, dialog, c.IDOK, 0, None)
    win32gui.CreateWindowEx(0, "Button", "Cancel", child, 100, 60, 80, 25, dialog, c.IDCANCEL, 0, None)
    win32gui.SetFocus(ok)
    while win32gui.IsWindow(dialog):
        result, msg = win32gui.GetMessage(0, 0, 0)
        if result <= 0:
            break
        win32gui.TranslateMessage(msg)
        win32gui.DispatchMessage(msg)
    return answer[0] if answer else None


@pytest.mark.parametrize("press", ["posted BM_CLICK", "mouse click"])
def test_a_script_answers_a_modal_dialog_that_a_button_on_another_thread_opened(press):
    app = {}
    in_modal, answered = threading.Event(), threading.Event()

    def main_proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_COMMAND and wparam & 0xFFFF == 7:
            in_modal.set()
            app["answer"] = modal(hwnd, "Save changes?", "Save the changes to notes.txt?")
            app["thread"] = threading.get_native_id()
            answered.set()
            return 0
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    def build():
        register("Notes", main_proc)
        app["main"] = window("Notes", "Notes")
        app["button"] = win32gui.CreateWindowEx(0, "Button", "Close", c.WS_CHILD | c.WS_VISIBLE, 10, 10, 80, 25,
                                                app["main"], 7, 0, None)

    thread = simdesk.start_app(build)
    assert win32process.GetWindowThreadProcessId(app["main"])[0] == thread.native_id != threading.get_native_id()
    if press == "posted BM_CLICK":
        win32gui.PostMessage(app["button"], c.BM_CLICK)
    else:
        left, top, _, _ = win32gui.GetWindowRect(app["button"])
        win32api.SetCursorPos((left + 5, top + 5))
        win32api.mouse_event(c.MOUSEEVENTF_LEFTDOWN, 0, 0)
        win32api.mouse_event(c.MOUSEEVENTF_LEFTUP, 0, 0)
    dialog = wait_for_window("Save changes?")
    no = wait_for_child(dialog, "Button", "Cancel")  # made last, after the label
    assert in_modal.is_set() and not answered.is_set()  # the app is held in its modal loop
    label = win32gui.FindWindowEx(dialog, 0, "Static", None)
    assert win32gui.GetWindowText(label) == "Save the changes to notes.txt?"
    win32gui.SendMessage(no, c.BM_CLICK)  # handled on the app's thread, which the script waits for
    assert answered.wait(WAIT)
    assert app == {**app, "answer": c.IDCANCEL, "thread": thread.native_id}
    assert not win32gui.IsWindow(dialog) and win32gui.IsWindow(app["main"])
    win32gui.PostMessage(app["main"], c.WM_CLOSE)  # DefWindowProc destroys it; the app's loop ends
    thread.join(WAIT)
    assert not thread.is_alive()


def test_send_message_runs_on_the_window_thread_which_may_send_back_while_the_sender_waits():
    script_thread = threading.get_native_id()
    seen = []

    def script_proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_USER + 1:
            seen.append(("script window", threading.get_native_id()))
            return 5
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    register("Script", script_proc)
    mine = window("Script", "mine")

    def app_proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_USER:
            seen.append(("app window", threading.get_native_id()))
            return 10 * win32gui.SendMessage(mine, c.WM_USER + 1) + wparam
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    app = {}

    def build():
        register("App", app_proc)
        app["hwnd"] = window("App", "app")

    thread = simdesk.start_app(build)
    assert win32gui.SendMessage(app["hwnd"], c.WM_USER, 3) == 53
    assert seen == [("app window", thread.native_id), ("script window", script_thread)]
    assert simdesk.messages(app["hwnd"])[-1] == (c.WM_USER, 3, 0)


def test_send_message_timeout_gives_up_on_a_thread_that_does_not_answer():
    release, busy = threading.Event(), threading.Event()

    def app_proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_USER:
            busy.set()
            release.wait(WAIT)
            return 1
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    app = {}

    def build():
        register("Slow", app_proc)
        app["hwnd"] = window("Slow", "slow")

    thread = simdesk.start_app(build)
    hwnd = app["hwnd"]
    try:
        win32gui.PostMessage(hwnd, c.WM_USER)
        assert busy.wait(WAIT)
        for flags in (c.SMTO_NORMAL, c.SMTO_BLOCK):
            with pytest.raises(pywintypes.error) as caught:
                win32gui.SendMessageTimeout(hwnd, c.WM_USER + 5, 0, 0, flags, 50)
            assert caught.value.winerror == 1460
        # Not looking for messages for over 5 seconds is hung: SMTO_ABORTIFHUNG gives up at once.
        simdesk.advance_clock(6)
        with pytest.raises(pywintypes.error) as caught:
            win32gui.SendMessageTimeout(hwnd, c.WM_USER + 6, 0, 0, c.SMTO_ABORTIFHUNG, WAIT * 1000)
        assert caught.value.winerror == 1460
    finally:
        release.set()
    assert win32gui.SendMessage(hwnd, c.WM_NULL) == 0  # answered once the thread looks again
    assert win32gui.SendMessageTimeout(hwnd, c.WM_NULL, 0, 0, c.SMTO_ABORTIFHUNG, WAIT * 1000) == (1, 0)
    # The messages whose senders gave up were never handled.
    assert [m for m, _, _ in simdesk.messages(hwnd) if m >= c.WM_USER] == [c.WM_USER]
    win32gui.PostMessage(hwnd, c.WM_CLOSE)
    thread.join(WAIT)


def test_a_plain_thread_with_pump_messages_is_a_program_and_its_windows_go_with_it():
    made, log = threading.Event(), []
    app = {}

    def app_proc(hwnd, msg, wparam, lparam):
        log.append(msg)
        if msg == c.WM_DESTROY:
            win32gui.PostQuitMessage(3)
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    def run():
        register("Pumped", app_proc)
        app["hwnd"] = window("Pumped", "pumped")
        made.set()
        win32gui.PumpMessages()
        app["after"] = win32gui.IsWindow(app["hwnd"])

    thread = threading.Thread(target=run)
    thread.start()
    assert made.wait(WAIT)
    assert simdesk.running_threads() == [thread.native_id]
    win32gui.PostThreadMessage(thread.native_id, c.WM_USER + 9, 1, 2)
    win32gui.PostMessage(app["hwnd"], c.WM_KEYDOWN, ord("Q"), 1)
    win32gui.PostMessage(app["hwnd"], c.WM_CLOSE)
    thread.join(WAIT)
    assert not thread.is_alive() and app["after"] == 0
    assert [m for m in log if m in (c.WM_KEYDOWN, c.WM_CHAR, c.WM_CLOSE, c.WM_DESTROY)] == [
        c.WM_KEYDOWN, c.WM_CHAR, c.WM_CLOSE, c.WM_DESTROY]
    assert simdesk.running_threads(WAIT) == []


def test_a_reset_ends_the_message_loop_of_an_app_thread_and_the_fixture_names_it():
    app = {}

    def build():
        register("Left", win32gui.DefWindowProc)
        app["hwnd"] = window("Left", "left running")

    thread = simdesk.start_app(build)
    with pytest.warns(pytest_brelvo.RunningThreadWarning, match=f"thread {thread.native_id}"):
        pytest_brelvo.warn_of_running_threads(simdesk, wait=0)
    assert win32gui.EnumThreadWindows(thread.native_id, lambda hwnd, found: found.append(hwnd), found := []) is None
    assert found == [app["hwnd"]]
    simdesk.reset()
    thread.join(WAIT)
    assert not thread.is_alive()


def msg_of(result):
    """(hwnd, message, wparam, lparam) of GetMessage/PeekMessage's MSG."""
    return tuple(result[1][:4])


def test_peek_message_filters_and_leaves_or_removes_and_translate_makes_characters():
    register("Own", win32gui.DefWindowProc)
    a, b = window("Own", "a"), window("Own", "b")
    win32gui.PostMessage(a, c.WM_USER, 1)
    win32gui.PostMessage(b, c.WM_USER + 1, 2)
    win32gui.PostMessage(a, c.WM_KEYDOWN, ord("K"), 1)
    seen = [
        msg_of(win32gui.PeekMessage(b, 0, 0, c.PM_NOREMOVE)),
        msg_of(win32gui.PeekMessage(0, WM_KEYFIRST, WM_KEYLAST, c.PM_REMOVE)),
        msg_of(win32gui.PeekMessage(0, 0, 0, c.PM_REMOVE)),
        msg_of(win32gui.PeekMessage(0, 0, 0, c.PM_REMOVE)),
        win32gui.PeekMessage(0, c.WM_USER, c.WM_USER, c.PM_REMOVE)[0],
    ]
    assert seen == [(b, c.WM_USER + 1, 2, 0), (a, c.WM_KEYDOWN, ord("K"), 1), (a, c.WM_USER, 1, 0),
                    (b, c.WM_USER + 1, 2, 0), 0]
    win32gui.PostMessage(a, c.WM_KEYDOWN, ord("K"), 1)
    got = win32gui.GetMessage(0, 0, 0)
    assert win32gui.TranslateMessage(got[1]) == 1
    assert msg_of(win32gui.GetMessage(0, 0, 0)) == (a, c.WM_CHAR, ord("k"), 1)
    win32gui.PostQuitMessage(4)
    quit = win32gui.GetMessage(0, 0, 0)
    assert (quit[0], msg_of(quit)) == (0, (0, c.WM_QUIT, 4, 0))
    # Then, with nothing queued, the windows' painting.
    assert {msg_of(win32gui.PeekMessage(0, 0, 0, c.PM_REMOVE)) for _ in range(2)} == {
        (a, c.WM_PAINT, 0, 0), (b, c.WM_PAINT, 0, 0)}
    assert win32gui.PeekMessage(0, 0, 0, c.PM_REMOVE)[0] == 0
    win32gui.PostMessage(a, c.WM_USER + 2)
    win32gui.PostQuitMessage(0)
    assert [win32gui.PumpWaitingMessages(), win32gui.PumpWaitingMessages()] == [1, 0]
    assert simdesk.messages(a)[-1] == (c.WM_USER + 2, 0, 0)


def test_the_ctypes_message_loop_is_the_same_loop():
    user32 = ctypes.windll.user32
    register("Own", lambda hwnd, msg, wparam, lparam: msg * 2 if msg == c.WM_USER else win32gui.DefWindowProc(
        hwnd, msg, wparam, lparam))
    hwnd = window("Own", "a")
    msg = ctypes.wintypes.MSG()
    user32.PostMessageW(hwnd, c.WM_KEYDOWN, ord("Z"), 1)
    user32.PostMessageW(hwnd, c.WM_USER, 0, 0)
    assert user32.PeekMessageW(ctypes.byref(msg), None, 0, 0, c.PM_NOREMOVE) == 1
    assert user32.GetMessageW(ctypes.byref(msg), None, 0, 0) == 1
    assert (msg.hWnd, msg.message, msg.wParam) == (hwnd, c.WM_KEYDOWN, ord("Z"))
    assert user32.TranslateMessage(ctypes.byref(msg)) == 1
    user32.GetMessageW(ctypes.byref(msg), None, 0, 0)
    assert (msg.message, msg.wParam) == (c.WM_CHAR, ord("z"))
    user32.GetMessageW(ctypes.byref(msg), None, 0, 0)
    assert user32.DispatchMessageW(ctypes.byref(msg)) == c.WM_USER * 2
    user32.PostQuitMessage(9)
    assert user32.GetMessageW(ctypes.byref(msg), None, 0, 0) == 0 and msg.wParam == 9


def test_get_message_on_the_script_thread_with_nothing_to_come_fails_at_the_wait_limit():
    simdesk.set_wait_limit(0)
    assert win32gui.GetMessage(0, 0, 0)[0] == -1
    assert ctypes.windll.user32.GetMessageW(ctypes.byref(ctypes.wintypes.MSG()), None, 0, 0) == -1
    assert ctypes.windll.kernel32.GetLastError() == 1460
