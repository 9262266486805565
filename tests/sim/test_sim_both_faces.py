"""Both faces, every call: each Windows function that pywin32 and the DLLs both have is run through
win32gui/win32api/win32clipboard and through ctypes on the same scene, and the two must agree on the
answer, the last error and what the call did to the desktop."""

import ctypes
from ctypes import wintypes as W
from typing import Any, Callable, NamedTuple

import pytest

import pywintypes
import simdesk
import win32api
import win32clipboard
import win32con as c
import win32gui
import win32process

SM_CYCAPTION, HORZRES, BITSPIXEL, LOGPIXELSX = 4, 8, 12, 88  # as the SDK headers define them
FAIL = "failed"  # what a failed call gave: pywin32 raised, or the C function answered its failure value
GONE = 0xDEAD0  # a handle no window has
THREAD = "the calling thread"  # its id, read when the call runs


def fn(dll: str, name: str, restype: Any, *argtypes: Any) -> Callable[..., Any]:
    """A function of a DLL declared as a careful script declares it."""
    function = getattr(ctypes.WinDLL(dll), name)
    function.restype, function.argtypes = restype, argtypes
    return function


kernel32_GetLastError = fn("kernel32", "GetLastError", W.DWORD)
kernel32_SetLastError = fn("kernel32", "SetLastError", None, W.DWORD)
H, HDC, INT, UINT, BOOL, DWORD, LPARAM = W.HWND, W.HDC, ctypes.c_int, W.UINT, W.BOOL, W.DWORD, W.LPARAM
WNDENUMPROC = ctypes.WINFUNCTYPE(BOOL, H, LPARAM)


def u(name: str, restype: Any, *argtypes: Any) -> Callable[..., Any]:
    return fn("user32", name, restype, *argtypes)


def g(name: str, restype: Any, *argtypes: Any) -> Callable[..., Any]:
    return fn("gdi32", name, restype, *argtypes)


def k(name: str, restype: Any, *argtypes: Any) -> Callable[..., Any]:
    return fn("kernel32", name, restype, *argtypes)


class WINDOWPLACEMENT(ctypes.Structure):
    _fields_ = [("length", UINT), ("flags", UINT), ("showCmd", UINT), ("ptMinPosition", W.POINT),
                ("ptMaxPosition", W.POINT), ("rcNormalPosition", W.RECT)]


def handle(value: Any) -> int:
    """A handle result as an int: ctypes gives None for a null c_void_p."""
    return value or 0


def checked(result: Any, value: Any = None) -> Any:
    """A C result whose 0 is failure (what pywin32 raises for); None on success
    where pywin32 returns None, else `value`."""
    return FAIL if not result else value


def value_or_fail(result: Any) -> Any:
    """A C result whose 0 is failure, which pywin32 raises for; else the result."""
    return result or FAIL


def unless_error(result: Any) -> Any:
    """A C result whose 0 may be an answer: it failed only if it set the last error."""
    return FAIL if not result and kernel32_GetLastError() else result


def rect(r: W.RECT) -> tuple[int, int, int, int]:
    return (r.left, r.top, r.right, r.bottom)


def point(p: W.POINT) -> tuple[int, int]:
    return (p.x, p.y)


# --- the ctypes face's calls, as a script writes them ------------------------------------------

def c_rect(name: str) -> Callable[[int], Any]:
    call = u(name, BOOL, H, ctypes.POINTER(W.RECT))

    def get(hwnd: int) -> Any:
        r = W.RECT()
        return checked(call(hwnd, ctypes.byref(r)), rect(r))

    return get


def c_point(name: str) -> Callable[[int, tuple[int, int]], Any]:
    call = u(name, BOOL, H, ctypes.POINTER(W.POINT))

    def convert(hwnd: int, xy: tuple[int, int]) -> Any:
        p = W.POINT(*xy)
        return checked(call(hwnd, ctypes.byref(p)), point(p))

    return convert


def c_placement(hwnd: int) -> Any:
    p = WINDOWPLACEMENT(length=ctypes.sizeof(WINDOWPLACEMENT))
    ok = u("GetWindowPlacement", BOOL, H, ctypes.POINTER(WINDOWPLACEMENT))(hwnd, ctypes.byref(p))
    return checked(ok, (p.flags, p.showCmd, point(p.ptMinPosition), point(p.ptMaxPosition), rect(p.rcNormalPosition)))


def c_set_placement(hwnd: int, command: int, normal: tuple[int, int, int, int]) -> Any:
    p = WINDOWPLACEMENT(length=ctypes.sizeof(WINDOWPLACEMENT), showCmd=command, ptMinPosition=W.POINT(-1, -1),
                        ptMaxPosition=W.POINT(-1, -1), rcNormalPosition=W.RECT(*normal))
    return checked(u("SetWindowPlacement", BOOL, H, ctypes.POINTER(WINDOWPLACEMENT))(hwnd, ctypes.byref(p)))


FLASHW_ALL = 3  # as the SDK headers define it


class FLASHWINFO(ctypes.Structure):
    _fields_ = [("cbSize", UINT), ("hwnd", H), ("dwFlags", DWORD), ("uCount", UINT), ("dwTimeout", DWORD)]


def c_flash(hwnd: int, flags: int, count: int, timeout: int) -> Any:
    info = FLASHWINFO(ctypes.sizeof(FLASHWINFO), hwnd, flags, count, timeout)
    return u("FlashWindowEx", BOOL, ctypes.POINTER(FLASHWINFO))(ctypes.byref(info))


def layered_first(hwnd: int) -> bool:
    """The window made layered (through ctypes, the same for both faces), if it is one."""
    u("SetWindowLongW", W.LONG, H, INT, W.LONG)(hwnd, c.GWL_EXSTYLE, c.WS_EX_LAYERED)
    kernel32_SetLastError(0)
    return True


def set_layered_first(hwnd: int, *attributes: int) -> bool:
    layered_first(hwnd)
    if attributes:
        u("SetLayeredWindowAttributes", BOOL, H, DWORD, W.BYTE, DWORD)(hwnd, *attributes)
    kernel32_SetLastError(0)
    return True


def c_get_layered(hwnd: int) -> Any:
    key, alpha, flags = DWORD(), W.BYTE(), DWORD()
    call = u("GetLayeredWindowAttributes", BOOL, H, ctypes.POINTER(DWORD), ctypes.POINTER(W.BYTE), ctypes.POINTER(DWORD))
    return checked(call(hwnd, ctypes.byref(key), ctypes.byref(alpha), ctypes.byref(flags)), (key.value, alpha.value, flags.value))


def set_props(hwnd: int) -> None:
    """Properties set through ctypes (pywin32 has no SetProp): a string name and an integer atom."""
    u("SetPropW", BOOL, H, W.LPCWSTR, W.HANDLE)(hwnd, "Name", 5)
    u("SetPropW", BOOL, H, ctypes.c_void_p, W.HANDLE)(hwnd, 0x2345, 6)
    kernel32_SetLastError(0)


PROPENUMPROCEXW = ctypes.WINFUNCTYPE(BOOL, H, ctypes.c_void_p, W.HANDLE, ctypes.c_size_t)


def py_enum_props(hwnd: int) -> Any:
    set_props(hwnd)
    seen: list[tuple] = []
    return py("EnumPropsEx")(hwnd, lambda *a: seen.append(a), 9), seen


def c_enum_props(hwnd: int) -> Any:
    set_props(hwnd)
    seen: list[tuple] = []

    def each(h: int, name: int, data: int, param: int) -> bool:
        seen.append((handle(h), name if name < 0x10000 else ctypes.wstring_at(name), data or 0, param))
        return True

    result = u("EnumPropsExW", INT, H, PROPENUMPROCEXW, LPARAM)(hwnd, PROPENUMPROCEXW(each), 9)
    return FAIL if result == -1 and kernel32_GetLastError() else (None, seen)


def c_text(name: str, zero_fails: bool = False) -> Callable[[int], Any]:
    call = u(name, INT, H, W.LPWSTR, INT)

    def get(hwnd: int) -> Any:
        buffer = ctypes.create_unicode_buffer(256)
        copied = call(hwnd, buffer, 256)
        return FAIL if zero_fails and not copied else buffer.value

    return get


def c_thread_process(hwnd: int) -> Any:
    process = DWORD()
    thread = u("GetWindowThreadProcessId", DWORD, H, ctypes.POINTER(DWORD))(hwnd, ctypes.byref(process))
    return checked(thread, [thread, process.value])


def c_enum(name: str, *parent: int, stop_after: int = 0) -> Any:
    seen: list[int] = []

    def callback(hwnd: int, extra: int) -> bool:
        seen.append(handle(hwnd))
        return not stop_after or len(seen) < stop_after

    proc = WNDENUMPROC(callback)
    if name == "EnumWindows":
        result = u(name, BOOL, WNDENUMPROC, LPARAM)(proc, 0)
    elif name == "EnumThreadWindows":
        result = u(name, BOOL, DWORD, WNDENUMPROC, LPARAM)(*parent, proc, 0)
    else:
        result = u(name, BOOL, H, WNDENUMPROC, LPARAM)(*parent, proc, 0)
    # pywin32 raises only when the call failed with an error; stopping sets none.
    return FAIL if result == 0 and kernel32_GetLastError() else (None, seen)


def py_enum(function: Callable[..., Any], *parent: int, stop_after: int = 0) -> Any:
    seen: list[int] = []

    def callback(hwnd: int, extra: Any) -> bool:
        seen.append(hwnd)
        return not stop_after or len(seen) < stop_after

    return function(*parent, callback, None), seen


def c_cursor() -> Any:
    p = W.POINT()
    return checked(u("GetCursorPos", BOOL, ctypes.POINTER(W.POINT))(ctypes.byref(p)), point(p))


def c_clipboard_text() -> Any:
    data = handle(u("GetClipboardData", W.HANDLE, UINT)(c.CF_UNICODETEXT))
    if not data:
        return FAIL
    lock, unlock = k("GlobalLock", ctypes.c_void_p, W.HGLOBAL), k("GlobalUnlock", BOOL, W.HGLOBAL)
    size = k("GlobalSize", ctypes.c_size_t, W.HGLOBAL)(data)
    text = ctypes.string_at(lock(data), size).decode("utf-16-le").split("\0", 1)[0]  # UTF-16, as Windows stores it
    unlock(data)
    return text


def c_set_clipboard_text(text: str) -> Any:
    data = (text + "\0").encode("utf-16-le")
    block = handle(k("GlobalAlloc", W.HGLOBAL, UINT, ctypes.c_size_t)(c.GMEM_MOVEABLE, len(data)))
    lock, unlock = k("GlobalLock", ctypes.c_void_p, W.HGLOBAL), k("GlobalUnlock", BOOL, W.HGLOBAL)
    ctypes.memmove(lock(block), data, len(data))
    unlock(block)
    return checked(handle(u("SetClipboardData", W.HANDLE, UINT, W.HANDLE)(c.CF_UNICODETEXT, block)), "set")


def c_capture(hwnd: int, through: str) -> Any:
    """A window's capture by GDI: the bits of its picture, through one face's calls."""
    get_dc, release = u("GetWindowDC", HDC, H), u("ReleaseDC", INT, H, HDC)
    memory_dc, bitmap = g("CreateCompatibleDC", HDC, HDC), g("CreateCompatibleBitmap", W.HBITMAP, HDC, INT, INT)
    select, blit = g("SelectObject", W.HGDIOBJ, HDC, W.HGDIOBJ), g("BitBlt", BOOL, HDC, INT, INT, INT, INT, HDC, INT, INT, DWORD)
    bits_of, delete_dc, delete = g("GetBitmapBits", W.LONG, W.HBITMAP, W.LONG, ctypes.c_void_p), g("DeleteDC", BOOL, HDC), g("DeleteObject", BOOL, W.HGDIOBJ)
    window_dc = handle(get_dc(hwnd))
    dc = handle(memory_dc(window_dc))
    picture = handle(bitmap(window_dc, 40, 20))
    old = handle(select(dc, picture))
    if through == "BitBlt":
        done = blit(dc, 0, 0, 40, 20, window_dc, 0, 0, c.SRCCOPY)
    else:
        done = u("PrintWindow", BOOL, H, HDC, UINT)(hwnd, dc, 0)
    bits = ctypes.create_string_buffer(40 * 20 * 4)
    copied = bits_of(picture, len(bits), bits)
    select(dc, old)
    return (done, bits.raw[:copied], delete(picture), delete_dc(dc), release(hwnd, window_dc))


def py_capture(hwnd: int, through: str) -> Any:
    window_dc = win32gui.GetWindowDC(hwnd)
    dc = win32gui.CreateCompatibleDC(window_dc)
    picture = win32gui.CreateCompatibleBitmap(window_dc, 40, 20)
    old = win32gui.SelectObject(dc, picture)
    if through == "BitBlt":
        done = win32gui.BitBlt(dc, 0, 0, 40, 20, window_dc, 0, 0, c.SRCCOPY) is None
    else:
        done = py("PrintWindow")(hwnd, dc, 0)
    bits = simdesk._core.GetBitmapBits(picture)
    win32gui.SelectObject(dc, old)
    deleted = win32gui.DeleteObject(picture) is None
    return (int(done), bits, int(deleted), win32gui.DeleteDC(dc), win32gui.ReleaseDC(hwnd, window_dc))


def py(name: str) -> Callable[..., Any]:
    """pywin32's function of that name, from the module that has it (the
    core's builtin where pywin32 has it as a method of win32ui's objects)."""
    for module in (win32gui, win32api, win32process, win32clipboard):
        if name in vars(module):
            return vars(module)[name]
    return getattr(simdesk._core, name)


def c_send_text(hwnd: int, msg: int, wparam: int, text: str) -> Any:
    return u("SendMessageW", LPARAM, H, UINT, W.WPARAM, W.LPCWSTR)(hwnd, msg, wparam, text)


def py_get_text(hwnd: int, size: int) -> Any:
    buffer = bytearray(2 * size)
    copied = py("SendMessage")(hwnd, c.WM_GETTEXT, size, buffer)
    return copied, bytes(buffer).decode("utf-16-le").split("\0", 1)[0]


def c_get_text(hwnd: int, size: int) -> Any:
    buffer = ctypes.create_unicode_buffer(size)
    copied = u("SendMessageW", LPARAM, H, UINT, W.WPARAM, W.LPWSTR)(hwnd, c.WM_GETTEXT, size, buffer)
    return copied, buffer.value


class SCROLLINFO(ctypes.Structure):
    _fields_ = [("cbSize", UINT), ("fMask", UINT), ("nMin", INT), ("nMax", INT), ("nPage", UINT), ("nPos", INT),
                ("nTrackPos", INT)]


SB_CTL, SIF_ALL, SBS_VERT, EM_GETLINE = 2, 0x17, 1, 0xC4  # as the SDK headers define them


def c_set_scroll_info(hwnd: int, bar: int, fields: tuple, redraw: bool) -> Any:
    info = SCROLLINFO(ctypes.sizeof(SCROLLINFO), *fields)
    return unless_error(u("SetScrollInfo", INT, H, INT, ctypes.POINTER(SCROLLINFO), BOOL)(hwnd, bar, ctypes.byref(info), redraw))


def c_get_scroll_info(hwnd: int, bar: int, mask: int) -> Any:
    info = SCROLLINFO(ctypes.sizeof(SCROLLINFO), mask)
    got = u("GetScrollInfo", BOOL, H, INT, ctypes.POINTER(SCROLLINFO))(hwnd, bar, ctypes.byref(info))
    return checked(got, (info.fMask, info.nMin, info.nMax, info.nPage, info.nPos, info.nTrackPos))


def c_edit_get_line(hwnd: int, line: int, size: int) -> Any:
    buffer = ctypes.create_unicode_buffer(max(size, 1))
    ctypes.memmove(buffer, ctypes.byref(W.WORD(size)), 2)
    copied = u("SendMessageW", LPARAM, H, UINT, W.WPARAM, W.LPWSTR)(hwnd, EM_GETLINE, line, buffer)
    return buffer[:copied]


def c_send_timeout(hwnd: int, msg: int, wparam: int, lparam: int, flags: int, timeout: int) -> Any:
    result = LPARAM()
    call = u("SendMessageTimeoutW", LPARAM, H, UINT, W.WPARAM, LPARAM, UINT, UINT, ctypes.POINTER(LPARAM))
    return checked(call(hwnd, msg, wparam, lparam, flags, timeout, ctypes.byref(result)), (1, result.value))


def message(found: int, msg: tuple) -> tuple:
    """What a message loop call retrieved; the time is the clock's."""
    hwnd, number, wparam, lparam, _time, pt = msg
    return (found, (hwnd, number, wparam, lparam, pt))


def c_message(found: int, m: "W.MSG") -> tuple:
    return message(found, (handle(m.hWnd), m.message, m.wParam, m.lParam, m.time, (m.pt.x, m.pt.y)))


def py_loop(before: Callable[[], Any], retrieve: str, then: str = "") -> Any:
    """Something queued through pywin32, retrieved by GetMessage or PeekMessage, then translated or dispatched."""
    before()
    if retrieve == "GetMessage":
        got = message(*py("GetMessage")(0, 0, 0))
    else:
        got = message(*py("PeekMessage")(0, 0, 0, c.PM_REMOVE))
    msg = (got[1][0], got[1][1], got[1][2], got[1][3], 0, got[1][4])
    done = py(then)(msg) if then else None
    return got, done


def c_loop(before: Callable[[], Any], retrieve: str, then: str = "") -> Any:
    before()
    m = W.MSG()
    if retrieve == "GetMessage":
        got = c_message(u("GetMessageW", BOOL, ctypes.POINTER(W.MSG), H, UINT, UINT)(ctypes.byref(m), 0, 0, 0), m)
    else:
        peek = u("PeekMessageW", BOOL, ctypes.POINTER(W.MSG), H, UINT, UINT, UINT)
        got = c_message(peek(ctypes.byref(m), 0, 0, 0, c.PM_REMOVE), m)
    if then == "TranslateMessage":
        done = u("TranslateMessage", BOOL, ctypes.POINTER(W.MSG))(ctypes.byref(m))
    elif then == "DispatchMessage":
        done = u("DispatchMessageW", LPARAM, ctypes.POINTER(W.MSG))(ctypes.byref(m))
    else:
        done = None
    return got, done


WNDPROC = ctypes.WINFUNCTYPE(LPARAM, H, UINT, W.WPARAM, LPARAM)


class WNDCLASSW(ctypes.Structure):
    _fields_ = [("style", UINT), ("lpfnWndProc", WNDPROC), ("cbClsExtra", INT), ("cbWndExtra", INT),
                ("hInstance", W.HINSTANCE), ("hIcon", W.HICON), ("hCursor", W.HANDLE), ("hbrBackground", W.HBRUSH),
                ("lpszMenuName", W.LPCWSTR), ("lpszClassName", W.LPCWSTR)]


def py_program(name: str, create: str, style: int) -> Any:
    """A class registered with a procedure that records what it gets, a window of it, and the class gone again."""
    seen = []

    def proc(hwnd, msg, wparam, lparam):
        seen.append(msg)
        return py("DefWindowProc")(hwnd, msg, wparam, lparam)

    wc = win32gui.WNDCLASS()
    wc.lpszClassName, wc.lpfnWndProc = name, proc
    outcome = []
    for step in (lambda: py("RegisterClass")(wc) != 0,
                 lambda: py("CreateWindowEx")(0, create, "Made", style, 10, 20, 300, 200, 0, 0, 0, None) != 0,
                 lambda: py("UnregisterClass")(name, 0)):
        try:
            outcome.append(step())
        except pywintypes.error as e:
            outcome.append((FAIL, e.winerror))
    return outcome, seen


def c_program(name: str, create: str, style: int) -> Any:
    seen = []
    default = u("DefWindowProcW", LPARAM, H, UINT, W.WPARAM, LPARAM)

    def proc(hwnd, msg, wparam, lparam):
        seen.append(msg)
        return default(hwnd, msg, wparam, lparam)

    callback = WNDPROC(proc)
    wc = WNDCLASSW(lpfnWndProc=callback, lpszClassName=name)
    register = u("RegisterClassW", W.ATOM, ctypes.POINTER(WNDCLASSW))
    create_ex = u("CreateWindowExW", H, DWORD, W.LPCWSTR, W.LPCWSTR, DWORD, INT, INT, INT, INT, H, W.HMENU,
                  W.HINSTANCE, W.LPVOID)
    unregister = u("UnregisterClassW", BOOL, W.LPCWSTR, W.HINSTANCE)
    outcome = []
    for step in (lambda: register(ctypes.byref(wc)), lambda: handle(create_ex(0, create, "Made", style, 10, 20, 300, 200, 0, 0, 0, None)),
                 lambda: unregister(name, 0)):
        result = step()
        outcome.append(bool(result) if result else (FAIL, kernel32_GetLastError()))
    outcome[2] = None if outcome[2] is True else outcome[2]  # pywin32's UnregisterClass returns None
    return outcome, seen


# --- the table ---------------------------------------------------------------------------------

# --- menus: the same menu bar built through each face, then the call on it

class ACCEL(ctypes.Structure):
    _fields_ = [("fVirt", W.BYTE), ("key", W.WORD), ("cmd", W.WORD)]


HMENU, PTR = W.HMENU, ctypes.c_size_t
FILE_ITEMS = ((c.MF_STRING, 101, "&New"), (c.MF_STRING | c.MF_GRAYED, 102, "&Open"), (c.MF_SEPARATOR, 0, None),
              (c.MF_STRING | c.MF_CHECKED, 103, "E&xit"))
ACCELS = ((c.FVIRTKEY, c.VK_F5, 101), (c.FVIRTKEY, ord("O"), 102), (0, ord("h"), 201))
C_MENU = {  # each shared menu function as a careful ctypes script declares it, and how its result reads
    "CreateMenu": (lambda: handle(u("CreateMenu", HMENU)()) or FAIL),
    "CreatePopupMenu": (lambda: handle(u("CreatePopupMenu", HMENU)()) or FAIL),
    "AppendMenu": lambda *a: checked(u("AppendMenuW", BOOL, HMENU, UINT, PTR, W.LPCWSTR)(*a)),
    "InsertMenu": lambda *a: checked(u("InsertMenuW", BOOL, HMENU, UINT, UINT, PTR, W.LPCWSTR)(*a)),
    "ModifyMenu": lambda *a: checked(u("ModifyMenuW", BOOL, HMENU, UINT, UINT, PTR, W.LPCWSTR)(*a)),
    "RemoveMenu": lambda *a: checked(u("RemoveMenu", BOOL, HMENU, UINT, UINT)(*a)),
    "DeleteMenu": lambda *a: checked(u("DeleteMenu", BOOL, HMENU, UINT, UINT)(*a)),
    "DestroyMenu": lambda *a: checked(u("DestroyMenu", BOOL, HMENU)(*a)),
    "SetMenu": lambda *a: checked(u("SetMenu", BOOL, H, HMENU)(*a)),
    "GetMenu": lambda *a: handle(u("GetMenu", HMENU, H)(*a)),
    "DrawMenuBar": lambda *a: checked(u("DrawMenuBar", BOOL, H)(*a)),
    "GetMenuItemRect": lambda *a: c_menu_item_rect(*a),
    "GetMenuItemCount": u("GetMenuItemCount", INT, HMENU),
    "GetMenuItemID": u("GetMenuItemID", UINT, HMENU, INT),
    "GetSubMenu": lambda *a: handle(u("GetSubMenu", HMENU, HMENU, INT)(*a)),
    "GetMenuState": u("GetMenuState", UINT, HMENU, UINT, UINT),
    "EnableMenuItem": u("EnableMenuItem", BOOL, HMENU, UINT, UINT),
    "CheckMenuItem": u("CheckMenuItem", DWORD, HMENU, UINT, UINT),
    "CheckMenuRadioItem": lambda *a: checked(u("CheckMenuRadioItem", BOOL, HMENU, UINT, UINT, UINT, UINT)(*a)),
    "SetMenuDefaultItem": lambda *a: checked(u("SetMenuDefaultItem", BOOL, HMENU, UINT, UINT)(*a)),
    "GetMenuDefaultItem": u("GetMenuDefaultItem", UINT, HMENU, UINT, UINT),
}


def c_menu_item_rect(hwnd: int, menu: int, item: int) -> Any:
    r = W.RECT()
    done = u("GetMenuItemRect", BOOL, H, HMENU, UINT, ctypes.POINTER(W.RECT))(hwnd, menu, item, ctypes.byref(r))
    return (done, rect(r)) if done else FAIL


def menu_scene(call: Callable[[str], Callable[..., Any]], main: int) -> dict[str, int]:
    """&File (New, Open grayed, a separator, Exit checked) and &Help on main's menu bar."""
    bar, file = call("CreateMenu")(), call("CreatePopupMenu")()
    for flags, id_, text in FILE_ITEMS:
        call("AppendMenu")(file, flags, id_, text)
    call("AppendMenu")(bar, c.MF_POPUP, file, "&File")
    call("AppendMenu")(bar, c.MF_STRING, 201, "&Help")
    call("SetMenu")(main, bar)
    return {"bar": bar, "file": file}


def py_menu(name: str, main: int, *args: Any) -> Any:
    handles = menu_scene(py, main)
    return py(name)(*(handles.get(a, a) if isinstance(a, str) else a for a in args))


def c_menu(name: str, main: int, *args: Any) -> Any:
    handles = menu_scene(lambda n: C_MENU[n], main)
    return C_MENU[name](*(handles.get(a, a) if isinstance(a, str) else a for a in args))


def py_accelerator(main: int, msg: int, key: int) -> Any:
    menu_scene(py, main)
    table = py("CreateAcceleratorTable")(ACCELS)
    return py("TranslateAccelerator")(main, table, (main, msg, key, 0, 0, (0, 0))), py("DestroyAcceleratorTable")(table)


def c_accelerator(main: int, msg: int, key: int) -> Any:
    menu_scene(lambda n: C_MENU[n], main)
    entries = (ACCEL * len(ACCELS))(*[ACCEL(*a) for a in ACCELS])
    table = u("CreateAcceleratorTableW", W.HACCEL, ctypes.POINTER(ACCEL), INT)(entries, len(ACCELS))
    m = W.MSG(main, msg, key, 0, 0, W.POINT())
    translated = u("TranslateAcceleratorW", INT, H, W.HACCEL, ctypes.POINTER(W.MSG))(main, table, ctypes.byref(m))
    return translated, u("DestroyAcceleratorTable", BOOL, W.HACCEL)(table)


class Call(NamedTuple):
    name: str  # the Windows function (its pywin32 name)
    args: tuple  # scene window names or values, resolved before the call
    pywin32: Callable[..., Any]
    ctypes: Callable[..., Any]


# --- dialogs --------------------------------------------------------------------------

DIALOG = [["Find", (0, 0, 120, 40), c.WS_POPUP | c.WS_CAPTION | c.WS_VISIBLE, None, (8, "MS Shell Dlg")],
          ["Edit", "12", 100, (5, 5, 60, 12), c.WS_CHILD | c.WS_VISIBLE | c.WS_TABSTOP],
          ["Button", "OK", c.IDOK, (70, 5, 40, 14), c.WS_CHILD | c.WS_VISIBLE | c.WS_TABSTOP | c.BS_DEFPUSHBUTTON]]
DLGPROC = ctypes.WINFUNCTYPE(LPARAM, H, UINT, W.WPARAM, LPARAM)


def dialog_proc(seen: list, end_with: Any) -> Callable[..., int]:
    """A dialog procedure that records what it gets and, given a result, ends the dialog at WM_INITDIALOG."""
    def proc(hwnd, msg, wparam, lparam):
        seen.append((msg, lparam if msg == c.WM_INITDIALOG else None))
        if msg == c.WM_INITDIALOG and end_with is not None:
            end_with(hwnd)
        return 1 if msg == c.WM_INITDIALOG else 0
    return proc


def py_dialog(owner: int, result: Any = None) -> Any:
    seen: list = []
    end = None if result is None else (lambda hwnd: py("EndDialog")(hwnd, result))
    open_call = py("CreateDialogIndirectParam" if result is None else "DialogBoxIndirectParam")
    answer = open_call(0, DIALOG, owner, dialog_proc(seen, end), 77)
    return (answer if result is not None else win32gui.GetClassName(answer)), seen


def c_dialog(owner: int, result: Any = None) -> Any:
    from test_sim_dialogs import dlgtemplate  # the template in memory, as a ctypes script lays it out

    seen: list = []
    end_dialog = u("EndDialog", BOOL, H, ctypes.c_ssize_t)
    end = None if result is None else (lambda hwnd: end_dialog(hwnd, result))
    callback = DLGPROC(dialog_proc(seen, end))
    memory = dlgtemplate(DIALOG)
    if result is None:
        hwnd = u("CreateDialogIndirectParamW", H, W.HINSTANCE, ctypes.c_void_p, H, DLGPROC, LPARAM)(
            0, memory, owner, callback, 77)
        return (FAIL if not hwnd else win32gui.GetClassName(hwnd)), seen
    answer = u("DialogBoxIndirectParamW", ctypes.c_ssize_t, W.HINSTANCE, ctypes.c_void_p, H, DLGPROC, LPARAM)(
        0, memory, owner, callback, 77)
    return (FAIL if answer == -1 else answer), seen


def c_dlg_text(hwnd: int, ident: int) -> Any:
    buffer = ctypes.create_unicode_buffer(256)
    copied = u("GetDlgItemTextW", UINT, H, INT, W.LPWSTR, INT)(hwnd, ident, buffer, 256)
    return unless_error(copied) if not copied else buffer.value


def c_dlg_int(hwnd: int, ident: int, signed: bool) -> Any:
    translated = BOOL()
    value = u("GetDlgItemInt", UINT, H, INT, ctypes.POINTER(BOOL), BOOL)(hwnd, ident, ctypes.byref(translated), signed)
    return value if translated.value else FAIL


def alone(call: Callable[..., Any]) -> Callable[..., Any]:
    """A modal call on the script's thread, with nobody to answer it: it fails at the wait limit."""
    def run(*args: Any) -> Any:
        simdesk.set_wait_limit(0.05)
        return call(*args)
    return run


def calls() -> list[Call]:
    table: list[Call] = []

    def add(name: str, pywin32: Callable[..., Any], ctypes_: Callable[..., Any], *arg_sets: tuple) -> None:
        for args in arg_sets or ((),):
            table.append(Call(name, args, pywin32, ctypes_))

    windows = [("main",), ("button",), ("hidden",), ("hidden_child",), ("minimized",), ("disabled",), ("popup",),
               (GONE,), (0,)]
    for name in ("IsWindow", "IsWindowVisible", "IsWindowEnabled", "IsIconic"):
        add(name, py(name), u(name, BOOL, H), *windows)
    add("IsChild", py("IsChild"), u("IsChild", BOOL, H, H),
        ("main", "button"), ("button", "main"), ("hidden", "hidden_child"), ("main", GONE))
    add("GetParent", py("GetParent"), lambda h: handle(u("GetParent", H, H)(h)), *windows)
    add("GetWindow", py("GetWindow"), lambda h, cmd: unless_error(handle(u("GetWindow", H, H, UINT)(h, cmd))),
        ("main", c.GW_CHILD), ("main", c.GW_HWNDNEXT), ("button", c.GW_HWNDNEXT), ("popup", c.GW_OWNER),
        ("main", c.GW_HWNDFIRST), (GONE, c.GW_CHILD))
    add("GetDesktopWindow", py("GetDesktopWindow"), lambda: handle(u("GetDesktopWindow", H)()))
    add("GetDlgItem", py("GetDlgItem"), lambda h, i: value_or_fail(handle(u("GetDlgItem", H, H, INT)(h, i))),
        ("main", 7), ("main", 99), (GONE, 7))
    add("GetDlgCtrlID", py("GetDlgCtrlID"), lambda h: unless_error(u("GetDlgCtrlID", INT, H)(h)),
        ("button",), ("main",), (GONE,))
    add("GetWindowThreadProcessId", py("GetWindowThreadProcessId"), c_thread_process, ("main",), (GONE,))
    find = u("FindWindowW", H, W.LPCWSTR, W.LPCWSTR)
    add("FindWindow", py("FindWindow"), lambda cls, title: value_or_fail(handle(find(cls, title))),
        ("MainClass", None), (None, "Hidden"), ("mainclass", "MAIN"), ("Nothing", None), (None, None))
    find_ex = u("FindWindowExW", H, H, H, W.LPCWSTR, W.LPCWSTR)
    add("FindWindowEx", py("FindWindowEx"),
        lambda *a: value_or_fail(handle(find_ex(*a))),
        ("main", 0, "Button", None), ("main", 0, None, "text"), ("main", "button", None, None), (0, 0, None, "Main"),
        ("main", 0, "Static", None), (GONE, 0, None, None))
    add("EnumWindows", lambda *a: py_enum(py("EnumWindows"), *a), lambda *a: c_enum("EnumWindows", *a))
    add("EnumWindows (stopped)", lambda: py_enum(py("EnumWindows"), stop_after=2),
        lambda: c_enum("EnumWindows", stop_after=2))
    add("EnumChildWindows", lambda *a: py_enum(py("EnumChildWindows"), *a),
        lambda *a: c_enum("EnumChildWindows", *a), ("main",), ("hidden",), (0,), (GONE,))
    add("EnumChildWindows (stopped)", lambda *a: py_enum(py("EnumChildWindows"), *a, stop_after=1),
        lambda *a: c_enum("EnumChildWindows", *a, stop_after=1), ("main",))
    add("GetWindowText", py("GetWindowText"), c_text("GetWindowTextW"), ("main",), ("button",), (GONE,))
    add("GetWindowTextLength", py("GetWindowTextLength"), u("GetWindowTextLengthW", INT, H),
        ("main",), ("hidden_child",), (GONE,))
    add("GetClassName", py("GetClassName"), c_text("GetClassNameW", zero_fails=True),
        ("main",), ("button",), (GONE,))
    set_text = u("SetWindowTextW", BOOL, H, W.LPCWSTR)
    add("SetWindowText", py("SetWindowText"), lambda h, t: checked(set_text(h, t)),
        ("main", "Renamed \u00e9\U0001F600"), ("button", ""), (GONE, "x"))
    add("GetWindowLong", py("GetWindowLong"), u("GetWindowLongW", W.LONG, H, INT),
        ("main", c.GWL_STYLE), ("button", c.GWL_EXSTYLE), ("button", c.GWL_ID), (GONE, c.GWL_STYLE))
    add("SetWindowLong", py("SetWindowLong"), u("SetWindowLongW", W.LONG, H, INT, W.LONG),
        ("main", c.GWL_EXSTYLE, c.WS_EX_TOOLWINDOW), ("button", c.GWL_STYLE, c.WS_CHILD), (GONE, c.GWL_STYLE, 0))
    add("GetWindowRect", py("GetWindowRect"), c_rect("GetWindowRect"),
        ("main",), ("button",), ("minimized",), (GONE,), (win32gui.GetDesktopWindow(),))
    add("GetClientRect", py("GetClientRect"), c_rect("GetClientRect"), ("main",), ("button",), (GONE,))
    for name in ("ClientToScreen", "ScreenToClient"):
        add(name, py(name), c_point(name), ("main", (5, 7)), ("button", (-3, 2)), (GONE, (1, 1)))
    add("GetWindowPlacement", py("GetWindowPlacement"), c_placement,
        ("main",), ("minimized",), ("button",), (GONE,))
    add("SetWindowPlacement", lambda h, cmd, r: py("SetWindowPlacement")(h, (0, cmd, (-1, -1), (-1, -1), r)),
        c_set_placement, ("main", c.SW_SHOWNORMAL, (10, 20, 300, 250)), ("main", c.SW_SHOWMAXIMIZED, (1, 2, 3, 4)),
        ("minimized", c.SW_RESTORE, (30, 40, 330, 240)), ("button", c.SW_HIDE, (0, 0, 5, 5)),
        (GONE, c.SW_SHOW, (0, 0, 1, 1)))
    add("FlashWindow", py("FlashWindow"), u("FlashWindow", BOOL, H, BOOL), ("main", True), ("popup", False), (GONE, True))
    add("FlashWindowEx", py("FlashWindowEx"), c_flash, ("main", FLASHW_ALL, 3, 0), ("main", 0, 0, 0), (GONE, 3, 1, 0))
    set_layered = u("SetLayeredWindowAttributes", BOOL, H, DWORD, W.BYTE, DWORD)
    add("SetLayeredWindowAttributes", lambda h, *a: layered_first(h) and py("SetLayeredWindowAttributes")(h, *a),
        lambda h, *a: layered_first(h) and checked(set_layered(h, *a)),
        ("main", 0xFF00FF, 128, c.LWA_ALPHA | c.LWA_COLORKEY), ("button", 0, 0, c.LWA_ALPHA), (GONE, 0, 0, 0))
    add("SetLayeredWindowAttributes", py("SetLayeredWindowAttributes"), lambda *a: checked(set_layered(*a)),
        ("main", 0, 10, c.LWA_ALPHA))
    add("GetLayeredWindowAttributes", lambda h, *a: set_layered_first(h, *a) and py("GetLayeredWindowAttributes")(h),
        lambda h, *a: set_layered_first(h, *a) and c_get_layered(h), ("main", 0x123456, 77, c.LWA_ALPHA), ("main",),
        (GONE,))
    add("EnumPropsEx", py_enum_props, c_enum_props, ("main",), ("button",), (GONE,))
    from_point = u("WindowFromPoint", H, W.POINT)
    add("WindowFromPoint", py("WindowFromPoint"), lambda xy: handle(from_point(W.POINT(*xy))),
        ((120, 150),), ((130, 151),), ((5, 5),), ((-100, -100),))
    add("ShowWindow", py("ShowWindow"), u("ShowWindow", BOOL, H, INT),
        ("main", c.SW_HIDE), ("hidden", c.SW_SHOW), ("main", c.SW_MINIMIZE), ("minimized", c.SW_RESTORE),
        ("button", c.SW_HIDE), (GONE, c.SW_SHOW))
    add("EnableWindow", py("EnableWindow"), lambda h, e: unless_error(u("EnableWindow", BOOL, H, BOOL)(h, e)),
        ("main", False), ("disabled", True), ("button", False), (GONE, True))
    add("MoveWindow", py("MoveWindow"), lambda *a: checked(u("MoveWindow", BOOL, H, INT, INT, INT, INT, BOOL)(*a)),
        ("main", 10, 20, 300, 200, True), ("button", 1, 2, 3, 4, False), (GONE, 0, 0, 1, 1, True))
    add("SetWindowPos", py("SetWindowPos"),
        lambda *a: checked(u("SetWindowPos", BOOL, H, H, INT, INT, INT, INT, UINT)(*a)),
        ("hidden", c.HWND_TOP, 5, 6, 70, 80, c.SWP_SHOWWINDOW), ("main", "popup", 0, 0, 0, 0, c.SWP_NOMOVE | c.SWP_NOSIZE),
        ("main", 0, 9, 9, 0, 0, c.SWP_NOSIZE | c.SWP_NOZORDER), ("main", GONE, 0, 0, 0, 0, c.SWP_NOMOVE | c.SWP_NOSIZE),
        (GONE, 0, 0, 0, 0, 0, 0))
    add("UpdateWindow", py("UpdateWindow"), lambda h: checked(u("UpdateWindow", BOOL, H)(h)), ("main",), (GONE,))
    add("InvalidateRect", py("InvalidateRect"),
        lambda h, r, e: checked(u("InvalidateRect", BOOL, H, ctypes.c_void_p, BOOL)(h, None, e)),
        ("main", None, True), (GONE, None, False))
    add("DestroyWindow", py("DestroyWindow"), lambda h: checked(u("DestroyWindow", BOOL, H)(h)),
        ("main",), ("button",), ("popup",), (GONE,))
    add("GetForegroundWindow", py("GetForegroundWindow"), lambda: handle(u("GetForegroundWindow", H)()))
    add("SetForegroundWindow", py("SetForegroundWindow"),
        lambda h: checked(u("SetForegroundWindow", BOOL, H)(h)), ("main",), ("hidden",), ("disabled",), (GONE,))
    add("BringWindowToTop", py("BringWindowToTop"), lambda h: checked(u("BringWindowToTop", BOOL, H)(h)),
        ("minimized",), ("button",), (GONE,))
    add("GetActiveWindow", py("GetActiveWindow"), lambda: handle(u("GetActiveWindow", H)()))
    add("SetActiveWindow", py("SetActiveWindow"), lambda h: unless_error(handle(u("SetActiveWindow", H, H)(h))),
        ("minimized",), ("popup",), (GONE,))
    add("GetFocus", py("GetFocus"), lambda: handle(u("GetFocus", H)()))
    add("SetFocus", py("SetFocus"), lambda h: unless_error(handle(u("SetFocus", H, H)(h))),
        ("button",), ("edit",), ("disabled",), (0,), (GONE,))
    add("GetCursorPos", py("GetCursorPos"), c_cursor)
    add("SetCursorPos", py("SetCursorPos"), lambda xy: checked(u("SetCursorPos", BOOL, INT, INT)(*xy)),
        ((130, 150),), ((5000, -20),))
    mouse = u("mouse_event", None, DWORD, DWORD, DWORD, DWORD, ctypes.c_size_t)
    add("mouse_event", py("mouse_event"), lambda f, x, y, d=0: mouse(f, x, y, d, 0),
        (c.MOUSEEVENTF_MOVE, 10, -4), (c.MOUSEEVENTF_LEFTDOWN, 0, 0), (c.MOUSEEVENTF_WHEEL, 0, 0, 120),
        (c.MOUSEEVENTF_MOVE | c.MOUSEEVENTF_ABSOLUTE, 32768, 32768))
    key = u("keybd_event", None, W.BYTE, W.BYTE, DWORD, ctypes.c_size_t)
    add("keybd_event", py("keybd_event"), lambda vk, scan, flags=0: key(vk, scan, flags, 0),
        (ord("A"), 0x1E), (c.VK_SHIFT, 0x2A, 0), (c.VK_CAPITAL, 0x3A, c.KEYEVENTF_KEYUP))
    for name, call in (("GetKeyState", py("GetKeyState")), ("GetAsyncKeyState", py("GetAsyncKeyState"))):
        add(name, call, u(name, W.SHORT, INT), (c.VK_SHIFT,), (c.VK_CAPITAL,), (ord("A"),))
    add("MapVirtualKey", py("MapVirtualKey"), u("MapVirtualKeyW", UINT, UINT, UINT),
        (ord("A"), 0), (0x1E, 1), (c.VK_RETURN, 2), (0x1C, 3), (0xFFFF, 0))
    add("VkKeyScan", py("VkKeyScan"), lambda ch: u("VkKeyScanW", W.SHORT, W.WCHAR)(ch), ("a",), ("A",), ("!",), ("\u00e9",))
    add("VkKeyScanEx", py("VkKeyScanEx"), lambda ch, hkl: u("VkKeyScanExW", W.SHORT, W.WCHAR, W.HANDLE)(ch, hkl),
        ("q", 0), ("?", 0))
    add("GetDoubleClickTime", py("GetDoubleClickTime"), u("GetDoubleClickTime", UINT))
    add("GetSystemMetrics", py("GetSystemMetrics"), u("GetSystemMetrics", INT, INT),
        (c.SM_CXSCREEN,), (SM_CYCAPTION,), (c.SM_CMONITORS,), (9999,))
    add("GetSysColor", py("GetSysColor"), u("GetSysColor", DWORD, INT), (c.COLOR_WINDOW,), (c.COLOR_BTNFACE,))
    add("GetDC", lambda h: py("GetDC")(h) != 0, lambda h: value_or_fail(handle(u("GetDC", HDC, H)(h)) != 0),
        ("main",), (0,), (GONE,))
    add("GetDeviceCaps", lambda h, i: py("GetDeviceCaps")(py("GetDC")(h), i),
        lambda h, i: g("GetDeviceCaps", INT, HDC, INT)(handle(u("GetDC", HDC, H)(h)), i),
        (0, HORZRES), (0, BITSPIXEL), ("main", LOGPIXELSX))
    get_pixel = g("GetPixel", DWORD, HDC, INT, INT)
    add("GetPixel", lambda h, x, y: py("GetPixel")(py("GetWindowDC")(h) if h else py("GetDC")(0), x, y),
        lambda h, x, y: get_pixel(handle(u("GetWindowDC", HDC, H)(h)) if h else handle(u("GetDC", HDC, H)(0)), x, y),
        ("main", 2, 2), ("main", 50, 60), ("main", -1, 0), ("main", 400, 0), (0, 120, 150), (0, 5000, 5), (0, -1, -1))
    add("CreateSolidBrush", lambda colour: win32gui.CreateSolidBrush(colour) != 0,
        lambda colour: handle(g("CreateSolidBrush", W.HBRUSH, DWORD)(colour)) != 0, (0x00FF00,))
    add("capture (GetWindowDC, CreateCompatibleDC, CreateCompatibleBitmap, SelectObject, BitBlt, DeleteObject, "
        "DeleteDC, ReleaseDC)", py_capture, c_capture, ("main", "BitBlt"), ("main", "PrintWindow"))
    add("GetCurrentThreadId", py("GetCurrentThreadId"), k("GetCurrentThreadId", DWORD))
    add("GetCurrentProcessId", py("GetCurrentProcessId"), k("GetCurrentProcessId", DWORD))
    add("GetModuleHandle", py("GetModuleHandle"), lambda name: handle(k("GetModuleHandleW", W.HMODULE, W.LPCWSTR)(name)),
        (None,))
    open_ = u("OpenClipboard", BOOL, H)
    close = u("CloseClipboard", BOOL)
    add("OpenClipboard", py("OpenClipboard"), lambda h: checked(open_(h)), (0,), ("main",))
    add("CloseClipboard", py("CloseClipboard"), lambda: checked(close()))
    add("EmptyClipboard", py("EmptyClipboard"), lambda: checked(u("EmptyClipboard", BOOL)()))
    add("SetClipboardData and GetClipboardData", lambda: (win32clipboard.OpenClipboard(), win32clipboard.EmptyClipboard(),
        win32clipboard.SetClipboardText("copied", c.CF_UNICODETEXT) and "set", win32clipboard.GetClipboardData(c.CF_UNICODETEXT),
        win32clipboard.CloseClipboard()),
        lambda: (checked(open_(0)), checked(u("EmptyClipboard", BOOL)()), c_set_clipboard_text("copied"),
                 c_clipboard_text(), checked(close())))
    add("GetClipboardData", py("GetClipboardData"), lambda f: c_clipboard_text(), (c.CF_UNICODETEXT,))
    add("IsClipboardFormatAvailable", py("IsClipboardFormatAvailable"),
        u("IsClipboardFormatAvailable", BOOL, UINT), (c.CF_UNICODETEXT,), (c.CF_BITMAP,))
    add("CountClipboardFormats", py("CountClipboardFormats"), u("CountClipboardFormats", INT))
    add("EnumClipboardFormats", py("EnumClipboardFormats"),
        lambda f: unless_error(u("EnumClipboardFormats", UINT, UINT)(f)), (0,))
    # --- classes, creation, DefWindowProc
    add("RegisterClass, CreateWindowEx, DefWindowProc, UnregisterClass", py_program, c_program,
        ("Fresh", "Fresh", c.WS_OVERLAPPEDWINDOW | c.WS_VISIBLE), ("Fresh", "Nothing", c.WS_OVERLAPPEDWINDOW),
        ("Fresh", "Fresh", c.WS_CHILD), ("", "Fresh", 0))
    add("UnregisterClass", py("UnregisterClass"), lambda name, i: checked(u("UnregisterClassW", BOOL, W.LPCWSTR, W.HINSTANCE)(name, i)),
        ("Nothing", 0), ("Button", 0))
    add("GetStockObject", py("GetStockObject"), lambda i: handle(g("GetStockObject", W.HGDIOBJ, INT)(i)),
        (c.WHITE_BRUSH,), (c.BLACK_BRUSH,))

    # --- messages and the message loop
    post = u("PostMessageW", BOOL, H, UINT, W.WPARAM, LPARAM)
    add("SendMessage", py("SendMessage"), u("SendMessageW", LPARAM, H, UINT, W.WPARAM, LPARAM),
        ("main", c.WM_GETTEXTLENGTH, 0, 0), ("edit", c.WM_GETTEXTLENGTH, 0, 0), ("main", c.WM_USER, 1, 2),
        (GONE, c.WM_USER, 0, 0))
    add("SendMessage", py("SendMessage"), c_send_text, ("button", c.WM_SETTEXT, 0, "Cancel \U0001F600"),
        ("edit", c.WM_SETTEXT, 0, ""))
    add("SendMessage", py_get_text, c_get_text, ("edit", 32), ("main", 3), (GONE, 8))
    add("Edit_GetLine", py("Edit_GetLine"), c_edit_get_line, ("edit", 0, 128), ("edit", 0, 2), ("edit", 5, 16))
    add("SetScrollInfo", py("SetScrollInfo"), c_set_scroll_info,
        ("scrollbar", SB_CTL, (SIF_ALL, 0, 50, 10, 20, 0), True), ("scrollbar", SB_CTL, (c.SIF_POS, 0, 0, 0, 99, 0), False),
        ("main", c.SB_VERT, (c.SIF_POS, 0, 0, 0, 5, 0), True), (GONE, SB_CTL, (c.SIF_POS, 0, 0, 0, 5, 0), True))
    add("GetScrollInfo", py("GetScrollInfo"), c_get_scroll_info,
        ("scrollbar", SB_CTL, SIF_ALL), ("scrollbar", SB_CTL, c.SIF_RANGE), ("main", c.SB_VERT, SIF_ALL),
        (GONE, SB_CTL, SIF_ALL))
    add("PostMessage", py("PostMessage"), lambda *a: checked(post(*a)),
        ("main", c.WM_USER, 1, 2), ("button", c.WM_KEYDOWN, 0x41, 0x1E0001), (GONE, c.WM_USER, 0, 0))
    add("SendMessageTimeout", py("SendMessageTimeout"), c_send_timeout,
        ("main", c.WM_GETTEXTLENGTH, 0, 0, c.SMTO_NORMAL, 100), ("edit", c.WM_USER, 0, 0, c.SMTO_ABORTIFHUNG, 100),
        (GONE, c.WM_USER, 0, 0, c.SMTO_NORMAL, 100))
    add("SendNotifyMessage", py("SendNotifyMessage"),
        lambda *a: checked(u("SendNotifyMessageW", BOOL, H, UINT, W.WPARAM, LPARAM)(*a)),
        ("main", c.WM_USER, 3, 4), (GONE, c.WM_USER, 0, 0))
    thread = THREAD
    for retrieve in ("PeekMessage", "GetMessage"):
        add(retrieve, lambda h, m, w, l, r=retrieve: py_loop(lambda: py("PostMessage")(h, m, w, l), r),
            lambda h, m, w, l, r=retrieve: c_loop(lambda: post(h, m, w, l), r), ("main", c.WM_USER, 5, 6))
    add("PeekMessage", lambda: py("PeekMessage")(0, 0, 0, c.PM_NOREMOVE)[0],
        lambda: u("PeekMessageW", BOOL, ctypes.POINTER(W.MSG), H, UINT, UINT, UINT)(ctypes.byref(W.MSG()), 0, 0, 0, 0))
    add("TranslateMessage", lambda h, m, w, l: py_loop(lambda: py("PostMessage")(h, m, w, l), "PeekMessage", "TranslateMessage"),
        lambda h, m, w, l: c_loop(lambda: post(h, m, w, l), "PeekMessage", "TranslateMessage"),
        ("edit", c.WM_KEYDOWN, 0x41, 0x1E0001), ("edit", c.WM_KEYUP, 0x41, 0xC01E0001), ("main", c.WM_USER, 0, 0))
    add("DispatchMessage", lambda h, m, w, l: py_loop(lambda: py("PostMessage")(h, m, w, l), "PeekMessage", "DispatchMessage"),
        lambda h, m, w, l: c_loop(lambda: post(h, m, w, l), "PeekMessage", "DispatchMessage"),
        ("main", c.WM_USER, 7, 8), ("edit", c.WM_CHAR, ord("x"), 1))
    add("PostQuitMessage", lambda code: py_loop(lambda: py("PostQuitMessage")(code), "GetMessage"),
        lambda code: c_loop(lambda: u("PostQuitMessage", None, INT)(code), "GetMessage"), (3,))
    post_thread = u("PostThreadMessageW", BOOL, DWORD, UINT, W.WPARAM, LPARAM)
    add("PostThreadMessage", lambda t, m, w, l: py_loop(lambda: py("PostThreadMessage")(t, m, w, l), "PeekMessage"),
        lambda t, m, w, l: c_loop(lambda: checked(post_thread(t, m, w, l)), "PeekMessage"), (thread, c.WM_USER, 1, 2))
    add("PostThreadMessage", py("PostThreadMessage"), lambda *a: checked(post_thread(*a)), (99999, c.WM_USER, 1, 2))
    add("EnumThreadWindows", lambda *a: py_enum(py("EnumThreadWindows"), *a),
        lambda *a: c_enum("EnumThreadWindows", *a), (thread,), (99999,))
    add("EnumThreadWindows (stopped)", lambda *a: py_enum(py("EnumThreadWindows"), *a, stop_after=1),
        lambda *a: c_enum("EnumThreadWindows", *a, stop_after=1), (thread,))
    # dialogs
    add("CreateDialogIndirectParam", lambda o: py_dialog(o), lambda o: c_dialog(o), ("main",))
    add("DialogBoxIndirectParam, EndDialog", py_dialog, c_dialog, ("main", 42), ("main", 0))
    add("EndDialog", py("EndDialog"), lambda h, r: checked(u("EndDialog", BOOL, H, ctypes.c_ssize_t)(h, r)),
        ("main", 1), (GONE, 1))
    add("GetDlgItemText", py("GetDlgItemText"), c_dlg_text, ("main", 8), ("main", 7), ("main", 99), (GONE, 8))
    add("SetDlgItemText", py("SetDlgItemText"),
        lambda h, i, t: checked(u("SetDlgItemTextW", BOOL, H, INT, W.LPCWSTR)(h, i, t)),
        ("main", 8, "new \U0001F600"), ("main", 99, "x"), (GONE, 8, "x"))
    add("GetDlgItemInt", py("GetDlgItemInt"), c_dlg_int, ("main", 8, True), ("main", 99, False))
    add("SetDlgItemInt", py("SetDlgItemInt"),
        lambda h, i, v, sg: checked(u("SetDlgItemInt", BOOL, H, INT, UINT, BOOL)(h, i, v & 0xFFFFFFFF, sg)),
        ("main", 8, -12, True), ("main", 8, 4000000000, False), ("main", 99, 1, False))
    for name in ("GetNextDlgTabItem", "GetNextDlgGroupItem"):
        add(name, py(name), lambda *a, n=name: value_or_fail(handle(u(n, H, H, H, BOOL)(*a))),
            ("main", "edit", False), ("main", "edit", True), (GONE, 0, False))
    add("MessageBox", alone(py("MessageBox")),
        alone(lambda *a: value_or_fail(u("MessageBoxW", INT, H, W.LPCWSTR, W.LPCWSTR, UINT)(*a))),
        ("main", "Anyone?", "Alone", c.MB_OKCANCEL))
    add("MessageBoxEx", alone(py("MessageBoxEx")),
        alone(lambda *a: value_or_fail(u("MessageBoxExW", INT, H, W.LPCWSTR, W.LPCWSTR, UINT, W.WORD)(*a))),
        ("main", "Anyone?", None, c.MB_YESNO, 0))
    # --- menus and accelerator tables (main's menu bar built through the same face first)
    def menu_case(name: str, *arg_sets: tuple) -> None:
        add(name, lambda *a, n=name: py_menu(n, *a), lambda *a, n=name: c_menu(n, *a),
            *[("main", *args) for args in arg_sets])

    menu_case("CreateMenu", ())
    menu_case("CreatePopupMenu", ())
    menu_case("AppendMenu", ("bar", c.MF_STRING, 301, "&Tools \U0001F600"), ("file", c.MF_SEPARATOR, 0, None),
              ("bar", c.MF_POPUP, "file", "Again"), ("main", c.MF_STRING, 1, "x"))
    menu_case("InsertMenu", ("bar", 201, c.MF_BYCOMMAND, 150, "&View"), ("bar", 102, c.MF_BYCOMMAND, 105, "&Save"),
              ("file", 1, c.MF_BYPOSITION | c.MF_GRAYED, 106, "P&rint"), ("bar", 999, c.MF_BYCOMMAND, 7, "end"),
              ("bar", 0, c.MF_BYPOSITION | c.MF_POPUP, GONE, "bad"))
    menu_case("ModifyMenu", ("bar", 103, c.MF_BYCOMMAND, 104, "&Quit"), ("bar", 1, c.MF_BYPOSITION | c.MF_CHECKED, 9, "H"),
              ("bar", 999, c.MF_BYCOMMAND, 1, "none"))
    for name in ("RemoveMenu", "DeleteMenu"):
        menu_case(name, ("bar", 0, c.MF_BYPOSITION), ("bar", 102, c.MF_BYCOMMAND), ("bar", "file", c.MF_BYCOMMAND),
                  ("bar", 5, c.MF_BYPOSITION), (GONE, 0, c.MF_BYPOSITION))
    menu_case("DestroyMenu", ("bar",), ("file",), (GONE,))
    menu_case("SetMenu", ("main", 0), ("button", "bar"), ("disabled", "file"), ("main", GONE), (GONE, "bar"))
    menu_case("GetMenu", ("main",), ("button",), ("popup",), (GONE,))
    menu_case("DrawMenuBar", ("main",), (GONE,))
    menu_case("GetMenuItemRect", ("main", "bar", 0), ("main", "bar", 1), ("main", "bar", 2), ("main", "file", 0),
              ("button", "bar", 0))
    menu_case("GetMenuItemCount", ("bar",), ("file",), (GONE,))
    menu_case("GetMenuItemID", ("bar", 0), ("bar", 1), ("file", 2), ("file", 3), ("file", 9))
    menu_case("GetSubMenu", ("bar", 0), ("bar", 1), ("bar", 5))
    menu_case("GetMenuState", ("bar", 0, c.MF_BYPOSITION), ("bar", 102, c.MF_BYCOMMAND), ("file", 2, c.MF_BYPOSITION),
              ("bar", 103, c.MF_BYCOMMAND), ("bar", 999, c.MF_BYCOMMAND), (GONE, 0, 0))
    menu_case("EnableMenuItem", ("bar", 102, c.MF_ENABLED), ("bar", 1, c.MF_BYPOSITION | c.MF_GRAYED),
              ("bar", 999, c.MF_GRAYED))
    menu_case("CheckMenuItem", ("bar", 103, c.MF_UNCHECKED), ("file", 0, c.MF_BYPOSITION | c.MF_CHECKED),
              ("bar", 999, c.MF_CHECKED))
    menu_case("CheckMenuRadioItem", ("bar", 101, 103, 102, c.MF_BYCOMMAND), ("file", 0, 3, 3, c.MF_BYPOSITION),
              ("bar", 101, 201, 101, c.MF_BYCOMMAND), (GONE, 0, 1, 0, c.MF_BYPOSITION))
    menu_case("SetMenuDefaultItem", ("file", 101, 0), ("file", 3, 1), ("file", 999, 0), ("file", 0xFFFFFFFF, 0))
    menu_case("GetMenuDefaultItem", ("file", 0, 0), ("bar", 1, 0))
    add("CreateAcceleratorTable, TranslateAccelerator, DestroyAcceleratorTable", py_accelerator, c_accelerator,
        ("main", c.WM_KEYDOWN, c.VK_F5), ("main", c.WM_KEYDOWN, ord("O")), ("main", c.WM_CHAR, ord("h")),
        ("main", c.WM_KEYUP, c.VK_F5))
    return table


CALLS = calls()


def build_scene() -> dict[str, int]:
    """Top-level windows of another application and of this one, with
    children, a pop-up, a hidden parent with a visible child, a minimized and
    a disabled window, and text on the clipboard."""
    simdesk.reset()
    scene = {
        "hidden": simdesk.create_window((50, 50, 300, 300), title="Hidden", visible=False),
        "minimized": simdesk.create_window((400, 400, 600, 500), title="Minimized", state="minimized"),
        "disabled": simdesk.create_window((700, 100, 900, 300), title="Disabled"),
        "main": simdesk.create_window((100, 100, 500, 400), title="Main", class_name="MainClass"),
    }
    win32gui.EnableWindow(scene["disabled"], False)
    child = c.WS_CHILD | c.WS_VISIBLE
    scene["button"] = win32gui.CreateWindowEx(0, "Button", "OK", child, 10, 10, 80, 30, scene["main"], 7, 0, None)
    scene["edit"] = win32gui.CreateWindowEx(0, "Edit", "text", child, 10, 50, 200, 24, scene["main"], 8, 0, None)
    scene["hidden_child"] = win32gui.CreateWindowEx(0, "Static", "label", child, 5, 5, 50, 20, scene["hidden"], 9, 0, None)
    scene["scrollbar"] = win32gui.CreateWindowEx(0, "ScrollBar", "", child | SBS_VERT, 300, 10, 16, 100, scene["main"], 10,
                                                 0, None)
    scene["popup"] = win32gui.CreateWindowEx(0, "Static", "Popup", c.WS_POPUP | c.WS_VISIBLE, 150, 150, 100, 60,
                                             scene["main"], 0, 0, None)
    win32clipboard.OpenClipboard()
    win32clipboard.EmptyClipboard()
    win32clipboard.SetClipboardText("on the clipboard", c.CF_UNICODETEXT)
    win32clipboard.CloseClipboard()
    simdesk.pump()
    for hwnd in scene.values():
        simdesk.clear_messages(hwnd)
    return scene


def logged(msg: int, wparam: int, lparam: int) -> tuple[int, int, Any]:
    """A delivered message; the text messages' pointers are the caller's own buffers."""
    return (msg, wparam, "a buffer" if msg in (c.WM_SETTEXT, c.WM_GETTEXT, EM_GETLINE) and lparam else lparam)


def state(scene: dict[str, int]) -> dict[str, Any]:
    """What a call may change, as the scene API reads it."""
    windows = {}
    for name, hwnd in scene.items():
        if win32gui.IsWindow(hwnd):
            windows[name] = (simdesk.window(hwnd), [logged(*m) for m in simdesk.messages(hwnd)])
    return {
        "windows": windows, "z_order": simdesk.z_order(), "focus": simdesk.focus(), "cursor": simdesk.cursor(),
        "buttons": simdesk.buttons_down(), "keys": simdesk.keys_down(), "queued": simdesk.queued(),
        "foreground": win32gui.GetForegroundWindow(), "clipboard": (simdesk.clipboard_formats(), simdesk.clipboard_text(),
        simdesk.clipboard_holder()), "gdi": simdesk.gdi_objects(), "memory": simdesk.global_memory(),
        "menus": {name: (simdesk.menu_bar(hwnd), simdesk.menu(simdesk.menu_bar(hwnd))) for name, hwnd in scene.items()},
    }


def run(call: Call, face: str) -> tuple[Any, int, dict[str, Any]]:
    """The call through one face on a fresh scene: (answer, last error, the desktop after)."""
    scene = build_scene()
    names = {**scene, THREAD: win32api.GetCurrentThreadId()}
    args = tuple(names.get(a, a) if isinstance(a, str) else a for a in call.args)
    kernel32_SetLastError(0)
    try:
        answer = (call.pywin32 if face == "pywin32" else call.ctypes)(*args)
        error = kernel32_GetLastError()
    except pywintypes.error as e:
        assert face == "pywin32"
        answer, error = FAIL, e.winerror
    if answer == FAIL and face == "ctypes":
        error = kernel32_GetLastError()
    return answer, error, state(scene)


@pytest.mark.parametrize("call", CALLS, ids=[f"{call.name}{call.args}" for call in CALLS])
def test_both_faces_agree(call):
    pywin32 = run(call, "pywin32")
    through_ctypes = run(call, "ctypes")
    assert through_ctypes[:2] == pywin32[:2]  # the answer and the last error
    assert through_ctypes[2] == pywin32[2]  # what it did


def test_the_table_covers_every_call_both_faces_carry():
    """Every function the ctypes DLLs and pywin32's modules both have is in the table."""
    from simdesk import _windll

    pywin32_names = {name for module in (win32gui, win32api, win32clipboard, win32process) for name in dir(module)
                     if not name.startswith("_") and name in vars(module)}
    shared = set()
    for dll, names in _windll.EXPORTS.items():
        for name in names:
            base = name[:-1] if name.endswith("W") and name[:-1] in pywin32_names else name
            if base in pywin32_names:
                shared.add(base)
    covered = {word for call in CALLS for word in call.name.replace(",", " ").replace("(", " ").replace(")", " ").split()}
    assert shared - covered == set()
