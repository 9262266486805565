// Windows: creation and destruction, the window tree, their rectangles and
// show state, the Z-order, the window longs, hit testing and lookups.
#include "face.hpp"

#include "controls/controls.hpp"

namespace simdesk::face {

namespace {

// --- creation and destruction --------------------------------------------------

// CreateWindowEx(exstyle, class, title, style, x, y, width, height, parent,
// menu, hinstance, reserved), and CreateWindow without the first.
py::Ref create(const char* function, PyObject* const* a, Py_ssize_t n, bool extended) {
    // The count must be exact, 12 with the extended style and 11 without, because the script
    // passes these arguments by position and none has a default.
    Args args(function, a, n, extended ? 12 : 11, extended ? 12 : 11);
    // `at` is the index of the class argument, and the later indexes are counted from it. The
    // style, at + 2, is therefore argument 3 of CreateWindowEx and argument 2 of CreateWindow.
    const Py_ssize_t at = extended ? 1 : 0;
    CreateParams p;
    // CreateWindow never sets this, so the extended style keeps the value CreateParams starts
    // with.
    if (extended) p.exstyle = static_cast<std::int32_t>(args.dword(0));
    // A class can be named by string or by atom. This leaves the choice in p, where a nonzero
    // p.atom means the atom form and p.class_name is then not used.
    class_argument(args, at, function, p);
    if (args.given(at + 1)) p.title = args.wide(at + 1);
    // The style is read as 32 unsigned bits and held as a signed number, then cast back for the
    // call, so the top bit survives. WS_POPUP, 0x80000000, is held as -2147483648 and reaches
    // CreateWindowExW as 0x80000000 again.
    p.style = static_cast<std::int32_t>(args.dword(at + 2));
    // Position and size are signed: a window may lie left of or above the screen's origin, and
    // CW_USEDEFAULT is itself the negative number -2147483648.
    p.x = args.int32(at + 3);
    p.y = args.int32(at + 4);
    p.width = args.int32(at + 5);
    p.height = args.int32(at + 6);
    p.parent = args.hwnd(at + 7);
    // For a child window Windows reads this value as the control id rather than a menu handle. It
    // is the id that GetDlgItem and GetDlgCtrlID work with, so it passes through as a plain
    // integer.
    p.menu = args.hwnd(at + 8);
    p.instance = args.hwnd(at + 9);
    // Windows takes an atom in the place of the name pointer, as a bare number below 0x10000. In
    // the other case the pointer leads into p.class_name, so p must stay unchanged and alive until
    // the call returns.
    const api::LPCWSTR class_name = p.atom != 0 ? reinterpret_cast<api::LPCWSTR>(static_cast<std::uintptr_t>(p.atom))
                                                : p.class_name.c_str();
    // A title of None becomes a null pointer, which keeps it distinct from a title that is a
    // string of no characters.
    const api::LPCWSTR title = args.given(at + 1) ? p.title.c_str() : nullptr;
    // The new window's procedure can run inside this call. A result of 0 is a failure and raises,
    // so the script never receives 0 as a handle.
    return py::integer(checked(function, [&] {
        return api::CreateWindowExW(static_cast<api::DWORD>(p.exstyle), class_name, title, static_cast<api::DWORD>(p.style),
                                    static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.width),
                                    static_cast<int>(p.height), p.parent, static_cast<std::uintptr_t>(p.menu),
                                    static_cast<std::uintptr_t>(p.instance), nullptr);
    }));
}

py::Ref CreateWindow(PyObject* const* a, Py_ssize_t n) { return create("CreateWindow", a, n, false); }

py::Ref CreateWindowEx(PyObject* const* a, Py_ssize_t n) { return create("CreateWindowEx", a, n, true); }

py::Ref DestroyWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("DestroyWindow", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    // A zero result raises. The window's procedure may run during the call, so nothing read from
    // the window beforehand should be relied on afterwards.
    checked("DestroyWindow", [&] { return api::DestroyWindow(hwnd); });
    return py::none();
}

// --- show state, position, Z-order -------------------------------------------------

py::Ref ShowWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("ShowWindow", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const auto cmd = static_cast<int>(args.int32(1));
    // The result tells whether the window was visible before, not whether the call worked. Showing
    // a hidden window properly gives 0, so the answer must not go through checked, which would
    // raise for it.
    return py::integer(api::ShowWindow(hwnd, cmd));
}

py::Ref UpdateWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("UpdateWindow", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    checked("UpdateWindow", [&] { return api::UpdateWindow(hwnd); });
    return py::none();
}

// InvalidateRect(hwnd, rect, erase): the whole client area is taken.
py::Ref InvalidateRect(PyObject* const* a, Py_ssize_t n) {
    Args args("InvalidateRect", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    checked("InvalidateRect", [&] { return api::InvalidateRect(hwnd, nullptr, 1); });
    return py::none();
}

py::Ref SetWindowPos(PyObject* const* a, Py_ssize_t n) {
    Args args("SetWindowPos", a, n, 7, 7);
    const Hwnd hwnd = args.hwnd(0);
    // This is not always a window: Windows also accepts special values here, such as HWND_TOP (0)
    // and HWND_TOPMOST (-1). Looking it up as a window first would refuse those.
    const Hwnd insert_after = args.hwnd(1);
    const auto x = static_cast<int>(args.int32(2)), y = static_cast<int>(args.int32(3));
    const auto cx = static_cast<int>(args.int32(4)), cy = static_cast<int>(args.int32(5));
    // The flags decide which of the other arguments count. With SWP_NOMOVE, for example, x and y
    // are ignored, though the script must still pass ints for them.
    const unsigned flags = args.dword(6);
    checked("SetWindowPos", [&] { return api::SetWindowPos(hwnd, insert_after, x, y, cx, cy, flags); });
    return py::none();
}

py::Ref MoveWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("MoveWindow", a, n, 6, 6);
    const Hwnd hwnd = args.hwnd(0);
    const auto x = static_cast<int>(args.int32(1)), y = static_cast<int>(args.int32(2));
    const auto cx = static_cast<int>(args.int32(3)), cy = static_cast<int>(args.int32(4));
    // Testing an object's truth can run script code and can raise. Doing it before the call means
    // that such an error leaves the window where it was.
    const bool repaint = args[5].truthy();
    checked("MoveWindow", [&] { return api::MoveWindow(hwnd, x, y, cx, cy, repaint ? 1 : 0); });
    return py::none();
}

// These two turn the structures of the Windows calls into the tuples scripts expect, and fix the
// field order for the callers in this section and the geometry section.
py::Ref point_of(const api::POINT& p) { return point_tuple({p.x, p.y}); }
py::Ref rect_of(const api::RECT& r) { return rect_tuple({r.left, r.top, r.right, r.bottom}); }

// (flags, showCmd, ptMinPosition, ptMaxPosition, rcNormalPosition).
py::Ref GetWindowPlacement(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowPlacement", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    // The call fills p. If it fails, checked throws before the tuple is built, so p's fields are
    // read only after a success.
    api::WINDOWPLACEMENT p;
    checked("GetWindowPlacement", [&] { return api::GetWindowPlacement(hwnd, &p); });
    return py::tuple({static_cast<long long>(p.flags), static_cast<long long>(p.showCmd), point_of(p.ptMinPosition),
                      point_of(p.ptMaxPosition), rect_of(p.rcNormalPosition)});
}

// SetWindowPlacement(hwnd, (flags, showCmd, ptMinPosition, ptMaxPosition, rcNormalPosition)).
py::Ref SetWindowPlacement(PyObject* const* a, Py_ssize_t n) {
    Args args("SetWindowPlacement", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    py::Borrowed placement = args[1];
    // Exactly five items are needed, and a list is refused even when its contents are right. The
    // check must come first, because the code below indexes the tuple's storage directly.
    if (!PyTuple_Check(placement.get()) || PyTuple_GET_SIZE(placement.get()) != 5) {
        PyErr_SetString(PyExc_TypeError, "SetWindowPlacement() placement must be a tuple of 5 items");
        throw py::Error{};
    }
    // This points into the tuple's own item array and owns no references. It stays valid because a
    // tuple's items do not change and the caller holds the argument for the whole call.
    PyObject* const* item = &PyTuple_GET_ITEM(placement.get(), 0);
    api::WINDOWPLACEMENT p;
    p.flags = static_cast<api::UINT>(py::Borrowed(item[0]).as_long());
    p.showCmd = static_cast<api::UINT>(py::Borrowed(item[1]).as_long());
    // Each nested item is checked for its own length as it is converted. All of them are converted
    // before the window is touched, so a bad rectangle in the fifth place leaves the placement as
    // it was.
    const auto min = int_tuple<2>("SetWindowPlacement", item[2], "an (x, y) pair");
    const auto max = int_tuple<2>("SetWindowPlacement", item[3], "an (x, y) pair");
    const auto normal = int_tuple<4>("SetWindowPlacement", item[4], "a (left, top, right, bottom) rect");
    p.ptMinPosition = {static_cast<api::LONG>(min[0]), static_cast<api::LONG>(min[1])};
    p.ptMaxPosition = {static_cast<api::LONG>(max[0]), static_cast<api::LONG>(max[1])};
    p.rcNormalPosition = {static_cast<api::LONG>(normal[0]), static_cast<api::LONG>(normal[1]),
                          static_cast<api::LONG>(normal[2]), static_cast<api::LONG>(normal[3])};
    checked("SetWindowPlacement", [&] { return api::SetWindowPlacement(hwnd, &p); });
    return py::none();
}

py::Ref FlashWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("FlashWindow", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const bool invert = args[1].truthy();
    // The answer is the caption's earlier state, so 0 is an ordinary result and is not treated as
    // a failure. FlashWindowEx below answers in the same way.
    return py::integer(api::FlashWindow(hwnd, invert ? 1 : 0));
}

// FlashWindowEx(hwnd, dwFlags, uCount, dwTimeout) -> the caption's state before.
py::Ref FlashWindowEx(PyObject* const* a, Py_ssize_t n) {
    Args args("FlashWindowEx", a, n, 4, 4);
    api::FLASHWINFO info;
    info.hwnd = args.hwnd(0);
    info.dwFlags = args.dword(1);
    info.uCount = args.dword(2);
    info.dwTimeout = args.dword(3);
    return py::integer(api::FlashWindowEx(&info));
}

py::Ref SetLayeredWindowAttributes(PyObject* const* a, Py_ssize_t n) {
    Args args("SetLayeredWindowAttributes", a, n, 4, 4);
    const Hwnd hwnd = args.hwnd(0);
    // A COLORREF holds red in its lowest byte, then green, then blue: pure red is 0x0000FF and
    // pure blue is 0xFF0000.
    const api::COLORREF key = args.dword(1);
    // Only the low eight bits are kept. 255 stays 255 (opaque), but 256 becomes 0 (fully
    // transparent) without an error.
    const auto alpha = static_cast<std::uint8_t>(args.dword(2));
    const api::DWORD flags = args.dword(3);
    checked("SetLayeredWindowAttributes", [&] { return api::SetLayeredWindowAttributes(hwnd, key, alpha, flags); });
    return py::none();
}

// GetLayeredWindowAttributes(hwnd) -> (key, alpha, flags).
py::Ref GetLayeredWindowAttributes(PyObject* const* a, Py_ssize_t n) {
    Args args("GetLayeredWindowAttributes", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    // These receive the call's three answers. The handle alone goes in, and a failure raises
    // before any of them is read.
    api::COLORREF key = 0;
    std::uint8_t alpha = 0;
    api::DWORD flags = 0;
    checked("GetLayeredWindowAttributes", [&] { return api::GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags); });
    return py::tuple({static_cast<long long>(key), static_cast<long long>(alpha), static_cast<long long>(flags)});
}

// EnumPropsEx(hwnd, callback, param): callback(hwnd, name, data, param) for
// each property, the name a string or an integer atom; a false answer
// (other than None) stops it.
py::Ref EnumPropsEx(PyObject* const* a, Py_ssize_t n) {
    Args args("EnumPropsEx", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    // Both are borrowed, and the closure below copies them without taking a reference. They last
    // as long as the script's call does, so proc must not be kept beyond this function.
    py::Borrowed callback = args[1], param = args[2];
    const api::PropEnumProc proc = [callback, param](api::HWND h, api::LPCWSTR name,
                                                     std::uintptr_t data) -> api::BOOL {
        // Windows passes a property named by an atom as a number in the pointer itself. A value
        // such as 0xC001 is handed on as the int 49153. From 0x10000 up it is a real pointer, and
        // the name is copied from it up to its NUL.
        const auto atom = reinterpret_cast<std::uintptr_t>(name);
        py::Ref shown = atom < 0x10000 ? py::integer(static_cast<long long>(atom)) : utf16_string(Text(name));
        py::Ref result = callback({h, std::move(shown), static_cast<long long>(data), param});
        // A callback that simply ends returns None, which would count as false in a plain truth
        // test. It is accepted first, so that only an explicit false value, such as 0 or False,
        // stops the enumeration.
        return result.is_none() || result.truthy() ? 1 : 0;
    };
    // EnumPropsExW gives -1 when it found no property, and otherwise the last answer of proc. Only
    // -1 is mapped to 0, which raises if an error is set and passes if the window merely has no
    // properties. A callback that stopped the walk gives 0, which becomes 1 and counts as success.
    unless_error("EnumPropsEx", [&] { return api::EnumPropsExW(hwnd, proc) == -1 ? 0 : 1; });
    return py::none();
}

// --- scroll bars -----------------------------------------------------------------------

// PySCROLLINFO: (fMask, nMin, nMax, nPage, nPos, nTrackPos), fMask alone required.
py::Ref SetScrollInfo(PyObject* const* a, Py_ssize_t n) {
    Args args("SetScrollInfo", a, n, 3, 4);
    const Hwnd hwnd = args.hwnd(0);
    const int bar = static_cast<int>(args.int32(1));
    py::Borrowed object = args[2];
    // The bounds protect the loop below: more than six items would overrun `fields`, and without
    // the first there would be no mask to say which members count.
    if (!PyTuple_Check(object) || PyTuple_GET_SIZE(object.ptr()) < 1 || PyTuple_GET_SIZE(object.ptr()) > 6) {
        PyErr_Format(PyExc_TypeError, "SetScrollInfo(): a SCROLLINFO must be a tuple of 1 to 6 ints, not %R", object.ptr());
        throw py::Error{};
    }
    // Items left out stay 0. The tuple (SIF_POS, 0, 0, 0, 7) fills the mask and the position and
    // leaves the last field 0; the mask then tells the call to use the position alone.
    long long fields[6] = {};
    for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(object.ptr()); ++k) fields[k] = py::Borrowed(PyTuple_GET_ITEM(object.ptr(), k)).as_long();
    const bool redraw = !args.given(3) || args[3].truthy();
    // The sixth item, the track position, has been converted and so must be an int, but it is not
    // copied here: Windows ignores that member when scroll information is being set.
    api::SCROLLINFO info;
    info.fMask = static_cast<unsigned>(fields[0]);
    info.nMin = static_cast<int>(fields[1]);
    info.nMax = static_cast<int>(fields[2]);
    info.nPage = static_cast<unsigned>(fields[3]);
    info.nPos = static_cast<int>(fields[4]);
    // The result is the scroll box's position, for which 0 is a normal value. Only a 0 that comes
    // with an error set raises.
    return py::integer(unless_error("SetScrollInfo", [&] { return api::SetScrollInfo(hwnd, bar, &info, redraw); }));
}

py::Ref GetScrollInfo(PyObject* const* a, Py_ssize_t n) {
    Args args("GetScrollInfo", a, n, 2, 3);
    const Hwnd hwnd = args.hwnd(0);
    const int bar = static_cast<int>(args.int32(1));
    api::SCROLLINFO info;
    // With no mask given, range, page, position and track position are all asked for. The mask
    // also goes back as the first item of the result, in the layout SetScrollInfo takes.
    info.fMask = args.given(2) ? args.dword(2) : controls::SIF_RANGE | controls::SIF_PAGE | controls::SIF_POS | controls::SIF_TRACKPOS;
    checked("GetScrollInfo", [&] { return api::GetScrollInfo(hwnd, bar, &info); });
    return py::tuple({static_cast<long long>(info.fMask), static_cast<long long>(info.nMin), static_cast<long long>(info.nMax),
                      static_cast<long long>(info.nPage), static_cast<long long>(info.nPos),
                      static_cast<long long>(info.nTrackPos)});
}

// --- geometry ------------------------------------------------------------------------

api::POINT point_arg(const Args& args, Py_ssize_t i) {
    // Script coordinates arrive in a wider integer type and are narrowed here to the LONG members
    // of a Windows POINT.
    const Point p = args.point(i);
    return {static_cast<api::LONG>(p.x), static_cast<api::LONG>(p.y)};
}

py::Ref ScreenToClient(PyObject* const* a, Py_ssize_t n) {
    Args args("ScreenToClient", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    // p is both input and output: the call replaces the screen coordinates with client ones in
    // place. A failure raises before p is returned, so a script never gets its own point back
    // unconverted.
    api::POINT p = point_arg(args, 1);
    checked("ScreenToClient", [&] { return api::ScreenToClient(hwnd, &p); });
    return point_of(p);
}

py::Ref ClientToScreen(PyObject* const* a, Py_ssize_t n) {
    Args args("ClientToScreen", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    // The reverse of ScreenToClient, with the same in-place conversion. For a window whose client
    // area starts at (100, 50) on the screen, (10, 5) becomes (110, 55).
    api::POINT p = point_arg(args, 1);
    checked("ClientToScreen", [&] { return api::ClientToScreen(hwnd, &p); });
    return point_of(p);
}

py::Ref GetWindowRect(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowRect", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    api::RECT r;
    checked("GetWindowRect", [&] { return api::GetWindowRect(hwnd, &r); });
    return rect_of(r);
}

py::Ref GetClientRect(PyObject* const* a, Py_ssize_t n) {
    Args args("GetClientRect", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    api::RECT r;
    checked("GetClientRect", [&] { return api::GetClientRect(hwnd, &r); });
    return rect_of(r);
}

py::Ref WindowFromPoint(PyObject* const* a, Py_ssize_t n) {
    Args args("WindowFromPoint", a, n, 1, 1);
    // Finding no window at the point is a valid answer, so 0 is returned as it stands and nothing
    // is raised.
    return py::integer(api::WindowFromPoint(point_arg(args, 0)));
}

// --- state and text ------------------------------------------------------------------

// A query of one window: its answer, 0 for an unknown handle.
template <api::BOOL (*Query)(api::HWND)>
py::Ref query(const char* function, PyObject* const* a, Py_ssize_t n) {
    // The api function is a template argument, so the five wrappers below differ only in it and in
    // the name used for argument errors. The answer skips checked because 0 is simply "no" here.
    Args args(function, a, n, 1, 1);
    return py::integer(Query(args.hwnd(0)));
}

py::Ref IsWindow(PyObject* const* a, Py_ssize_t n) { return query<api::IsWindow>("IsWindow", a, n); }
py::Ref IsWindowVisible(PyObject* const* a, Py_ssize_t n) { return query<api::IsWindowVisible>("IsWindowVisible", a, n); }
py::Ref IsWindowEnabled(PyObject* const* a, Py_ssize_t n) { return query<api::IsWindowEnabled>("IsWindowEnabled", a, n); }
py::Ref IsIconic(PyObject* const* a, Py_ssize_t n) { return query<api::IsIconic>("IsIconic", a, n); }
py::Ref IsZoomed(PyObject* const* a, Py_ssize_t n) { return query<api::IsZoomed>("IsZoomed", a, n); }

// EnableWindow: whether the window was disabled before.
py::Ref EnableWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("EnableWindow", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const bool enable = args[1].truthy();
    // The answer is about the state before the call, so enabling a window that was already enabled
    // gives 0. Going through unless_error returns that 0 and still raises when an error was set.
    return py::integer(unless_error("EnableWindow", [&] { return api::EnableWindow(hwnd, enable ? 1 : 0); }));
}

// The text the system keeps for the window, read without a message (as for
// a window of another process); '' for an unknown handle.
py::Ref GetWindowText(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowText", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    // The extra unit is room for the terminating NUL, which the length leaves out. For "Save" the
    // length is 4 and the buffer 5; the read then reports 4 and the resize drops the NUL. With
    // length 0 the buffer still has one unit, so the call has somewhere to write.
    Text text(static_cast<std::size_t>(api::GetWindowTextLengthW(hwnd)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(api::GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return utf16_string(text);
}

py::Ref GetWindowTextLength(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowTextLength", a, n, 1, 1);
    // The count can exceed Python's len() of the same text: a character outside the Basic
    // Multilingual Plane, such as an emoji, takes two UTF-16 units.
    return py::integer(api::GetWindowTextLengthW(args.hwnd(0)));
}

py::Ref SetWindowText(PyObject* const* a, Py_ssize_t n) {
    Args args("SetWindowText", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    // This copy owns the characters that the call receives by pointer. It has to live until the
    // call returns, since the window's procedure may read the text while handling the message.
    const Text text = args.wide(1);
    checked("SetWindowText", [&] { return api::SetWindowTextW(hwnd, text.c_str()); });
    return py::none();
}

// The window longs answer 0 for an unknown handle, as pywin32's do.
py::Ref GetWindowLong(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowLong", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    // Windows' own indexes are negative, GWL_STYLE being -16, so the index must be read as signed.
    const auto index = static_cast<int>(args.int32(1));
    // The value is a signed 32-bit number, so a style that includes WS_POPUP, the top bit, comes
    // back negative.
    return py::integer(api::GetWindowLongW(hwnd, index));
}

py::Ref SetWindowLong(PyObject* const* a, Py_ssize_t n) {
    Args args("SetWindowLong", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    const auto index = static_cast<int>(args.int32(1));
    // Taking the value as 32 bits lets a script pass style bits such as 0x80000000, which would
    // not fit a signed long. The cast keeps the bit pattern.
    const auto value = static_cast<api::LONG>(args.dword(2));
    // What returns is the previous value, and 0 may well be that value. It is passed on without a
    // check, so a script cannot tell it from a failure by the result alone.
    return py::integer(api::SetWindowLongW(hwnd, index, value));
}

// --- the tree ----------------------------------------------------------------------------

// The callback `callback(hwnd, extra)` as a window enumeration's: it goes on
// while the callback answers None or something true. What it raises
// propagates.
api::EnumProc enum_proc(py::Borrowed callback, py::Borrowed extra) {
    // The closure holds borrowed references only. It must be used within the script's call that
    // supplied the callback, as the three enumerations below do, and never be stored.
    return [callback, extra](api::HWND hwnd) -> api::BOOL {
        py::Ref result = callback({hwnd, extra});
        return result.is_none() || result.truthy() ? 1 : 0;
    };
}

// EnumWindows: every top-level window, hidden ones too, in Z-order. A
// callback that stops it makes EnumWindows answer FALSE with no error set,
// which pywin32 does not raise for: None.
py::Ref EnumWindows(PyObject* const* a, Py_ssize_t n) {
    Args args("EnumWindows", a, n, 2, 2);
    const api::EnumProc proc = enum_proc(args[0], args[1]);
    unless_error("EnumWindows", [&] { return api::EnumWindows(proc); });
    return py::none();
}

// EnumThreadWindows: the thread's top-level windows, in Z-order. Stopped, or
// with no window to give, it answers FALSE with no error set: None.
py::Ref EnumThreadWindows(PyObject* const* a, Py_ssize_t n) {
    Args args("EnumThreadWindows", a, n, 3, 3);
    // A thread id is a DWORD, so only the low 32 bits of the argument are used.
    const auto thread = static_cast<api::DWORD>(args.param(0));
    const api::EnumProc proc = enum_proc(args[1], args[2]);
    unless_error("EnumThreadWindows", [&] { return api::EnumThreadWindows(thread, proc); });
    return py::none();
}

// EnumChildWindows: every descendant, each followed by its own; for None
// (or the desktop window) the top-level windows. Stopping is no failure.
py::Ref EnumChildWindows(PyObject* const* a, Py_ssize_t n) {
    Args args("EnumChildWindows", a, n, 3, 3);
    const Hwnd parent = args.hwnd(0);
    const api::EnumProc proc = enum_proc(args[1], args[2]);
    unless_error("EnumChildWindows", [&] { return api::EnumChildWindows(parent, proc); });
    return py::none();
}

// FindWindow and FindWindowEx: no match is a failure, which pywin32 raises
// with the error the call leaves (ERROR_FILE_NOT_FOUND).
py::Ref FindWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("FindWindow", a, n, 2, 2);
    // None means "any" and becomes a null pointer below, while a string has to match. The optional
    // keeps that difference and also owns the characters for the length of the search.
    const auto class_name = args.wide_or_none(0);
    const auto title = args.wide_or_none(1);
    return py::integer(checked("FindWindow", [&] {
        // With no parent and no window to start after, FindWindowExW searches the top-level
        // windows from the first, which is what FindWindow does.
        return api::FindWindowExW(0, 0, class_name ? class_name->c_str() : nullptr, title ? title->c_str() : nullptr);
    }));
}

py::Ref FindWindowEx(PyObject* const* a, Py_ssize_t n) {
    Args args("FindWindowEx", a, n, 4, 4);
    const Hwnd parent = args.hwnd(0);
    // The search starts after this child, so a script can walk through all matches by passing the
    // last result back in. Such a walk ends with an exception, not with 0, because the final
    // search finds nothing.
    const Hwnd after = args.hwnd(1);
    const auto class_name = args.wide_or_none(2);
    const auto title = args.wide_or_none(3);
    return py::integer(checked("FindWindowEx", [&] {
        return api::FindWindowExW(parent, after, class_name ? class_name->c_str() : nullptr,
                                  title ? title->c_str() : nullptr);
    }));
}

// GetParent: a child's parent; a pop-up window's owner; else 0.
py::Ref GetParent(PyObject* const* a, Py_ssize_t n) {
    Args args("GetParent", a, n, 1, 1);
    // A top-level window without an owner has 0 here, which is an ordinary answer, so no error is
    // looked for.
    return py::integer(api::GetParent(args.hwnd(0)));
}

py::Ref IsChild(PyObject* const* a, Py_ssize_t n) {
    Args args("IsChild", a, n, 2, 2);
    const Hwnd parent = args.hwnd(0), hwnd = args.hwnd(1);
    return py::integer(api::IsChild(parent, hwnd));
}

py::Ref GetWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindow", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const auto command = static_cast<unsigned>(args.int32(1));
    // The first or last window in a chain has no neighbour and gives 0 with no error set, which is
    // returned. An error set by the call raises instead.
    return py::integer(unless_error("GetWindow", [&] { return api::GetWindow(hwnd, command); }));
}

py::Ref GetDesktopWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("GetDesktopWindow", a, n, 0, 0);
    return py::integer(api::GetDesktopWindow());
}

py::Ref GetDlgItem(PyObject* const* a, Py_ssize_t n) {
    Args args("GetDlgItem", a, n, 2, 2);
    const Hwnd dialog = args.hwnd(0);
    const auto id = static_cast<int>(args.int32(1));
    // A dialog without such a control gives 0, and that raises. Scripts that want to test for a
    // control must catch the error.
    return py::integer(checked("GetDlgItem", [&] { return api::GetDlgItem(dialog, id); }));
}

py::Ref GetDlgCtrlID(PyObject* const* a, Py_ssize_t n) {
    Args args("GetDlgCtrlID", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    // Unlike a handle, a control id of 0 is possible, so 0 raises only when the call also set an
    // error.
    return py::integer(unless_error("GetDlgCtrlID", [&] { return api::GetDlgCtrlID(hwnd); }));
}

// [thread id, process id] of the code that created the window: a list, as
// pywin32 gives it (its stubs say a tuple).
py::Ref GetWindowThreadProcessId(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowThreadProcessId", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    api::DWORD process = 0;
    // The two ids come back by different routes: the thread id as the result, the process id
    // through the pointer. No thread has id 0, so that value marks a failure and raises before the
    // list is made.
    const api::DWORD thread = checked("GetWindowThreadProcessId", [&] { return api::GetWindowThreadProcessId(hwnd, &process); });
    py::Ref result = py::list();
    py::append(result, py::integer(static_cast<long long>(thread)));
    py::append(result, py::integer(static_cast<long long>(process)));
    return result;
}

}  // namespace

namespace scene {

// Turns a handle into the desktop's own window, for the scene calls here and those that deal with
// messages. An unknown handle raises, so callers need no null test. The reference is to the live
// object, not a copy, and must not be used after anything that could destroy the window.
Window& known(Hwnd hwnd) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) raise_no_window(hwnd);
    return *w;
}

namespace {

py::Ref create_window(PyObject* const* a, Py_ssize_t n) {
    Args args("create_window", a, n, 8, 8);
    const auto r = args.ints<4>(0, "a (left, top, right, bottom) tuple");
    Text title = args.wide(1);
    Text class_name = args.wide(2);
    const auto c = args.ints<4>(3, "a (left, top, right, bottom) tuple of client insets");
    const long long state = args.int32(4);
    const bool topmost = args[5].truthy();
    const bool visible = args[6].truthy();
    // This is converted along with the other arguments, ahead of the window's creation, so that an
    // unsuitable object raises without leaving a half-made window on the desktop.
    Procedure procedure = procedure_of(args[7], "wndproc");
    // The range has to be checked before the cast to Show below. window_info uses the same value
    // as an index into an array of three names, and a 3 would read past its end.
    if (state < 0 || state > 2) py::raise(PyExc_ValueError, "state must be 0 (normal), 1 (minimized) or 2 (maximized)");
    // The window is recorded as belonging to the thread and process that call this, the two values
    // GetWindowThreadProcessId reports for a window.
    const long long thread = current_thread(), process = current_process();
    const Hwnd hwnd = desktop().create(std::move(title), std::move(class_name), {r[0], r[1], r[2], r[3]},
                                       {c[0], c[1], c[2], c[3]}, static_cast<Show>(state), topmost, visible);
    // Creation gives only a handle, so the window is looked up again to complete it. The procedure
    // is attached last, which means that it cannot see a message delivered during the creation
    // itself.
    Window& w = known(hwnd);
    w.thread_id = thread;
    w.process_id = process;
    w.procedure = std::move(procedure);
    return py::integer(hwnd);
}

py::Ref destroy_window(PyObject* const* a, Py_ssize_t n) {
    Args args("destroy_window", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    // The desktop is asked directly here, and its answer is a plain bool. False becomes the same
    // "no such window" error that known raises.
    if (!desktop().destroy(hwnd)) raise_no_window(hwnd);
    return py::none();
}

py::Ref z_order(PyObject* const* a, Py_ssize_t n) {
    Args args("z_order", a, n, 0, 0);
    py::Ref result = py::list();
    // The handles are copied into a new list, so the script holds the order as it was at this
    // moment and later changes do not show in it.
    for (Hwnd hwnd : desktop().z_order()) py::append(result, py::integer(hwnd));
    return result;
}

py::Ref window_info(PyObject* const* a, Py_ssize_t n) {
    Args args("window_info", a, n, 1, 1);
    // A read-only view of the live window. Everything is copied into the dict below, so the result
    // does not follow later changes.
    const Window& w = known(args.hwnd(0));
    // The names are indexed by the numeric value of Show, so their order must match it: 0, 1 and
    // 2, as create_window accepts them.
    static constexpr const char* kStates[] = {"normal", "minimized", "maximized"};
    py::Ref info = py::dict();
    py::set_item(info, "hwnd", py::integer(w.hwnd));
    py::set_item(info, "title", utf16_string(w.text));
    py::set_item(info, "class_name", utf16_string(w.class_name));
    // This rectangle and the client one are worked out by the desktop when asked, while
    // normal_rect below is the stored one. They are listed separately because they can differ, as
    // when a window is minimized or maximized.
    py::set_item(info, "rect", rect_tuple(desktop().window_rect(w)));
    py::set_item(info, "client_rect", rect_tuple(desktop().client_rect(w)));
    py::set_item(info, "normal_rect", rect_tuple(w.normal));
    py::set_item(info, "state", py::string(kStates[static_cast<int>(w.show)]));
    py::set_item(info, "visible", py::boolean(w.visible));
    py::set_item(info, "topmost", py::boolean(w.topmost));
    // Both styles are read through window_long, with the index a script would give GetWindowLong,
    // and not from fields of the window as most of the other entries are.
    py::set_item(info, "style", py::integer(desktop().window_long(w, win32::GWL_STYLE)));
    py::set_item(info, "exstyle", py::integer(desktop().window_long(w, win32::GWL_EXSTYLE)));
    py::set_item(info, "parent", py::integer(w.parent));
    py::set_item(info, "enabled", py::boolean(w.enabled));
    return info;
}

}  // namespace

}  // namespace scene

// Python's function objects keep pointing at these entries, so the table has to last as long as
// the module, which a namespace-scope array does. The all-null entry ends it: anything placed
// after that would never be registered. The text beside each name becomes the function's
// docstring, and the scene calls have none here.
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
    method<SetWindowPlacement>("SetWindowPlacement",
                               "SetWindowPlacement(hwnd, (flags, showCmd, min position, max position, normal rect))"),
    method<FlashWindow>("FlashWindow", "FlashWindow(hwnd, invert) -> whether the caption was drawn active before"),
    method<FlashWindowEx>("FlashWindowEx",
                          "FlashWindowEx(hwnd, flags, count, timeout) -> whether the caption was drawn active before"),
    method<SetLayeredWindowAttributes>("SetLayeredWindowAttributes", "SetLayeredWindowAttributes(hwnd, key, alpha, flags)"),
    method<GetLayeredWindowAttributes>("GetLayeredWindowAttributes",
                                       "GetLayeredWindowAttributes(hwnd) -> (key, alpha, flags)"),
    method<EnumPropsEx>("EnumPropsEx", "EnumPropsEx(hwnd, callback, param); callback(hwnd, name, data, param) for each property"),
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
    method<EnumThreadWindows>("EnumThreadWindows", "EnumThreadWindows(thread id, callback, extra); callback(hwnd, extra) for each of its top-level windows"),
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
                                     "GetWindowThreadProcessId(hwnd) -> [thread id, process id]"),
    method<scene::create_window>("create_window", nullptr),
    method<scene::destroy_window>("destroy_window", nullptr),
    method<scene::z_order>("z_order", nullptr),
    method<scene::window_info>("window_info", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
