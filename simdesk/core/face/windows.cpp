// Windows: creation and destruction, the window tree, their rectangles and
// show state, the Z-order, the window longs, hit testing and lookups.
#include "face.hpp"

#include "controls/controls.hpp"

namespace simdesk::face {

namespace {

// The window for a call that fails on an unknown handle.
const Window& existing(Hwnd hwnd, const char* function) {
    // The reference points into the desktop's own window, so it holds only while that window
    // lives. Callers convert their arguments first and call this last, because a conversion can
    // run Python code that destroys the window.
    const Window* w = desktop().find(hwnd);
    if (w == nullptr) raise_invalid_handle(function);
    return *w;
}

// --- creation and destruction --------------------------------------------------

// CreateWindowEx(exstyle, class, title, style, x, y, width, height, parent,
// menu, hinstance, reserved), and CreateWindow without the first.
py::Ref create(const char* function, PyObject* const* a, Py_ssize_t n, bool extended) {
    // The count is exact in both forms, so a short call is refused here and the fixed offsets
    // below cannot run past the arguments.
    Args args(function, a, n, extended ? 12 : 11, extended ? 12 : 11);
    // Index of the class argument. The extended form has exstyle in front, so each later argument
    // moves up by one: the style is argument 2 in CreateWindow and argument 3 in CreateWindowEx.
    const Py_ssize_t at = extended ? 1 : 0;
    CreateParams p;
    // dword accepts both spellings of a 32-bit value and the cast settles on the signed one:
    // 0x80000000 and -2147483648 both end up as -2147483648. The style below is treated the same
    // way.
    if (extended) p.exstyle = static_cast<std::int32_t>(args.dword(0));
    class_argument(args, at, function, p);
    // None leaves the title as CreateParams sets it up. Any other value has to convert to UTF-16
    // text.
    if (args.given(at + 1)) p.title = args.wide(at + 1);
    p.style = static_cast<std::int32_t>(args.dword(at + 2));
    p.x = args.int32(at + 3);
    p.y = args.int32(at + 4);
    p.width = args.int32(at + 5);
    p.height = args.int32(at + 6);
    p.parent = args.hwnd(at + 7);
    p.menu = args.hwnd(at + 8);
    p.instance = args.hwnd(at + 9);
    // Recorded as the window's creator, which GetWindowThreadProcessId reports later. The last
    // argument, reserved, is counted above but not read.
    p.thread_id = current_thread();
    p.process_id = current_process();
    // All conversions are done by now, so no argument's Python code can run between reading the
    // parameters and creating the window. A Failure is raised under the name the caller used,
    // CreateWindow or CreateWindowEx.
    return py::integer(win32_call(function, [&] { return desktop().create_window(p); }));
}

py::Ref CreateWindow(PyObject* const* a, Py_ssize_t n) { return create("CreateWindow", a, n, false); }

py::Ref CreateWindowEx(PyObject* const* a, Py_ssize_t n) { return create("CreateWindowEx", a, n, true); }

py::Ref DestroyWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("DestroyWindow", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    // The calling thread goes along with the handle, unlike in the scene call destroy_window.
    // There is no lookup beforehand: the desktop reports what is wrong by a Failure, and
    // win32_call raises it with that code.
    win32_call("DestroyWindow", [&] { desktop().destroy_window(hwnd, current_thread()); });
    return py::none();
}

// --- show state, position, Z-order -------------------------------------------------

py::Ref ShowWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("ShowWindow", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const auto cmd = static_cast<int>(args.int32(1));
    // An unknown handle is not raised here; the desktop's answer is returned as it is, like the
    // queries further down and unlike UpdateWindow or MoveWindow.
    return flag(desktop().show_window(hwnd, cmd));
}

py::Ref UpdateWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("UpdateWindow", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    // Checked beforehand because update_window's outcome is not looked at: without this line a bad
    // handle would not be reported from here.
    existing(hwnd, "UpdateWindow");
    desktop().update_window(hwnd);
    return py::none();
}

// InvalidateRect(hwnd, rect, erase): the whole client area is taken.
py::Ref InvalidateRect(PyObject* const* a, Py_ssize_t n) {
    Args args("InvalidateRect", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    // Only the handle is used. The rect and erase arguments must be present, but they are neither
    // converted nor checked.
    existing(hwnd, "InvalidateRect");
    desktop().invalidate(hwnd);
    return py::none();
}

py::Ref SetWindowPos(PyObject* const* a, Py_ssize_t n) {
    Args args("SetWindowPos", a, n, 7, 7);
    const Hwnd hwnd = args.hwnd(0);
    const Hwnd insert_after = args.hwnd(1);
    const long long x = args.int32(2), y = args.int32(3), cx = args.int32(4), cy = args.int32(5);
    const unsigned flags = args.dword(6);
    // The desktop looks the handle up itself, and a false answer is raised as an invalid handle.
    // The flags are passed on untouched, so which of the position, size and order arguments count
    // is decided there.
    if (!desktop().set_window_pos(hwnd, insert_after, x, y, cx, cy, flags)) raise_invalid_handle("SetWindowPos");
    return py::none();
}

py::Ref MoveWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("MoveWindow", a, n, 6, 6);
    const Hwnd hwnd = args.hwnd(0);
    const long long x = args.int32(1), y = args.int32(2), cx = args.int32(3), cy = args.int32(4);
    // The value is dropped, but it is still evaluated, so an object whose __bool__ raises fails
    // the call. It has to come before the lookup, since __bool__ is Python code and could destroy
    // the window.
    static_cast<void>(args[5].truthy());  // bRepaint: windows are drawn from their state
    existing(hwnd, "MoveWindow");
    desktop().move_window(hwnd, x, y, cx, cy);
    return py::none();
}

// (flags, showCmd, ptMinPosition, ptMaxPosition, rcNormalPosition).
py::Ref GetWindowPlacement(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowPlacement", a, n, 1, 1);
    const Window& w = existing(args.hwnd(0), "GetWindowPlacement");
    // Only minimized and maximized have a command of their own; any other state is reported as
    // SW_SHOWNORMAL. A hidden window is therefore not reported as hidden: w.visible is not
    // consulted.
    const long long show = w.show == Show::minimized   ? win32::SW_SHOWMINIMIZED
                           : w.show == Show::maximized ? win32::SW_SHOWMAXIMIZED
                                                       : win32::SW_SHOWNORMAL;
    // A top-level window's normal rectangle is converted to the coordinates the process sees, as
    // GetWindowRect does. A child's is returned just as the window stores it.
    const Rect normal = w.parent == 0 ? desktop().to_process(w.normal) : w.normal;
    // The flags and both positions are constants: 0 and (-1, -1) whatever the window's state.
    return py::tuple({0LL, show, point_tuple({-1, -1}), point_tuple({-1, -1}), rect_tuple(normal)});
}

// --- scroll bars -----------------------------------------------------------------------

// PySCROLLINFO: (fMask, nMin, nMax, nPage, nPos, nTrackPos), fMask alone required.
py::Ref SetScrollInfo(PyObject* const* a, Py_ssize_t n) {
    Args args("SetScrollInfo", a, n, 3, 4);
    const Hwnd hwnd = args.hwnd(0);
    const int bar = static_cast<int>(args.int32(1));
    py::Borrowed object = args[2];
    // The check is for a real tuple; a list is refused even if its items would do. The upper limit
    // of 6 also keeps the loop below within the fields array.
    if (!PyTuple_Check(object) || PyTuple_GET_SIZE(object.ptr()) < 1 || PyTuple_GET_SIZE(object.ptr()) > 6) {
        PyErr_Format(PyExc_TypeError, "SetScrollInfo(): a SCROLLINFO must be a tuple of 1 to 6 ints, not %R", object.ptr());
        throw py::Error{};
    }
    // Fields left out of the tuple stay 0. With (4, 0, 0, 0, 7) the mask is 4 and the position 7;
    // with (4,) alone the position is 0. The mask travels along, so the scroll bar code can tell
    // which fields are meant.
    long long fields[6] = {};
    for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(object.ptr()); ++k) fields[k] = py::Borrowed(PyTuple_GET_ITEM(object.ptr(), k)).as_long();
    // Missing and None both mean redraw. This is evaluated before the desktop is touched, because
    // truthy can run Python code.
    const bool redraw = !args.given(3) || args[3].truthy();
    controls::ScrollInfo info;
    // The sixth field, the track position, must convert to an int like the others but is not
    // copied: only a read reports it, as info.track in GetScrollInfo.
    info.mask = static_cast<unsigned>(fields[0]);
    info.min = fields[1];
    info.max = fields[2];
    info.page = fields[3];
    info.pos = fields[4];
    return py::integer(win32_call("SetScrollInfo", [&] { return controls::set_scroll_info(desktop(), hwnd, bar, info, redraw); }));
}

py::Ref GetScrollInfo(PyObject* const* a, Py_ssize_t n) {
    Args args("GetScrollInfo", a, n, 2, 3);
    const Hwnd hwnd = args.hwnd(0);
    const int bar = static_cast<int>(args.int32(1));
    // Without a mask, or with None, all four groups are asked for: range, page, position and track
    // position.
    const unsigned mask = args.given(2) ? args.dword(2) : controls::SIF_RANGE | controls::SIF_PAGE | controls::SIF_POS | controls::SIF_TRACKPOS;
    const controls::ScrollInfo info = win32_call("GetScrollInfo", [&] { return controls::get_scroll_info(desktop(), hwnd, bar, mask); });
    return py::tuple({static_cast<long long>(info.mask), info.min, info.max, info.page, info.pos, info.track});
}

// --- geometry ------------------------------------------------------------------------

// The desktop window covers the primary monitor.
Rect rect_of(Hwnd hwnd, const char* function, bool client) {
    // Answered before the lookup, so the desktop window's handle works in every geometry call
    // built on this function. Its client and window rectangles are the same, and the front entry
    // of monitors() is taken as the primary one.
    if (hwnd == Desktop::kDesktopWindow) return desktop().to_process(desktop().monitors().front());
    const Window& w = existing(hwnd, function);
    // Both rectangles are in screen coordinates, converted to those the process sees.
    // ScreenToClient and ClientToScreen rely on this: the caller's point is in the same
    // coordinates, so plain addition and subtraction are enough.
    return desktop().to_process(client ? desktop().client_rect(w) : desktop().window_rect(w));
}

py::Ref ScreenToClient(PyObject* const* a, Py_ssize_t n) {
    Args args("ScreenToClient", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const Point p = args.point(1);
    const Rect client = rect_of(hwnd, "ScreenToClient", true);
    // With a client area whose top left corner is at (108, 131), the screen point (150, 200)
    // becomes (42, 69). Points outside the client area are not refused and may come out negative:
    // (100, 131) gives (-8, 0).
    return point_tuple({p.x - client.left, p.y - client.top});
}

py::Ref ClientToScreen(PyObject* const* a, Py_ssize_t n) {
    Args args("ClientToScreen", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const Point p = args.point(1);
    const Rect client = rect_of(hwnd, "ClientToScreen", true);
    // The reverse of ScreenToClient: for the same client corner at (108, 131), the point (42, 69)
    // goes back to (150, 200).
    return point_tuple({p.x + client.left, p.y + client.top});
}

py::Ref GetWindowRect(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowRect", a, n, 1, 1);
    return rect_tuple(rect_of(args.hwnd(0), "GetWindowRect", false));
}

py::Ref GetClientRect(PyObject* const* a, Py_ssize_t n) {
    Args args("GetClientRect", a, n, 1, 1);
    const Rect client = rect_of(args.hwnd(0), "GetClientRect", true);
    // The rectangle is moved to its own origin, so only the size is left: (108, 131, 508, 431) is
    // returned as (0, 0, 400, 300).
    return rect_tuple({0, 0, client.width(), client.height()});
}

py::Ref WindowFromPoint(PyObject* const* a, Py_ssize_t n) {
    Args args("WindowFromPoint", a, n, 1, 1);
    // The point comes in the process's coordinates while the hit test works in physical ones, so
    // it is converted the opposite way to the rectangles above.
    return py::integer(desktop().window_from_point(desktop().to_physical(args.point(0))));
}

// --- state and text ------------------------------------------------------------------

// The window a query names, or null: queries answer 0 for unknown handles.
const Window* queried(const char* function, PyObject* const* a, Py_ssize_t n) {
    // The pointer is null for an unknown handle, and each caller has to test for that before
    // reading the window. It belongs to the desktop and must not be kept across anything that may
    // destroy the window.
    Args args(function, a, n, 1, 1);
    return desktop().find(args.hwnd(0));
}

py::Ref IsWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("IsWindow", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    // The desktop window is named separately, as in rect_of, so that its handle counts as a window
    // without depending on the lookup.
    return flag(hwnd == Desktop::kDesktopWindow || desktop().find(hwnd) != nullptr);
}

// "If the specified window, its parent window, its parent's parent window,
// and so forth, have the WS_VISIBLE style, the return value is nonzero."
py::Ref IsWindowVisible(PyObject* const* a, Py_ssize_t n) {
    // The loop below climbs from the window towards its top-level ancestor and stops early at the
    // first hidden one. A visible button in a hidden dialog thus stops at the dialog and answers
    // 0. If a parent cannot be found, w becomes null and the answer is 0 too.
    const Window* w = queried("IsWindowVisible", a, n);
    while (w != nullptr && w->visible && w->parent != 0) w = desktop().find(w->parent);
    return flag(w != nullptr && w->visible);
}

py::Ref IsWindowEnabled(PyObject* const* a, Py_ssize_t n) {
    const Window* w = queried("IsWindowEnabled", a, n);
    // Only the window's own flag counts. Unlike visibility, a disabled parent makes no difference
    // to the answer.
    return flag(w != nullptr && w->enabled);
}

py::Ref IsIconic(PyObject* const* a, Py_ssize_t n) {
    const Window* w = queried("IsIconic", a, n);
    // Minimized and maximized are two values of one field, so IsIconic and IsZoomed cannot both be
    // true of a window.
    return flag(w != nullptr && w->show == Show::minimized);
}

py::Ref IsZoomed(PyObject* const* a, Py_ssize_t n) {
    const Window* w = queried("IsZoomed", a, n);
    return flag(w != nullptr && w->show == Show::maximized);
}

// EnableWindow: whether the window was disabled before.
py::Ref EnableWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("EnableWindow", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    // Converted before the check below, since the object's __bool__ may run Python code that
    // destroys the window.
    const bool enable = args[1].truthy();
    existing(hwnd, "EnableWindow");
    return flag(desktop().enable_window(hwnd, enable));
}

// The text the system keeps for the window, read without a message (as for
// a window of another process).
py::Ref GetWindowText(PyObject* const* a, Py_ssize_t n) {
    const Window* w = queried("GetWindowText", a, n);
    // An unknown handle gives an empty str and no error, so the caller cannot tell it from a
    // window without text; IsWindow can.
    return utf16_string(w == nullptr ? Text{} : w->text);
}

py::Ref GetWindowTextLength(PyObject* const* a, Py_ssize_t n) {
    const Window* w = queried("GetWindowTextLength", a, n);
    // Counts UTF-16 units, not Python characters: a character outside the Basic Multilingual Plane
    // counts 2 here and 1 in len() of what GetWindowText returns.
    return py::integer(w == nullptr ? 0 : static_cast<long long>(w->text.size()));
}

// SetWindowText "causes a WM_SETTEXT message to be sent to the specified window".
py::Ref SetWindowText(PyObject* const* a, Py_ssize_t n) {
    Args args("SetWindowText", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    // Has to live until send returns, because the message carries only the address. Its destructor
    // takes the memory back on every way out, including the error raised for an unknown handle
    // just below.
    const LentText text(args.wide(1));
    existing(hwnd, "SetWindowText");
    // The text is not stored from here: the window's procedure receives the message and decides
    // what becomes of it. The result of the message is dropped, so a refusal is not reported.
    desktop().send(hwnd, {win32::WM_SETTEXT, 0, text.address()});
    return py::none();
}

// The window longs answer 0 for an unknown handle, as the raw calls do.
py::Ref GetWindowLong(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowLong", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    // Signed on purpose: the system's own window longs have negative indexes, such as -16 for the
    // style.
    const auto index = static_cast<int>(args.int32(1));
    const Window* w = desktop().find(hwnd);
    return py::integer(w == nullptr ? 0 : desktop().window_long(*w, index));
}

py::Ref SetWindowLong(PyObject* const* a, Py_ssize_t n) {
    Args args("SetWindowLong", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    const auto index = static_cast<int>(args.int32(1));
    // Takes the value signed or unsigned and keeps it as a signed 32-bit number: 4294967295 and -1
    // both become -1.
    const long long value = static_cast<std::int32_t>(args.dword(2));
    Window* w = desktop().find(hwnd);
    // A result of 0 is ambiguous: the handle may be unknown, or the previous value may have been
    // 0.
    return py::integer(w == nullptr ? 0 : desktop().set_window_long(*w, index, value));
}

// --- the tree ----------------------------------------------------------------------------

// Calls `callback(hwnd, extra)` for each window, as long as it answers None
// or something true; whether it went through all of them.
bool enumerate(const std::vector<Hwnd>& windows, py::Borrowed callback, py::Borrowed extra) {
    // Each callback is Python code and may create or destroy windows, which is why every handle is
    // looked up again just before its turn.
    for (Hwnd hwnd : windows) {
        if (desktop().find(hwnd) == nullptr) continue;  // gone meanwhile
        py::Ref result = callback({hwnd, extra});
        // None is tested first because it is falsy: a callback that returns nothing goes on, while
        // one that returns 0 or False stops the walk.
        if (!result.is_none() && !result.truthy()) return false;
    }
    // Also the answer for an empty list, so EnumWindows on a desktop without windows succeeds.
    return true;
}

// EnumWindows: every top-level window, hidden ones too, in Z-order. A
// callback that stops it makes the call fail, which pywin32 raises.
py::Ref EnumWindows(PyObject* const* a, Py_ssize_t n) {
    Args args("EnumWindows", a, n, 2, 2);
    // Raised with code 0, as the callback ended the walk and no call of the desktop failed.
    if (!enumerate(desktop().z_order(), args[0], args[1])) raise_win_error(0u, "EnumWindows");
    return py::none();
}

// EnumChildWindows: every descendant, each followed by its own; for None
// (or the desktop window) the top-level windows. Stopping is no failure.
py::Ref EnumChildWindows(PyObject* const* a, Py_ssize_t n) {
    Args args("EnumChildWindows", a, n, 3, 3);
    const Hwnd parent = args.hwnd(0);
    const bool top = parent == 0 || parent == Desktop::kDesktopWindow;
    // Only a real parent is checked; None and the desktop window have already been turned into a
    // walk over the top-level windows.
    if (!top) existing(parent, "EnumChildWindows");
    // The result is dropped here, which is what makes stopping early a normal end, in contrast to
    // EnumWindows.
    enumerate(top ? desktop().z_order() : desktop().descendants(parent), args[1], args[2]);
    return py::none();
}

// FindWindow and FindWindowEx: no match is a failure, which pywin32 raises
// with the error the call leaves (ERROR_FILE_NOT_FOUND).
Hwnd found(Hwnd hwnd, const char* function) {
    // Lets both find calls return the desktop's answer directly: a handle passes through unchanged
    // and 0 becomes the exception, so Python code never sees 0 from them.
    if (hwnd == 0) raise_win_error(2u, function);
    return hwnd;
}

py::Ref FindWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("FindWindow", a, n, 2, 2);
    // None becomes an empty optional, meaning that the class or the title is not a criterion. This
    // is kept apart from any text that was given.
    const auto class_name = args.wide_or_none(0);
    const auto title = args.wide_or_none(1);
    // The same search as FindWindowEx, with no parent and no window to start after.
    return py::integer(found(desktop().find_window(0, 0, class_name, title), "FindWindow"));
}

py::Ref FindWindowEx(PyObject* const* a, Py_ssize_t n) {
    Args args("FindWindowEx", a, n, 4, 4);
    Hwnd parent = args.hwnd(0);
    const Hwnd after = args.hwnd(1);
    const auto class_name = args.wide_or_none(2);
    const auto title = args.wide_or_none(3);
    // The desktop window and None are the same parent for the search, namely none, so both look
    // among the top-level windows.
    if (parent == Desktop::kDesktopWindow) parent = 0;
    return py::integer(found(desktop().find_window(parent, after, class_name, title), "FindWindowEx"));
}

// GetParent: a child's parent; a pop-up window's owner; else 0.
py::Ref GetParent(PyObject* const* a, Py_ssize_t n) {
    const Window* w = queried("GetParent", a, n);
    if (w == nullptr) return py::integer(0);
    // The parent is tested first, so a window that has one never reports its owner.
    if (w->parent != 0) return py::integer(w->parent);
    // An owned window without WS_POPUP answers 0 although it has an owner. A pop-up without an
    // owner answers 0 as well.
    return py::integer((w->style & win32::WS_POPUP) ? w->owner : 0);
}

py::Ref IsChild(PyObject* const* a, Py_ssize_t n) {
    Args args("IsChild", a, n, 2, 2);
    const Hwnd parent = args.hwnd(0), hwnd = args.hwnd(1);
    // Neither handle is checked here, so an unknown one raises nothing from this function.
    return flag(desktop().is_child(parent, hwnd));
}

py::Ref GetWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindow", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const auto command = static_cast<unsigned>(args.int32(1));
    // With the handle checked first, a result of 0 says that there is no such related window, not
    // that the handle was bad.
    existing(hwnd, "GetWindow");
    return py::integer(desktop().relative(hwnd, command));
}

py::Ref GetDesktopWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("GetDesktopWindow", a, n, 0, 0);
    return py::integer(Desktop::kDesktopWindow);
}

py::Ref GetDlgItem(PyObject* const* a, Py_ssize_t n) {
    Args args("GetDlgItem", a, n, 2, 2);
    const Hwnd dialog = args.hwnd(0);
    const long long id = args.int32(1);
    existing(dialog, "GetDlgItem");
    const Hwnd item = desktop().dialog_item(dialog, id);
    // Two failures are kept apart: an unknown dialog is raised above as an invalid handle, and a
    // dialog without that item gets error 1421.
    if (item == 0) raise_win_error(1421u, "GetDlgItem");
    return py::integer(item);
}

py::Ref GetDlgCtrlID(PyObject* const* a, Py_ssize_t n) {
    Args args("GetDlgCtrlID", a, n, 1, 1);
    return py::integer(existing(args.hwnd(0), "GetDlgCtrlID").id);
}

// (thread id, process id) of the code that created the window.
py::Ref GetWindowThreadProcessId(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowThreadProcessId", a, n, 1, 1);
    const Window& w = existing(args.hwnd(0), "GetWindowThreadProcessId");
    // Both values were recorded when the window was created, by create above or by the scene's
    // create_window.
    return py::tuple({w.thread_id, w.process_id});
}

}  // namespace

namespace scene {

// The scene's counterpart of existing: it raises KeyError instead of a Windows error and hands out
// a window that can be changed, which set_wndproc and clear_messages in message.cpp use. The
// reference is good only while the window lives, so look it up after all conversions.
Window& known(Hwnd hwnd) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) raise_no_window(hwnd);
    return *w;
}

namespace {

py::Ref create_window(PyObject* const* a, Py_ssize_t n) {
    Args args("create_window", a, n, 8, 8);
    // Unlike CreateWindow, which takes a position and a size, this takes the edges of the window,
    // and below them the insets that separate the client area from those edges.
    const auto r = args.ints<4>(0, "a (left, top, right, bottom) tuple");
    Text title = args.wide(1);
    Text class_name = args.wide(2);
    const auto c = args.ints<4>(3, "a (left, top, right, bottom) tuple of client insets");
    const long long state = args.int32(4);
    const bool topmost = args[5].truthy();
    const bool visible = args[6].truthy();
    // Resolved before the window exists, so that an unusable wndproc fails the call without
    // leaving a window behind.
    Procedure procedure = procedure_of(args[7], "wndproc");
    // Guards the cast to Show below, and with it the kStates lookup in window_info, which uses the
    // state as an index.
    if (state < 0 || state > 2) py::raise(PyExc_ValueError, "state must be 0 (normal), 1 (minimized) or 2 (maximized)");
    const long long thread = current_thread(), process = current_process();
    const Hwnd hwnd = desktop().create(std::move(title), std::move(class_name), {r[0], r[1], r[2], r[3]},
                                       {c[0], c[1], c[2], c[3]}, static_cast<Show>(state), topmost, visible);
    // create returns only the handle, so the window is looked up again to fill in what create does
    // not take. The procedure is attached last, and the window is therefore created without it.
    Window& w = known(hwnd);
    w.thread_id = thread;
    w.process_id = process;
    w.procedure = std::move(procedure);
    return py::integer(hwnd);
}

py::Ref destroy_window(PyObject* const* a, Py_ssize_t n) {
    Args args("destroy_window", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    // Goes by the handle alone, with no thread passed, and a missing window is a KeyError, not a
    // Windows error.
    if (!desktop().destroy(hwnd)) raise_no_window(hwnd);
    return py::none();
}

py::Ref z_order(PyObject* const* a, Py_ssize_t n) {
    Args args("z_order", a, n, 0, 0);
    py::Ref result = py::list();
    for (Hwnd hwnd : desktop().z_order()) py::append(result, py::integer(hwnd));
    return result;
}

py::Ref window_info(PyObject* const* a, Py_ssize_t n) {
    Args args("window_info", a, n, 1, 1);
    const Window& w = known(args.hwnd(0));
    // The order must follow the values of Show, which create_window takes as 0, 1 and 2: a window
    // made with state 2 reads back as "maximized".
    static constexpr const char* kStates[] = {"normal", "minimized", "maximized"};
    py::Ref info = py::dict();
    py::set_item(info, "hwnd", py::integer(w.hwnd));
    py::set_item(info, "title", utf16_string(w.text));
    py::set_item(info, "class_name", utf16_string(w.class_name));
    // These rectangles are not passed through to_process, so they can differ from what
    // GetWindowRect returns for the same window when the process sees other coordinates than the
    // desktop uses.
    py::set_item(info, "rect", rect_tuple(desktop().window_rect(w)));
    py::set_item(info, "client_rect", rect_tuple(desktop().client_rect(w)));
    py::set_item(info, "normal_rect", rect_tuple(w.normal));
    py::set_item(info, "state", py::string(kStates[static_cast<int>(w.show)]));
    py::set_item(info, "visible", py::boolean(w.visible));
    py::set_item(info, "topmost", py::boolean(w.topmost));
    // Read through window_long, as GetWindowLong does, so a test sees the same style value as the
    // program.
    py::set_item(info, "style", py::integer(desktop().window_long(w, win32::GWL_STYLE)));
    py::set_item(info, "exstyle", py::integer(desktop().window_long(w, win32::GWL_EXSTYLE)));
    py::set_item(info, "parent", py::integer(w.parent));
    py::set_item(info, "enabled", py::boolean(w.enabled));
    return info;
}

}  // namespace

}  // namespace scene

// Each entry passes its function through method, which wraps it in boundary, so errors thrown
// above reach Python as exceptions. The module keeps pointers to these entries, so the table must
// live as long as the module, and the null entry must stay last.
PyMethodDef windows_methods[] = {
    method<CreateWindow>("CreateWindow",
                         "CreateWindow(class, title, style, x, y, width, height, parent, menu, hinstance, reserved) -> hwnd"),
    method<CreateWindowEx>("CreateWindowEx", "CreateWindowEx(exstyle, class, title, style, x, y, width, height, "
                                             "parent, menu, hinstance, reserved) -> hwnd"),
    method<DestroyWindow>("DestroyWindow", "DestroyWindow(hwnd); its owned and child windows first"),
    method<ShowWindow>("ShowWindow", "ShowWindow(hwnd, cmd) -> was visible (0/1)"),
    method<UpdateWindow>("UpdateWindow", "UpdateWindow(hwnd); WM_PAINT now if painting is due"),
    method<InvalidateRect>("InvalidateRect", "InvalidateRect(hwnd, rect, erase); WM_PAINT at the next pump"),
    method<SetWindowPos>("SetWindowPos", "SetWindowPos(hwnd, insert_after, x, y, cx, cy, flags)"),
    method<MoveWindow>("MoveWindow", "MoveWindow(hwnd, x, y, width, height, repaint)"),
    method<GetWindowPlacement>("GetWindowPlacement",
                               "GetWindowPlacement(hwnd) -> (flags, showCmd, min position, max position, normal rect)"),
    method<SetScrollInfo>("SetScrollInfo",
                          "SetScrollInfo(hwnd, bar, (mask, min, max, page, pos, trackpos), redraw=True) -> position"),
    method<GetScrollInfo>("GetScrollInfo",
                          "GetScrollInfo(hwnd, bar, mask=SIF_ALL) -> (mask, min, max, page, pos, trackpos)"),
    method<ScreenToClient>("ScreenToClient", "ScreenToClient(hwnd, (x, y)) -> (x, y)"),
    method<ClientToScreen>("ClientToScreen", "ClientToScreen(hwnd, (x, y)) -> (x, y)"),
    method<GetWindowRect>("GetWindowRect", "GetWindowRect(hwnd) -> (left, top, right, bottom)"),
    method<GetClientRect>("GetClientRect", "GetClientRect(hwnd) -> (0, 0, width, height)"),
    method<WindowFromPoint>("WindowFromPoint", "WindowFromPoint((x, y)) -> hwnd or 0"),
    method<IsWindow>("IsWindow", "IsWindow(hwnd) -> 0/1"),
    method<IsWindowVisible>("IsWindowVisible", "IsWindowVisible(hwnd) -> 0/1: it and its ancestors visible"),
    method<IsWindowEnabled>("IsWindowEnabled", "IsWindowEnabled(hwnd) -> 0/1"),
    method<IsIconic>("IsIconic", "IsIconic(hwnd) -> 0/1 (minimized)"),
    method<IsZoomed>("IsZoomed", "IsZoomed(hwnd) -> 0/1 (maximized)"),
    method<EnableWindow>("EnableWindow", "EnableWindow(hwnd, enable) -> was disabled (0/1)"),
    method<GetWindowText>("GetWindowText", "GetWindowText(hwnd) -> text"),
    method<GetWindowTextLength>("GetWindowTextLength", "GetWindowTextLength(hwnd) -> length in UTF-16 units"),
    method<SetWindowText>("SetWindowText", "SetWindowText(hwnd, text); sends WM_SETTEXT"),
    method<GetWindowLong>("GetWindowLong", "GetWindowLong(hwnd, index) -> value"),
    method<SetWindowLong>("SetWindowLong", "SetWindowLong(hwnd, index, value) -> previous value"),
    method<EnumWindows>("EnumWindows", "EnumWindows(callback, extra); callback(hwnd, extra) for each top-level window"),
    method<EnumChildWindows>("EnumChildWindows",
                             "EnumChildWindows(hwnd, callback, extra); callback(hwnd, extra) for each descendant"),
    method<FindWindow>("FindWindow", "FindWindow(class_name or None, title or None) -> hwnd"),
    method<FindWindowEx>("FindWindowEx", "FindWindowEx(parent, after, class_name or None, title or None) -> hwnd"),
    method<GetParent>("GetParent", "GetParent(hwnd) -> parent (or a pop-up's owner) or 0"),
    method<IsChild>("IsChild", "IsChild(parent, hwnd) -> 0/1: a descendant"),
    method<GetWindow>("GetWindow", "GetWindow(hwnd, GW_...) -> hwnd or 0"),
    method<GetDesktopWindow>("GetDesktopWindow", "GetDesktopWindow() -> hwnd"),
    method<GetDlgItem>("GetDlgItem", "GetDlgItem(hwnd, id) -> the child with that control id"),
    method<GetDlgCtrlID>("GetDlgCtrlID", "GetDlgCtrlID(hwnd) -> control id"),
    method<GetWindowThreadProcessId>("GetWindowThreadProcessId",
                                     "GetWindowThreadProcessId(hwnd) -> (thread id, process id)"),
    method<scene::create_window>("create_window", nullptr),
    method<scene::destroy_window>("destroy_window", nullptr),
    method<scene::z_order>("z_order", nullptr),
    method<scene::window_info>("window_info", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
