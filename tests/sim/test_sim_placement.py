"""Window placement, coordinates and features: minimising, maximising and
restoring with their messages, SetWindowPlacement, MapWindowPoints,
AdjustWindowRectEx against the frames windows get, the frame metrics, window
properties, layered windows in captures and hit testing, FlashWindow."""

import ctypes
import threading
from ctypes import wintypes as W

import pytest
import simdesk
import win32api
import win32con as c
import win32gui

WAIT = 10  # seconds any wait of a test may last before it fails
GONE = 0xDEAD0
SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE = 0xF020, 0xF030, 0xF120
SM_CXPADDEDBORDER = 92  # as the SDK headers define it; pywin32 has no name for it
user32 = ctypes.WinDLL("user32")
kernel32 = ctypes.WinDLL("kernel32")


def fn(name, restype, *argtypes):
    function = getattr(user32, name)
    function.restype, function.argtypes = restype, argtypes
    return function


MapWindowPoints = fn("MapWindowPoints", ctypes.c_int, W.HWND, W.HWND, ctypes.POINTER(W.POINT), W.UINT)
AdjustWindowRectEx = fn("AdjustWindowRectEx", W.BOOL, ctypes.POINTER(W.RECT), W.DWORD, W.BOOL, W.DWORD)
SetPropW = fn("SetPropW", W.BOOL, W.HWND, W.LPCWSTR, W.HANDLE)
GetPropW = fn("GetPropW", W.HANDLE, W.HWND, W.LPCWSTR)
RemovePropW = fn("RemovePropW", W.HANDLE, W.HWND, W.LPCWSTR)
SetPropAtom = fn("SetPropW", W.BOOL, W.HWND, ctypes.c_void_p, W.HANDLE)
PROPENUMPROCW = ctypes.WINFUNCTYPE(W.BOOL, W.HWND, ctypes.c_void_p, W.HANDLE)
EnumPropsW = fn("EnumPropsW", ctypes.c_int, W.HWND, PROPENUMPROCW)
ShowWindowAsync = fn("ShowWindowAsync", W.BOOL, W.HWND, ctypes.c_int)
GetLastError = kernel32.GetLastError
SetLastError = kernel32.SetLastError


def program(style=c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE, rect=(100, 100, 400, 300), exstyle=0, seen=None):
    """A window of a class of its own, whose procedure records what it gets."""
    name = f"Placement{len(simdesk.z_order())}"

    def proc(hwnd, msg, wparam, lparam):
        if seen is not None:
            seen.append((msg, wparam))
        return win32gui.DefWindowProc(hwnd, msg, wparam, lparam)

    wc = win32gui.WNDCLASS()
    wc.lpszClassName, wc.lpfnWndProc = name, proc
    win32gui.RegisterClass(wc)
    x, y, right, bottom = rect
    return win32gui.CreateWindowEx(exstyle, name, "Placed", style, x, y, right - x, bottom - y, 0, 0, 0, None)


# --- minimise, maximise, restore -------------------------------------------------------------

@pytest.mark.parametrize("command, iconic, zoomed, size_kind", [
    (SC_MINIMIZE, 1, 0, c.SIZE_MINIMIZED),
    (SC_MAXIMIZE, 0, 1, c.SIZE_MAXIMIZED),
])
def test_system_commands_minimise_maximise_and_restore_with_their_messages(command, iconic, zoomed, size_kind):
    seen = []
    hwnd = program(seen=seen)
    win32gui.SendMessage(hwnd, c.WM_SYSCOMMAND, command, 0)
    assert (win32gui.IsIconic(hwnd), user32.IsIconic(hwnd), user32.IsZoomed(hwnd)) == (iconic, iconic, zoomed)
    assert (c.WM_SIZE, size_kind) in seen
    assert win32gui.GetWindowPlacement(hwnd)[1] == (c.SW_SHOWMINIMIZED if iconic else c.SW_SHOWMAXIMIZED)
    seen.clear()
    win32gui.SendMessage(hwnd, c.WM_SYSCOMMAND, SC_RESTORE, 0)
    assert (win32gui.IsIconic(hwnd), user32.IsZoomed(hwnd)) == (0, 0)
    assert (c.WM_SIZE, c.SIZE_RESTORED) in seen
    assert win32gui.GetWindowRect(hwnd) == (100, 100, 400, 300)


def test_set_window_placement_keeps_the_normal_rectangle_of_a_maximised_window_for_its_restore():
    hwnd = program()
    win32gui.SetWindowPlacement(hwnd, (0, c.SW_SHOWMAXIMIZED, (-1, -1), (-1, -1), (50, 60, 250, 160)))
    assert user32.IsZoomed(hwnd)
    assert win32gui.GetWindowPlacement(hwnd)[4] == (50, 60, 250, 160)
    win32gui.SetWindowPlacement(hwnd, (0, c.SW_SHOWMAXIMIZED, (-1, -1), (-1, -1), (70, 80, 370, 280)))
    win32gui.ShowWindow(hwnd, c.SW_RESTORE)
    assert win32gui.GetWindowRect(hwnd) == (70, 80, 370, 280)


def test_set_window_placement_refuses_a_wrong_length():
    class WINDOWPLACEMENT(ctypes.Structure):
        _fields_ = [("length", W.UINT), ("flags", W.UINT), ("showCmd", W.UINT), ("ptMinPosition", W.POINT),
                    ("ptMaxPosition", W.POINT), ("rcNormalPosition", W.RECT)]

    hwnd = program()
    placement = WINDOWPLACEMENT(length=0, showCmd=c.SW_SHOWMINIMIZED)
    assert user32.SetWindowPlacement(hwnd, ctypes.byref(placement)) == 0
    assert GetLastError() == 87  # ERROR_INVALID_PARAMETER
    assert not win32gui.IsIconic(hwnd)


def test_show_window_async_minimises_another_threads_window():
    made, release = threading.Event(), threading.Event()
    app = {}

    def build():
        app["hwnd"] = program()
        made.set()

    simdesk.start_app(build)
    assert made.wait(WAIT)
    assert ShowWindowAsync(app["hwnd"], c.SW_MINIMIZE) == 1
    assert win32gui.IsIconic(app["hwnd"])
    assert ShowWindowAsync(GONE, c.SW_MINIMIZE) == 0 and GetLastError() == 1400
    release.set()


# --- coordinates -------------------------------------------------------------------------------

def test_map_window_points_moves_points_between_client_areas_and_the_screen():
    parent = program(rect=(100, 100, 500, 400))
    child = win32gui.CreateWindowEx(0, "Static", "", c.WS_CHILD | c.WS_VISIBLE, 20, 30, 100, 50, parent, 1, 0, None)
    origin = {0: (0, 0), parent: win32gui.ClientToScreen(parent, (0, 0)), child: win32gui.ClientToScreen(child, (0, 0))}
    desktop = win32gui.GetDesktopWindow()
    for source, target in ((child, parent), (parent, child), (child, 0), (0, parent), (parent, desktop)):
        points = (W.POINT * 2)(W.POINT(1, 2), W.POINT(-5, 7))
        answer = MapWindowPoints(source, target, points, 2)
        dx = origin[source][0] - origin.get(target, (0, 0))[0]
        dy = origin[source][1] - origin.get(target, (0, 0))[1]
        assert [(p.x, p.y) for p in points] == [(1 + dx, 2 + dy), (-5 + dx, 7 + dy)]
        assert (ctypes.c_short(answer & 0xFFFF).value, ctypes.c_short(answer >> 16 & 0xFFFF).value) == (dx, dy)
    SetLastError(0)
    assert MapWindowPoints(GONE, 0, (W.POINT * 1)(), 1) == 0 and GetLastError() == 1400


@pytest.mark.parametrize("style, exstyle", [
    (c.WS_OVERLAPPEDWINDOW, 0),
    (c.WS_CAPTION | c.WS_SYSMENU, 0),
    (c.WS_POPUP | c.WS_BORDER, 0),
    (c.WS_POPUP | c.WS_THICKFRAME, c.WS_EX_CLIENTEDGE),
    (c.WS_POPUP, c.WS_EX_DLGMODALFRAME | c.WS_EX_STATICEDGE),
    (c.WS_POPUP, 0),
])
def test_adjust_window_rect_gives_the_window_whose_client_area_is_asked_for(style, exstyle):
    wanted = W.RECT(200, 150, 520, 390)
    assert AdjustWindowRectEx(ctypes.byref(wanted), style, False, exstyle) == 1
    rect = (wanted.left, wanted.top, wanted.right, wanted.bottom)
    hwnd = program(style=style | c.WS_VISIBLE, exstyle=exstyle, rect=rect)
    assert win32gui.GetClientRect(hwnd) == (0, 0, 320, 240)
    assert win32gui.ClientToScreen(hwnd, (0, 0)) == (200, 150)


def test_frame_metrics_are_the_frames_windows_get():
    m = win32api.GetSystemMetrics
    r = W.RECT(0, 0, 0, 0)
    AdjustWindowRectEx(ctypes.byref(r), c.WS_OVERLAPPEDWINDOW, True, 0)
    side = m(c.SM_CXSIZEFRAME) + m(SM_CXPADDEDBORDER)
    assert (r.left, r.top, r.right, r.bottom) == (-side, -(side + m(c.SM_CYCAPTION) + m(c.SM_CYMENU)), side, side)
    r = W.RECT(0, 0, 0, 0)
    AdjustWindowRectEx(ctypes.byref(r), c.WS_CAPTION, False, c.WS_EX_CLIENTEDGE)
    assert r.left == -(m(c.SM_CXFIXEDFRAME) + m(c.SM_CXEDGE))
    assert m(c.SM_CXVSCROLL) == m(c.SM_CYHSCROLL) == m(c.SM_CYVSCROLL) == m(c.SM_CXHSCROLL) > 0
    assert (m(c.SM_CXFULLSCREEN), m(c.SM_CYFULLSCREEN)) == (m(c.SM_CXSCREEN), m(c.SM_CYSCREEN) - m(c.SM_CYCAPTION))
    hwnd = program()
    win32gui.ShowWindow(hwnd, c.SW_MINIMIZE)
    left, top, right, bottom = win32gui.GetWindowRect(hwnd)
    assert (right - left, bottom - top) == (m(c.SM_CXMINIMIZED), m(c.SM_CYMINIMIZED))
    for index in (c.SM_CXBORDER, c.SM_CYCAPTION, c.SM_CYMENU, c.SM_CXVSCROLL, c.SM_CXSIZEFRAME):
        assert user32.GetSystemMetrics(index) == m(index) > 0


# --- properties -------------------------------------------------------------------------------

def test_window_properties_are_set_read_removed_and_enumerated():
    hwnd = program()
    assert SetPropW(hwnd, "Owner", 11) == 1
    assert SetPropAtom(hwnd, 0x1234, 22) == 1
    assert SetPropW(hwnd, "OWNER", 33) == 1  # names match without regard to case, as atoms do
    assert (GetPropW(hwnd, "owner"), GetPropW(hwnd, "Missing")) == (33, None)
    seen = []

    def each(h, name, data):
        seen.append((h, name if name < 0x10000 else ctypes.wstring_at(name), data))
        return True

    assert EnumPropsW(hwnd, PROPENUMPROCW(each)) == 1
    assert seen == [(hwnd, 0x1234, 22), (hwnd, "Owner", 33)]
    py_seen = []
    assert win32gui.EnumPropsEx(hwnd, lambda *a: py_seen.append(a), "param") is None
    assert py_seen == [(hwnd, 0x1234, 22, "param"), (hwnd, "Owner", 33, "param")]
    assert RemovePropW(hwnd, "Owner") == 33 and RemovePropW(hwnd, "Owner") is None
    SetLastError(0)
    assert GetPropW(GONE, "Owner") is None and GetLastError() == 1400
    assert SetPropW(hwnd, "", 1) == 0 and GetLastError() == 87
    win32gui.DestroyWindow(hwnd)
    assert EnumPropsW(hwnd, PROPENUMPROCW(each)) == -1


# --- layered windows ----------------------------------------------------------------------

def screen_pixel(x, y):
    """The screen's pixel at (x, y) as a GDI capture reads it: (r, g, b)."""
    screen = win32gui.GetDC(0)
    dc = win32gui.CreateCompatibleDC(screen)
    bitmap = win32gui.CreateCompatibleBitmap(screen, 1, 1)
    old = win32gui.SelectObject(dc, bitmap)
    win32gui.BitBlt(dc, 0, 0, 1, 1, screen, x, y, c.SRCCOPY)
    bits = simdesk._core.GetBitmapBits(bitmap)
    win32gui.SelectObject(dc, old)
    win32gui.DeleteObject(bitmap)
    win32gui.DeleteDC(dc)
    win32gui.ReleaseDC(0, screen)
    return bits[2], bits[1], bits[0]


def test_layered_windows_are_seen_and_hit_tested_as_windows_composes_them():
    from PIL import Image

    below = simdesk.create_window((0, 0, 400, 300), title="Below")
    simdesk.paint(below, Image.new("RGB", (400, 300), (0, 0, 200)))
    top = program(style=c.WS_POPUP | c.WS_VISIBLE, rect=(50, 50, 250, 150), exstyle=c.WS_EX_LAYERED)
    picture = Image.new("RGB", (200, 100), (255, 0, 255))  # the key colour on the left half
    picture.paste((200, 0, 0), (100, 0, 200, 100))
    simdesk.paint(top, picture)

    win32gui.SetLayeredWindowAttributes(top, win32api.RGB(255, 0, 255), 255, c.LWA_COLORKEY)
    assert win32gui.GetLayeredWindowAttributes(top) == (win32api.RGB(255, 0, 255), 255, c.LWA_COLORKEY)
    assert screen_pixel(60, 60) == (0, 0, 200)  # the key: what lies below shows
    assert screen_pixel(200, 60) == (200, 0, 0)
    assert win32gui.WindowFromPoint((60, 60)) == below  # and clicks go through
    assert win32gui.WindowFromPoint((200, 60)) == top

    win32gui.SetLayeredWindowAttributes(top, 0, 128, c.LWA_ALPHA)
    assert screen_pixel(200, 60) == (100, 0, 100)  # half of each
    assert win32gui.WindowFromPoint((60, 60)) == top
    win32gui.SetLayeredWindowAttributes(top, 0, 0, c.LWA_ALPHA)
    assert screen_pixel(200, 60) == (0, 0, 200)
    assert win32gui.WindowFromPoint((200, 60)) == below


def test_layered_attributes_need_the_layered_style():
    plain = program()
    with pytest.raises(win32gui.error) as raised:
        win32gui.SetLayeredWindowAttributes(plain, 0, 10, c.LWA_ALPHA)
    assert raised.value.winerror == 87
    layered = program(exstyle=c.WS_EX_LAYERED)
    with pytest.raises(win32gui.error):  # not set yet
        win32gui.GetLayeredWindowAttributes(layered)


# --- flashing ------------------------------------------------------------------------------

def test_flash_window_turns_the_caption_over_and_back():
    hwnd = program()
    assert win32gui.GetForegroundWindow() == hwnd
    assert win32gui.FlashWindow(hwnd, True) == 1  # drawn active before
    assert win32gui.FlashWindow(hwnd, True) == 0  # turned over
    assert win32gui.FlashWindow(hwnd, False) == 1
    assert win32gui.FlashWindowEx(hwnd, c.FLASHW_ALL, 3, 0) == 1
    assert win32gui.FlashWindowEx(hwnd, c.FLASHW_STOP, 0, 0) == 0
    assert win32gui.FlashWindow(hwnd, False) == 1
    assert win32gui.FlashWindow(GONE, True) == 0
