"""Dialog boxes and message boxes: dialogs of class "#32770" from templates
(pywin32's lists and DLGTEMPLATEs in memory), WM_INITDIALOG and its focus
rule, dialog units, the keyboard interface (Tab, the arrow keys, Enter, Esc),
the *DlgItem* family, and MessageBox: modal loops that hold the program's
thread while a script finds the dialog, reads it and answers it."""

import ctypes
import struct
import threading
from ctypes import wintypes as W

import pytest
import pywintypes
import simdesk
import win32api
import win32con as c
import win32gui

WAIT = 10  # seconds any wait of a test may last before it fails
DS_SETFONT, DM_GETDEFID, DM_SETDEFID, DC_HASDEFID = 0x40, 0x400, 0x401, 0x534B
ERROR_TIMEOUT, ERROR_INVALID_WINDOW_HANDLE, ERROR_CONTROL_ID_NOT_FOUND = 1460, 1400, 1421
CHILD = c.WS_CHILD | c.WS_VISIBLE
DLGPROC = ctypes.WINFUNCTYPE(W.LPARAM, W.HWND, W.UINT, W.WPARAM, W.LPARAM)


pytestmark = pytest.mark.usefixtures("no_program_left")


def u(name, restype, *argtypes):
    function = getattr(ctypes.WinDLL("user32"), name)
    function.restype, function.argtypes = restype, argtypes
    return function


# A dialog of the standard controls, as pywin32's template gives it: the
# label, an edit box, a group of two radio buttons, a check box, OK (the
# default), Cancel and a disabled Help button.
TEMPLATE = [
    ["Settings", (10, 10, 200, 100), c.WS_POPUP | c.WS_CAPTION | c.WS_SYSMENU | c.WS_VISIBLE, None, (8, "MS Shell Dlg")],
    ["Static", "&Name:", 0xFFFF, (5, 5, 40, 10), CHILD],
    ["Edit", "", 100, (50, 5, 100, 12), CHILD | c.WS_TABSTOP | c.WS_BORDER],
    ["Button", "&Small", 101, (5, 25, 60, 10), CHILD | c.BS_AUTORADIOBUTTON | c.WS_TABSTOP | c.WS_GROUP],
    ["Button", "&Large", 102, (5, 37, 60, 10), CHILD | c.BS_AUTORADIOBUTTON],
    ["Button", "&Bold", 103, (80, 25, 60, 10), CHILD | c.BS_AUTOCHECKBOX | c.WS_TABSTOP | c.WS_GROUP],
    ["Button", "OK", c.IDOK, (40, 80, 50, 14), CHILD | c.BS_DEFPUSHBUTTON | c.WS_TABSTOP | c.WS_GROUP],
    ["Button", "Cancel", c.IDCANCEL, (95, 80, 50, 14), CHILD | c.WS_TABSTOP],
    ["Button", "Help", 9, (150, 80, 45, 14), CHILD | c.WS_TABSTOP | c.WS_DISABLED],
]
ORDINALS = {"Button": 0x80, "Edit": 0x81, "Static": 0x82}


def dlgtemplate(template):
    """The same template as a ctypes script lays it out in memory: a
    DLGTEMPLATE, then a DLGITEMTEMPLATE per control on DWORD boundaries."""
    def sz(text):
        return text.encode("utf-16-le") + b"\0\0"

    caption, (x, y, cx, cy), style, _, (points, face) = template[0]
    data = struct.pack("<IIHhhhh", (style | DS_SETFONT) & 0xFFFFFFFF, 0, len(template) - 1, x, y, cx, cy)
    data += b"\0\0" + b"\0\0" + sz(caption) + struct.pack("<H", points) + sz(face)
    for cls, text, ident, (x, y, cx, cy), style in template[1:]:
        data += b"\0" * (-len(data) % 4)
        data += struct.pack("<IIhhhhH", style & 0xFFFFFFFF, 0, x, y, cx, cy, ident) + struct.pack("<HH", 0xFFFF, ORDINALS[cls])
        data += sz(text) + b"\0\0"
    return ctypes.create_string_buffer(data, len(data))


def open_dialog(face, proc, init=0, owner=0, modal=False):
    """CreateDialogIndirectParam (or DialogBoxIndirectParam) through a face,
    with a dialog procedure proc(hwnd, msg, wparam, lparam)."""
    if face == "pywin32":
        call = win32gui.DialogBoxIndirect if modal else win32gui.CreateDialogIndirect
        return call(0, TEMPLATE, owner, proc, init)
    memory = dlgtemplate(TEMPLATE)
    callback = DLGPROC(lambda *a: proc(*(v or 0 for v in a)) or 0)
    open_dialog.keep = callback  # alive while the dialog lives
    name, restype = ("DialogBoxIndirectParamW", ctypes.c_ssize_t) if modal else ("CreateDialogIndirectParamW", W.HWND)
    result = u(name, restype, W.HINSTANCE, ctypes.c_void_p, W.HWND, DLGPROC, W.LPARAM)(0, memory, owner, callback, init)
    return result or 0


def describe(dialog):
    """The dialog as a script reads it: its class, title, client size and
    each control's class, text, id and place in dialog's client area."""
    controls = []
    child = win32gui.GetWindow(dialog, c.GW_CHILD)
    while child:
        left, top, right, bottom = win32gui.GetWindowRect(child)
        x, y = win32gui.ScreenToClient(dialog, (left, top))
        controls.append((win32gui.GetClassName(child), win32gui.GetWindowText(child), win32gui.GetDlgCtrlID(child),
                         (x, y, right - left, bottom - top), bool(win32gui.GetWindowLong(child, c.GWL_STYLE) & c.WS_TABSTOP)))
        child = win32gui.GetWindow(child, c.GW_HWNDNEXT)
    return win32gui.GetClassName(dialog), win32gui.GetWindowText(dialog), win32gui.GetClientRect(dialog), controls


@pytest.mark.parametrize("face", ["pywin32", "ctypes"])
def test_a_template_makes_a_dialog_of_class_32770_laid_out_in_dialog_units(face):
    seen = []

    def proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_INITDIALOG:
            seen.append((wparam, lparam))
            return True
        return False

    dialog = open_dialog(face, proc, init=1234)
    cls, title, client, controls = describe(dialog)
    # The 8-point dialog font's base units are 6 x 13 pixels: x * 6 / 4, y * 13 / 8.
    assert (cls, title, client) == ("#32770", "Settings", (0, 0, 300, 163))
    assert controls[:3] == [("Static", "&Name:", 0xFFFF, (8, 8, 60, 16), False),
                            ("Edit", "", 100, (75, 8, 150, 20), True),
                            ("Button", "&Small", 101, (8, 41, 90, 16), True)]
    assert [ident for _, _, ident, _, _ in controls] == [0xFFFF, 100, 101, 102, 103, c.IDOK, c.IDCANCEL, 9]
    edit = win32gui.GetDlgItem(dialog, 100)
    assert seen == [(edit, 1234)]  # WM_INITDIALOG: the first control that takes the focus, and the init param
    assert simdesk.focus() == edit  # TRUE: it gets the focus
    assert win32gui.SendMessage(dialog, DM_GETDEFID) == (DC_HASDEFID << 16) | c.IDOK
    assert u("MapDialogRect", W.BOOL, W.HWND, ctypes.POINTER(W.RECT))(dialog, ctypes.byref(rect := W.RECT(4, 8, 200, 100)))
    assert (rect.left, rect.top, rect.right, rect.bottom) == (6, 13, 300, 163)
    assert u("GetDialogBaseUnits", ctypes.c_int)() == (16 << 16) | 8  # the system font's


def test_both_faces_make_the_same_dialog_and_false_from_wm_initdialog_leaves_the_focus_to_the_procedure():
    def proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_INITDIALOG:
            win32gui.SetFocus(win32gui.GetDlgItem(hwnd, c.IDCANCEL))
        return False

    dialogs = {face: open_dialog(face, proc) for face in ("pywin32", "ctypes")}
    assert describe(dialogs["pywin32"]) == describe(dialogs["ctypes"])
    for dialog in dialogs.values():
        win32gui.SetForegroundWindow(dialog)
        assert simdesk.focus() == win32gui.GetDlgItem(dialog, c.IDCANCEL)  # kept, and given back on activation


def wait_for(predicate, what):
    """What a script does: look until it holds, up to a time-out."""
    pause = threading.Event()
    for _ in range(WAIT * 100):
        value = predicate()
        if value:
            return value
        pause.wait(0.01)
    raise AssertionError(f"no {what}")


def find_window(title):
    def look():
        try:
            return win32gui.FindWindow("#32770", title)
        except pywintypes.error:  # not there (yet): pywin32 raises
            return 0
    return wait_for(look, f"dialog {title!r}")


def start_program(open_modal):
    """A program on its own thread: its main window's button (id 7) opens a
    modal dialog with open_modal(main) on the program's thread, whose answer
    the program keeps."""
    app, answered = {}, threading.Event()

    def main_proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_COMMAND and wparam & 0xFFFF == 7:
            app["answer"] = open_modal(hwnd)
            app["thread"] = threading.get_native_id()
            app["enabled after"] = win32gui.IsWindowEnabled(hwnd)
            answered.set()
            return 0
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    def build():
        wc = win32gui.WNDCLASS()
        wc.lpszClassName, wc.lpfnWndProc = "Notes", main_proc
        win32gui.RegisterClass(wc)
        app["main"] = win32gui.CreateWindowEx(0, "Notes", "Notes", c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE,
                                              100, 100, 400, 300, 0, 0, 0, None)
        app["button"] = win32gui.CreateWindowEx(0, "Button", "Save", CHILD, 10, 10, 80, 25, app["main"], 7, 0, None)

    thread = simdesk.start_app(build)
    win32gui.PostMessage(app["button"], c.BM_CLICK)  # SendMessage would wait for the modal loop to end
    return app, answered, thread


def press(*keys):
    """Key presses through the input stream, a key held across the others
    when given as (modifier, key)."""
    for key in keys:
        held, key = key if isinstance(key, tuple) else (None, key)
        if held:
            win32api.keybd_event(held, 0, 0, 0)
        win32api.keybd_event(key, 0, 0, 0)
        win32api.keybd_event(key, 0, c.KEYEVENTF_KEYUP, 0)
        if held:
            win32api.keybd_event(held, 0, c.KEYEVENTF_KEYUP, 0)


@pytest.mark.parametrize("face", ["pywin32", "ctypes"])
@pytest.mark.parametrize("last_key, answer", [(c.VK_RETURN, c.IDOK), (c.VK_ESCAPE, c.IDCANCEL)])
def test_the_keyboard_moves_through_a_modal_dialog_and_enter_or_esc_answer_it(face, last_key, answer):
    def proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_INITDIALOG:
            return True
        if msg == c.WM_COMMAND and wparam & 0xFFFF in (c.IDOK, c.IDCANCEL):
            win32gui.EndDialog(hwnd, (wparam & 0xFFFF) * 10)
            return True
        return False

    app, answered, thread = start_program(lambda main: open_dialog(face, proc, owner=main, modal=True))
    dialog = find_window("Settings")
    assert not win32gui.IsWindowEnabled(app["main"])  # the owner is disabled while the dialog runs
    item = {ident: win32gui.GetDlgItem(dialog, ident) for ident in (100, 101, 102, 103, c.IDOK, c.IDCANCEL)}
    wait_for(lambda: simdesk.focus() == item[100], "focus on the edit box")
    # Tab goes through the WS_TABSTOP controls (the disabled Help button is
    # passed by, the end wraps round), Shift+Tab back; an arrow key moves in
    # the WS_GROUP group and checks the automatic radio button it reaches.
    steps = [(c.VK_TAB, 101), (c.VK_DOWN, 102), (c.VK_TAB, 103), (c.VK_TAB, c.IDOK), (c.VK_TAB, c.IDCANCEL),
             (c.VK_TAB, 100), ((c.VK_SHIFT, c.VK_TAB), c.IDCANCEL), ((c.VK_SHIFT, c.VK_TAB), c.IDOK),
             ((c.VK_SHIFT, c.VK_TAB), 103), ((c.VK_SHIFT, c.VK_TAB), 102)]
    for key, focused in steps:
        press(key)
        wait_for(lambda: simdesk.focus() == item[focused], f"focus on {focused} after {key}")
    assert win32gui.SendMessage(item[102], c.BM_GETCHECK) == c.BST_CHECKED
    assert win32gui.SendMessage(item[101], c.BM_GETCHECK) == 0
    press(last_key)  # Enter: the default button (OK), the focus being on no push button; Esc: IDCANCEL
    assert answered.wait(WAIT)
    assert (app["answer"], app["thread"], app["enabled after"]) == (answer * 10, thread.native_id, 1)
    assert not win32gui.IsWindow(dialog)
    win32gui.PostMessage(app["main"], c.WM_CLOSE)
    thread.join(WAIT)


MB_CANCELTRYCONTINUE = 6
BOX_BUTTONS = [  # style, its buttons (id, text) left to right, what Esc answers (None: Esc does nothing)
    (c.MB_OK, [(c.IDOK, "OK")], c.IDOK),
    (c.MB_OKCANCEL, [(c.IDOK, "OK"), (c.IDCANCEL, "Cancel")], c.IDCANCEL),
    (c.MB_ABORTRETRYIGNORE, [(c.IDABORT, "&Abort"), (c.IDRETRY, "&Retry"), (c.IDIGNORE, "&Ignore")], None),
    (c.MB_YESNOCANCEL, [(c.IDYES, "&Yes"), (c.IDNO, "&No"), (c.IDCANCEL, "Cancel")], c.IDCANCEL),
    (c.MB_YESNO, [(c.IDYES, "&Yes"), (c.IDNO, "&No")], None),
    (c.MB_RETRYCANCEL, [(c.IDRETRY, "&Retry"), (c.IDCANCEL, "Cancel")], c.IDCANCEL),
    (MB_CANCELTRYCONTINUE, [(c.IDCANCEL, "Cancel"), (10, "&Try Again"), (11, "&Continue")], c.IDCANCEL),
]


def message_box(face, owner, text, caption, style):
    if face == "win32api":
        return win32api.MessageBox(owner, text, caption, style)
    if face == "win32gui":
        return win32gui.MessageBox(owner, text, caption, style)
    return u("MessageBoxW", ctypes.c_int, W.HWND, W.LPCWSTR, W.LPCWSTR, W.UINT)(owner, text, caption, style)


def buttons_of(box):
    found, child = [], win32gui.GetWindow(box, c.GW_CHILD)
    while child:
        if win32gui.GetClassName(child) == "Button":
            found.append((win32gui.GetDlgCtrlID(child), win32gui.GetWindowText(child)))
        child = win32gui.GetWindow(child, c.GW_HWNDNEXT)
    return found


@pytest.mark.parametrize("style, buttons, escape", BOX_BUTTONS, ids=[str(b[0]) for b in BOX_BUTTONS])
def test_a_message_box_has_the_buttons_of_its_style_and_esc_answers_only_where_windows_lets_it(style, buttons, escape):
    app, answered, thread = start_program(lambda main: message_box("win32api", main, "Go on?", "Question", style))
    box = find_window("Question")
    assert buttons_of(box) == buttons
    press(c.VK_ESCAPE)
    if escape is None:
        # Nothing to wait for but the key being handled: a message sent after it is answered after it.
        win32gui.PostMessage(box, c.WM_NULL)
        win32gui.SendMessage(box, c.WM_NULL)
        assert win32gui.IsWindow(box) and not answered.is_set()
        win32gui.SendMessage(win32gui.GetDlgItem(box, buttons[-1][0]), c.BM_CLICK)
    assert answered.wait(WAIT)
    assert app["answer"] == (escape or buttons[-1][0])
    win32gui.PostMessage(app["main"], c.WM_CLOSE)
    thread.join(WAIT)


@pytest.mark.parametrize("face", ["win32api", "win32gui", "ctypes"])
@pytest.mark.parametrize("how, answer", [("click Yes", c.IDYES), ("Enter", c.IDNO), ("close it", c.IDCANCEL)])
def test_a_script_finds_reads_and_answers_a_message_box_a_program_opened(face, how, answer):
    style = c.MB_YESNOCANCEL | c.MB_ICONQUESTION | c.MB_DEFBUTTON2
    app, answered, thread = start_program(
        lambda main: message_box(face, main, "Save the changes\nto notes.txt?", "Notes - save", style))
    box = find_window("Notes - save")
    assert not answered.is_set() and not win32gui.IsWindowEnabled(app["main"])
    assert win32gui.GetWindowText(win32gui.GetDlgItem(box, 0xFFFF)) == "Save the changes\nto notes.txt?"
    assert win32gui.GetClassName(win32gui.GetDlgItem(box, 0x14)) == "Static"  # the icon
    assert buttons_of(box) == [(c.IDYES, "&Yes"), (c.IDNO, "&No"), (c.IDCANCEL, "Cancel")]
    no = win32gui.GetDlgItem(box, c.IDNO)
    assert simdesk.focus() == no  # MB_DEFBUTTON2: the second button is the default and has the focus
    assert win32gui.SendMessage(box, DM_GETDEFID) == (DC_HASDEFID << 16) | c.IDNO
    if how == "click Yes":
        win32gui.SendMessage(win32gui.GetDlgItem(box, c.IDYES), c.BM_CLICK)
    elif how == "Enter":
        press(c.VK_RETURN)
    else:
        win32gui.PostMessage(box, c.WM_CLOSE)
    assert answered.wait(WAIT)
    assert (app["answer"], app["thread"], app["enabled after"]) == (answer, thread.native_id, 1)
    assert not win32gui.IsWindow(box)
    win32gui.PostMessage(app["main"], c.WM_CLOSE)
    thread.join(WAIT)


@pytest.mark.parametrize("face", ["win32api", "ctypes"])
def test_a_message_box_on_the_scripts_thread_that_nobody_answers_fails_at_the_wait_limit(face):
    owner = simdesk.create_window((100, 100, 500, 400), title="Main")
    simdesk.set_wait_limit(0.2)
    if face == "win32api":
        with pytest.raises(pywintypes.error) as caught:
            message_box(face, owner, "Anyone?", "Alone", c.MB_OK)
        assert (caught.value.winerror, caught.value.funcname) == (ERROR_TIMEOUT, "MessageBox")
    else:
        assert message_box(face, owner, "Anyone?", "Alone", c.MB_OK) == 0
        assert ctypes.WinDLL("kernel32").GetLastError() == ERROR_TIMEOUT
    with pytest.raises(pywintypes.error):
        win32gui.FindWindow("#32770", "Alone")  # gone
    assert win32gui.IsWindowEnabled(owner)


def test_the_dlg_item_family_reads_and_sets_controls_by_id_and_is_dialog_message_answers_enter_and_esc():
    commands = []

    def proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_COMMAND and wparam >> 16 == c.BN_CLICKED:  # not the edit box's notifications
            commands.append(wparam)
        return False

    dialog = open_dialog("pywin32", proc)
    check = u("CheckDlgButton", W.BOOL, W.HWND, ctypes.c_int, W.UINT)
    checked = u("IsDlgButtonChecked", W.UINT, W.HWND, ctypes.c_int)
    radio = u("CheckRadioButton", W.BOOL, W.HWND, ctypes.c_int, ctypes.c_int, ctypes.c_int)
    send = u("SendDlgItemMessageW", W.LPARAM, W.HWND, ctypes.c_int, W.UINT, W.WPARAM, W.LPARAM)
    assert check(dialog, 103, c.BST_CHECKED) and checked(dialog, 103) == c.BST_CHECKED
    assert radio(dialog, 101, 102, 102) and (checked(dialog, 101), checked(dialog, 102)) == (0, 1)
    assert radio(dialog, 101, 102, 101) and (checked(dialog, 101), checked(dialog, 102)) == (1, 0)
    assert send(dialog, 103, c.BM_GETCHECK, 0, 0) == c.BST_CHECKED
    assert not check(dialog, 999, 1) and ctypes.WinDLL("kernel32").GetLastError() == ERROR_CONTROL_ID_NOT_FOUND
    win32gui.SetDlgItemText(dialog, 100, "notes.txt")
    assert win32gui.GetDlgItemText(dialog, 100) == "notes.txt"
    edit = win32gui.GetDlgItem(dialog, 100)
    assert win32gui.GetNextDlgTabItem(dialog, edit, False) == win32gui.GetDlgItem(dialog, 101)
    assert win32gui.GetNextDlgTabItem(dialog, edit, True) == win32gui.GetDlgItem(dialog, c.IDCANCEL)
    assert win32gui.GetNextDlgGroupItem(dialog, win32gui.GetDlgItem(dialog, 102), False) == win32gui.GetDlgItem(dialog, 101)
    # Enter and Esc through a program's loop with IsDialogMessage reach the
    # dialog as WM_COMMAND: the default button's id, IDCANCEL.
    is_dialog_message = u("IsDialogMessageW", W.BOOL, W.HWND, ctypes.POINTER(W.MSG))
    peek = u("PeekMessageW", W.BOOL, ctypes.POINTER(W.MSG), W.HWND, W.UINT, W.UINT, W.UINT)
    for key in (c.VK_RETURN, c.VK_ESCAPE):
        win32gui.PostMessage(edit, c.WM_KEYDOWN, key, 1)
        msg = W.MSG()
        assert peek(ctypes.byref(msg), 0, 0, 0, c.PM_REMOVE)
        assert is_dialog_message(dialog, ctypes.byref(msg)) == 1
    assert commands == [c.IDOK, c.IDCANCEL]
    assert not is_dialog_message(win32gui.GetDesktopWindow(), ctypes.byref(msg))  # not the dialog's: left alone


GET_INT = [  # text, signed, the number (None: not a number)
    ("42", False, 42), ("  42  ", False, 42), ("-7", True, -7), ("-7", False, None), ("4x", False, None),
    ("", False, None), ("4294967295", False, 4294967295), ("4294967296", False, None), ("2147483648", True, None),
    ("-2147483648", True, -2147483648),
]


@pytest.mark.parametrize("text, signed, number", GET_INT)
def test_get_dlg_item_int_reads_a_number_as_windows_does_through_both_faces(text, signed, number):
    dialog = open_dialog("pywin32", lambda *a: False)
    win32gui.SetDlgItemText(dialog, 100, text)
    translated = W.BOOL()
    value = u("GetDlgItemInt", W.UINT, W.HWND, ctypes.c_int, ctypes.POINTER(W.BOOL), W.BOOL)(
        dialog, 100, ctypes.byref(translated), signed)
    if number is None:
        assert (translated.value, value) == (0, 0)
        with pytest.raises(pywintypes.error):
            win32gui.GetDlgItemInt(dialog, 100, signed)
    else:
        assert translated.value == 1 and value == number & 0xFFFFFFFF
        assert win32gui.GetDlgItemInt(dialog, 100, signed) == number
        win32gui.SetDlgItemInt(dialog, 100, number & 0xFFFFFFFF if not signed else number, signed)
        assert win32gui.GetDlgItemText(dialog, 100) == str(number)
