"""Menus and accelerator tables built through the Windows API, through win32gui and through ctypes alike:
items, their states, a window's menu bar, and accelerators turned into WM_COMMAND."""

import ctypes
import threading
from ctypes import wintypes as W

import pytest

import pywintypes
import simdesk
import win32api
import win32con as c
import win32gui

MENU = c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE
NOT_FOUND = 0xFFFFFFFF  # what the item calls answer for no such item (a UINT -1)


class ACCEL(ctypes.Structure):
    _fields_ = [("fVirt", W.BYTE), ("key", W.WORD), ("cmd", W.WORD)]


def user32(name, restype, *argtypes):
    function = getattr(ctypes.WinDLL("user32"), name)
    function.restype, function.argtypes = restype, argtypes
    return function


H, UINT, BOOL, PTR = W.HMENU, W.UINT, W.BOOL, ctypes.c_size_t


class CtypesFace:
    """The menu calls of win32gui, as a ctypes script makes them; failures raise as pywin32 raises."""

    def __init__(self):
        self._calls = {
            "CreateMenu": user32("CreateMenu", H), "CreatePopupMenu": user32("CreatePopupMenu", H),
            "AppendMenu": user32("AppendMenuW", BOOL, H, UINT, PTR, W.LPCWSTR),
            "InsertMenu": user32("InsertMenuW", BOOL, H, UINT, UINT, PTR, W.LPCWSTR),
            "ModifyMenu": user32("ModifyMenuW", BOOL, H, UINT, UINT, PTR, W.LPCWSTR),
            "RemoveMenu": user32("RemoveMenu", BOOL, H, UINT, UINT), "DeleteMenu": user32("DeleteMenu", BOOL, H, UINT, UINT),
            "DestroyMenu": user32("DestroyMenu", BOOL, H), "SetMenu": user32("SetMenu", BOOL, W.HWND, H),
            "CheckMenuRadioItem": user32("CheckMenuRadioItem", BOOL, H, UINT, UINT, UINT, UINT),
            "SetMenuDefaultItem": user32("SetMenuDefaultItem", BOOL, H, UINT, UINT),
        }
        self.queries = {
            "GetMenu": user32("GetMenu", H, W.HWND), "GetSubMenu": user32("GetSubMenu", H, H, ctypes.c_int),
            "GetMenuItemCount": user32("GetMenuItemCount", ctypes.c_int, H),
            "GetMenuItemID": user32("GetMenuItemID", UINT, H, ctypes.c_int),
            "GetMenuState": user32("GetMenuState", UINT, H, UINT, UINT),
            "EnableMenuItem": user32("EnableMenuItem", BOOL, H, UINT, UINT),
            "CheckMenuItem": user32("CheckMenuItem", W.DWORD, H, UINT, UINT),
            "GetMenuDefaultItem": user32("GetMenuDefaultItem", UINT, H, UINT, UINT),
        }

    def __getattr__(self, name):
        if name in self.queries:
            return lambda *a: self.queries[name](*a) or 0
        call = self._calls[name]

        def checked(*args):
            result = call(*args)
            if not result:
                raise pywintypes.error(ctypes.WinDLL("kernel32").GetLastError(), name, "")
            return result if name.startswith("Create") else None

        return checked


FACES = {"pywin32": lambda: win32gui, "ctypes": CtypesFace}


@pytest.fixture(params=FACES)
def face(request):
    return FACES[request.param]()


def build(face, hwnd=0):
    """&File (New, Open, a separator, Exit) and &Help on a menu bar, set on the window if one is given."""
    bar, file = face.CreateMenu(), face.CreatePopupMenu()
    face.AppendMenu(file, c.MF_STRING, 101, "&New")
    face.AppendMenu(file, c.MF_STRING, 102, "&Open")
    face.AppendMenu(file, c.MF_SEPARATOR, 0, None)
    face.AppendMenu(file, c.MF_STRING, 103, "E&xit")
    face.AppendMenu(bar, c.MF_POPUP, file, "&File")
    face.AppendMenu(bar, c.MF_STRING, 201, "&Help")
    if hwnd:
        face.SetMenu(hwnd, bar)
    return bar, file


def texts(handle):
    return [(e.text, e.id) for e in simdesk.menu(handle)]


def test_items_are_appended_inserted_modified_and_removed_by_command_or_position(face):
    bar, file = build(face)
    face.InsertMenu(bar, 201, c.MF_BYCOMMAND | c.MF_STRING, 150, "&View")  # before Help
    face.InsertMenu(file, 1, c.MF_BYPOSITION | c.MF_STRING, 105, "&Save")  # second in File
    face.InsertMenu(bar, 99, c.MF_BYPOSITION | c.MF_STRING, 300, "&Last")  # past the end: appended
    face.ModifyMenu(bar, 103, c.MF_BYCOMMAND | c.MF_STRING, 104, "&Quit")  # found inside the submenu
    face.RemoveMenu(file, 2, c.MF_BYPOSITION)  # Open
    assert texts(bar) == [("&File", 0), ("&View", 150), ("&Help", 201), ("&Last", 300)]
    assert texts(file) == [("&New", 101), ("&Save", 105), ("", 0), ("&Quit", 104)]
    assert simdesk.menu(bar)[0].submenu == simdesk.menu(file)
    assert [face.GetMenuItemID(bar, i) for i in range(4)] == [NOT_FOUND, 150, 201, 300]
    assert face.GetSubMenu(bar, 0) == file and face.GetSubMenu(bar, 1) == 0
    assert face.GetMenuItemCount(file) == 4


def test_removing_keeps_a_submenu_and_deleting_destroys_it(face):
    is_menu = user32("IsMenu", BOOL, H)
    bar, file = build(face)
    face.RemoveMenu(bar, 0, c.MF_BYPOSITION)
    assert is_menu(file) and texts(bar) == [("&Help", 201)]
    face.InsertMenu(bar, 0, c.MF_BYPOSITION | c.MF_POPUP, file, "&File")
    face.DeleteMenu(bar, file, c.MF_BYCOMMAND)  # an item opening a submenu answers to its handle
    assert not is_menu(file) and texts(bar) == [("&Help", 201)]
    face.DestroyMenu(bar)
    assert simdesk.menu(bar) is None


@pytest.mark.parametrize("call, args, code", [
    ("RemoveMenu", (999, c.MF_BYCOMMAND), 1456), ("DeleteMenu", (7, c.MF_BYPOSITION), 1456),
    ("ModifyMenu", (999, c.MF_BYCOMMAND, 1, "x"), 1456), ("CheckMenuRadioItem", (101, 999, 101, c.MF_BYCOMMAND), 1456),
    ("SetMenuDefaultItem", (999, 0), 1456),
])
def test_an_item_that_is_not_there_fails_with_its_error(face, call, args, code):
    bar, file = build(face)
    with pytest.raises(pywintypes.error) as caught:
        getattr(face, call)(bar, *args)
    assert caught.value.winerror == code


def test_a_handle_that_is_no_menu_fails_with_invalid_menu_handle(face):
    hwnd = simdesk.create_window((0, 0, 200, 100))
    for call in (lambda: face.DestroyMenu(hwnd), lambda: face.AppendMenu(hwnd, 0, 1, "x"), lambda: face.SetMenu(hwnd, hwnd)):
        with pytest.raises(pywintypes.error) as caught:
            call()
        assert caught.value.winerror == 1401
    assert face.GetMenuItemCount(hwnd) == -1 and face.GetMenuState(hwnd, 0, c.MF_BYPOSITION) == NOT_FOUND


def test_item_states_answer_what_they_were_before(face):
    bar, file = build(face)
    assert face.EnableMenuItem(bar, 102, c.MF_BYCOMMAND | c.MF_GRAYED) == c.MF_ENABLED
    assert face.EnableMenuItem(bar, 102, c.MF_BYCOMMAND | c.MF_ENABLED) == c.MF_GRAYED
    assert face.EnableMenuItem(bar, 1, c.MF_BYPOSITION | c.MF_DISABLED) == c.MF_ENABLED
    assert face.CheckMenuItem(file, 0, c.MF_BYPOSITION | c.MF_CHECKED) == c.MF_UNCHECKED
    assert face.CheckMenuItem(file, 101, c.MF_CHECKED) == c.MF_CHECKED
    assert face.EnableMenuItem(bar, 999, c.MF_GRAYED) == -1 and face.CheckMenuItem(bar, 999, 0) == NOT_FOUND
    assert face.GetMenuState(bar, 101, c.MF_BYCOMMAND) == c.MF_CHECKED
    assert face.GetMenuState(bar, 201, c.MF_BYCOMMAND) == c.MF_DISABLED
    assert face.GetMenuState(file, 2, c.MF_BYPOSITION) == c.MF_SEPARATOR
    # An item opening a submenu: the submenu's item count in the high byte.
    assert face.GetMenuState(bar, 0, c.MF_BYPOSITION) == (4 << 8) | c.MF_POPUP


def test_a_radio_check_marks_one_item_of_the_range(face):
    bar, file = build(face)
    face.CheckMenuItem(file, 103, c.MF_CHECKED)
    face.CheckMenuRadioItem(file, 101, 103, 102, c.MF_BYCOMMAND)
    states = [(e.id, e.type & c.MFT_RADIOCHECK, e.state & c.MF_CHECKED) for e in simdesk.menu(file)]
    assert states == [(101, 0, 0), (102, c.MFT_RADIOCHECK, c.MF_CHECKED), (0, 0, 0), (103, 0, 0)]
    face.CheckMenuRadioItem(file, 0, 1, 0, c.MF_BYPOSITION)
    assert [e.state & c.MF_CHECKED for e in simdesk.menu(file)] == [c.MF_CHECKED, 0, 0, 0]


def test_one_default_item_per_menu(face):
    bar, file = build(face)
    assert face.GetMenuDefaultItem(file, 0, 0) == NOT_FOUND
    face.SetMenuDefaultItem(file, 101, 0)
    face.SetMenuDefaultItem(file, 3, 1)
    assert (face.GetMenuDefaultItem(file, 0, 0), face.GetMenuDefaultItem(file, 1, 0)) == (103, 3)
    face.EnableMenuItem(file, 103, c.MF_GRAYED)
    assert face.GetMenuDefaultItem(file, 0, 0) == NOT_FOUND
    assert face.GetMenuDefaultItem(file, 0, c.GMDI_USEDISABLED) == 103
    face.SetMenuDefaultItem(file, NOT_FOUND, 0)
    assert face.GetMenuDefaultItem(file, 0, c.GMDI_USEDISABLED) == NOT_FOUND


def test_a_menu_that_holds_itself_ends_the_walks_into_submenus(face):
    bar, file = build(face)
    face.AppendMenu(file, c.MF_POPUP, bar, "&Loop")
    face.SetMenuDefaultItem(bar, 0, 1)
    face.SetMenuDefaultItem(file, 4, 1)
    assert face.GetMenuDefaultItem(bar, 1, c.GMDI_GOINTOPOPUPS) in (0, 4)  # it answers
    assert simdesk.menu(bar)[0].submenu[4].submenu is None
    face.DestroyMenu(bar)
    assert simdesk.menu(file) is None


def test_a_window_has_one_menu_bar_which_goes_with_it(face):
    hwnd = simdesk.create_window((0, 0, 300, 200))
    bar, _ = build(face, hwnd)
    assert face.GetMenu(hwnd) == bar == simdesk.menu_bar(hwnd)
    child = win32gui.CreateWindowEx(0, "Button", "OK", c.WS_CHILD, 0, 0, 50, 20, hwnd, 7, 0, None)
    with pytest.raises(pywintypes.error) as caught:
        face.SetMenu(child, bar)
    assert caught.value.winerror == 1436  # ERROR_CHILD_WINDOW_MENU
    assert face.GetMenu(child) == 7  # a child's "menu" is its id
    win32gui.DestroyWindow(hwnd)
    assert simdesk.menu(bar) is None


def test_a_menu_given_to_create_window_is_the_bar_from_the_start():
    seen = []

    def proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_CREATE:
            seen.append(win32gui.GetMenu(hwnd))
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    wc = win32gui.WNDCLASS()
    wc.lpszClassName, wc.lpfnWndProc = "WithMenu", proc
    win32gui.RegisterClass(wc)
    bar, _ = build(win32gui)
    hwnd = win32gui.CreateWindowEx(0, "WithMenu", "Menu", MENU, 0, 0, 300, 200, 0, bar, 0, None)
    assert seen == [bar] and simdesk.menu_bar(hwnd) == bar


def test_menu_strings_through_ctypes():
    bar, file = build(win32gui)
    get = user32("GetMenuStringW", ctypes.c_int, H, UINT, W.LPWSTR, ctypes.c_int, UINT)
    buffer = ctypes.create_unicode_buffer(4)
    assert get(bar, 103, buffer, 4, c.MF_BYCOMMAND) == 3 and buffer.value == "E&x"
    assert get(bar, 0, None, 0, c.MF_BYPOSITION) == len("&File")
    assert get(bar, 999, buffer, 4, c.MF_BYCOMMAND) == 0 and ctypes.WinDLL("kernel32").GetLastError() == 1456
    hilite = user32("HiliteMenuItem", BOOL, W.HWND, H, UINT, UINT)
    hwnd = simdesk.create_window((0, 0, 300, 200))
    assert hilite(hwnd, bar, 1, c.MF_BYPOSITION | c.MF_HILITE)
    assert simdesk.menu(bar)[1].state == c.MF_HILITE


@pytest.mark.parametrize("flags, what", [(c.MF_BITMAP, "MF_BITMAP"), (c.MF_OWNERDRAW, "MF_OWNERDRAW")])
def test_bitmaps_and_owner_drawn_items_are_not_modelled(face, flags, what):
    bar = face.CreateMenu()
    with pytest.raises(NotImplementedError, match=what):
        face.AppendMenu(bar, flags, 1, None)


# --- accelerators ---------------------------------------------------------------

ACCELS = ((c.FVIRTKEY, c.VK_F5, 101), (c.FVIRTKEY | c.FCONTROL, ord("O"), 102), (c.FVIRTKEY, c.VK_F3, 102),
          (0, ord("h"), 201), (c.FVIRTKEY, c.VK_F2, 500))


def accelerators(face_name):
    if face_name == "pywin32":
        return win32gui.CreateAcceleratorTable(ACCELS)
    table = (ACCEL * len(ACCELS))(*[ACCEL(*a) for a in ACCELS])
    return user32("CreateAcceleratorTableW", W.HACCEL, ctypes.POINTER(ACCEL), ctypes.c_int)(table, len(ACCELS))


def translate(face_name, hwnd, table, msg, wparam, lparam=0):
    if face_name == "pywin32":
        return win32gui.TranslateAccelerator(hwnd, table, (hwnd, msg, wparam, lparam, 0, (0, 0)))
    m = W.MSG(hwnd, msg, wparam, lparam, 0, W.POINT())
    return user32("TranslateAcceleratorW", ctypes.c_int, W.HWND, W.HACCEL, ctypes.POINTER(W.MSG))(hwnd, table, ctypes.byref(m))


MENU_MESSAGES = (c.WM_COMMAND, c.WM_INITMENU, c.WM_INITMENUPOPUP)


@pytest.mark.parametrize("face_name", FACES)
@pytest.mark.parametrize("msg, key, taken, sent", [
    (c.WM_KEYDOWN, c.VK_F5, 1, "init, popup, command 101"),
    (c.WM_KEYDOWN, ord("O"), 0, ""),  # the entry wants Ctrl down
    (c.WM_KEYDOWN, c.VK_F3, 1, "init, popup"),  # Open is grayed: no WM_COMMAND
    (c.WM_KEYUP, c.VK_F5, 0, ""),
    (c.WM_CHAR, ord("h"), 1, "init, command 201"),
    (c.WM_KEYDOWN, ord("H"), 0, ""),  # the entry is a character's
    (c.WM_KEYDOWN, c.VK_F2, 1, "command 500"),  # no item of the menu bar: no WM_INITMENU
])
def test_an_accelerator_sends_wm_command_with_1_in_the_high_word(face_name, msg, key, taken, sent):
    hwnd = simdesk.create_window((0, 0, 300, 200))
    bar, file = build(win32gui, hwnd)
    win32gui.EnableMenuItem(bar, 102, c.MF_GRAYED)
    table = accelerators(face_name)
    simdesk.clear_messages(hwnd)
    assert translate(face_name, hwnd, table, msg, key) == taken
    names = {c.WM_INITMENU: lambda w, l: "init" if w == bar else "init?",
             c.WM_INITMENUPOPUP: lambda w, l: "popup" if (w, l) == (file, 0) else "popup?",
             c.WM_COMMAND: lambda w, l: f"command {w & 0xFFFF}" if (w >> 16, l) == (1, 0) else "command?"}
    got = [names[m](w, l) for m, w, l in simdesk.messages(hwnd) if m in MENU_MESSAGES]
    assert ", ".join(got) == sent


def test_an_accelerator_table_is_copied_and_destroyed():
    table = accelerators("ctypes")
    copy = user32("CopyAcceleratorTableW", ctypes.c_int, W.HACCEL, ctypes.POINTER(ACCEL), ctypes.c_int)
    assert copy(table, None, 0) == len(ACCELS)
    out = (ACCEL * 2)()
    assert copy(table, out, 2) == 2
    assert [(a.fVirt, a.key, a.cmd) for a in out] == list(ACCELS[:2])
    assert win32gui.DestroyAcceleratorTable(table) == 1
    assert copy(table, None, 0) == 0 and ctypes.WinDLL("kernel32").GetLastError() == 1403
    assert win32gui.DestroyAcceleratorTable(table) == 0


def test_a_program_s_own_loop_turns_real_ctrl_o_into_the_command_of_its_menu():
    """A program on its own thread translates accelerators in its loop, as programs do; the script types Ctrl+O."""
    commands, ready, done, app = [], threading.Event(), threading.Event(), {}

    def proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_COMMAND:
            commands.append((wparam >> 16, wparam & 0xFFFF, lparam))
            done.set()
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    def program():
        wc = win32gui.WNDCLASS()
        wc.lpszClassName, wc.lpfnWndProc = "Editor", proc
        win32gui.RegisterClass(wc)
        bar, _ = build(win32gui)
        hwnd = win32gui.CreateWindowEx(0, "Editor", "Editor", MENU, 0, 0, 300, 200, 0, bar, 0, None)
        table = win32gui.CreateAcceleratorTable(ACCELS)
        app["hwnd"] = hwnd
        ready.set()
        while True:
            ok, msg = win32gui.GetMessage(0, 0, 0)
            if ok <= 0:
                return
            if not win32gui.TranslateAccelerator(hwnd, table, msg):
                win32gui.TranslateMessage(msg)
                win32gui.DispatchMessage(msg)

    thread = threading.Thread(target=program, daemon=True)
    thread.start()
    assert ready.wait(10)
    win32gui.SetForegroundWindow(app["hwnd"])
    for vk, flags in ((c.VK_CONTROL, 0), (ord("O"), 0), (ord("O"), c.KEYEVENTF_KEYUP), (c.VK_CONTROL, c.KEYEVENTF_KEYUP)):
        win32api.keybd_event(vk, 0, flags, 0)
    assert done.wait(10)
    win32gui.PostThreadMessage(thread.native_id, c.WM_QUIT, 0, 0)
    thread.join(10)
    assert not thread.is_alive() and commands == [(1, 102, 0)]


def test_a_menu_bar_takes_its_row_from_the_client_area_and_shows_in_the_frame_and_the_tree(click):
    sizes, clicks = [], []

    def proc(hwnd, msg, wparam, lparam):
        if msg == c.WM_SIZE:
            sizes.append(lparam)
        if msg == c.WM_NCLBUTTONDOWN:
            clicks.append(wparam)
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    wc = win32gui.WNDCLASS()
    wc.lpszClassName, wc.lpfnWndProc = "Notes", proc
    win32gui.RegisterClass(wc)
    hwnd = win32gui.CreateWindowEx(0, "Notes", "Notes", MENU, 100, 100, 400, 300, 0, 0, 0, None)
    before = win32gui.GetClientRect(hwnd)
    bar, _ = build(win32gui, hwnd)
    height = win32api.GetSystemMetrics(c.SM_CYMENU)
    assert height == 20 and win32gui.GetClientRect(hwnd) == (0, 0, before[2], before[3] - height)
    assert sizes[-1] == win32api.MAKELONG(before[2], before[3] - height)  # SetMenu changed the frame
    client_top = win32gui.ClientToScreen(hwnd, (0, 0))[1]
    ok, file_rect = win32gui.GetMenuItemRect(hwnd, bar, 0)
    ok2, help_rect = win32gui.GetMenuItemRect(hwnd, bar, 1)
    assert ok == ok2 == 1 and file_rect[2] == help_rect[0] and file_rect[1] == client_top - height
    with pytest.raises(pywintypes.error):
        win32gui.GetMenuItemRect(hwnd, bar, 2)
    # The tree: the bar before the children, its items named without the mnemonic.
    bar_element = simdesk.element(hwnd).GetChildren()[0]
    assert bar_element.ControlType == "MenuBarControl"
    items = bar_element.GetChildren()
    assert [(i.ControlType, i.Name) for i in items] == [("MenuItemControl", "File"), ("MenuItemControl", "Help")]
    assert tuple(items[1].BoundingRectangle) == help_rect
    # Painted in the frame: the bar's colour where there is no text, something darker in the label.
    shot = simdesk.screenshot(file_rect)
    row = [shot.getpixel((x, shot.height // 2)) for x in range(shot.width)]
    assert row[0] == (0xF0, 0xF0, 0xF0) and min(p[0] for p in row) < 0x80
    # A click on the bar is a non-client click on the menu (HTMENU).
    click(((help_rect[0] + help_rect[2]) // 2, (help_rect[1] + help_rect[3]) // 2))
    assert clicks == [c.HTMENU]
