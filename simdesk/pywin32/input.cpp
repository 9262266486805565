// Real input: the cursor, the mouse, the keyboard and its key state.
#include "face.hpp"
#include "layout.hpp"

namespace simdesk::face {

namespace {

// Takes the key and scan code, with flags and the extra value optional. Everything is converted
// before the event is sent, so a bad argument sends no key.
py::Ref keybd_event(PyObject* const* a, Py_ssize_t n) {
    Args args("keybd_event", a, n, 2, 4);
    // BYTEs in the C signature: only the low 8 bits count.
    const unsigned vk = args.dword(0) & 0xFF;
    // 0x11E, for example, is sent as 0x1E.
    const unsigned scan = args.dword(1) & 0xFF;
    // Leaving the flags out means 0, a key going down; a release needs KEYEVENTF_KEYUP, which is
    // 2.
    const unsigned flags = args.given(2) ? args.dword(2) : 0;
    // The value is dropped but still converted, so an argument of the wrong type is not silently
    // accepted.
    if (args.given(3)) static_cast<void>(args.param(3));  // dwExtraInfo: accepted, unused
    api::keybd_event(static_cast<std::uint8_t>(vk), static_cast<std::uint8_t>(scan), flags);
    return py::none();
}

// The SHORT keeps its sign, so a key that is down gives a negative number. Testing with & 0x8000
// works as well, since Python treats negative integers as two's complement: -32768 & 0x8000 is
// 0x8000.
py::Ref GetKeyState(PyObject* const* a, Py_ssize_t n) {
    Args args("GetKeyState", a, n, 1, 1);
    return py::integer(api::GetKeyState(static_cast<int>(args.int32(0))));
}

py::Ref GetAsyncKeyState(PyObject* const* a, Py_ssize_t n) {
    Args args("GetAsyncKeyState", a, n, 1, 1);
    return py::integer(api::GetAsyncKeyState(static_cast<int>(args.int32(0))));
}

// The type picks the translation: 0 is key to scan code, 1 scan code to key, 2 key to character. A
// third argument is counted but never read, so its value has no effect.
py::Ref MapVirtualKey(PyObject* const* a, Py_ssize_t n) {
    Args args("MapVirtualKey", a, n, 2, 3);
    const unsigned code = args.dword(0), type = args.dword(1);  // the layout: there is one
    return py::integer(api::MapVirtualKeyW(code, type));
}

// The character a str or bytes of one holds.
char16_t one_character(const Args& args, const char* function) {
    py::Borrowed text = args[0];
    if (PyUnicode_Check(text) && PyUnicode_GET_LENGTH(text.ptr()) == 1) {
        // A character above 0xFFFF, such as U+1F600, would need two UTF-16 units. It fails the
        // next test and falls through to the TypeError, as a string of any other length does.
        const Py_UCS4 c = PyUnicode_READ_CHAR(text.ptr(), 0);
        if (c <= 0xFFFF) return static_cast<char16_t>(c);
    } else if (PyBytes_Check(text) && PyBytes_GET_SIZE(text.ptr()) == 1) {
        // A byte stands for the character of the same number. The unsigned cast keeps 0xE9 as
        // 0x00E9; a signed char would widen to 0xFFE9.
        return static_cast<unsigned char>(PyBytes_AS_STRING(text.ptr())[0]);
    }
    PyErr_Format(PyExc_TypeError, "%s(): must be a single character of the Basic Multilingual Plane", function);
    throw py::Error{};
}

// The shift state sits in the high byte: on a US layout "A" is key 0x41 with Shift, 0x41 | 1 << 8,
// or 321.
py::Ref VkKeyScan(PyObject* const* a, Py_ssize_t n) {
    Args args("VkKeyScan", a, n, 1, 1);
    return py::integer(api::VkKeyScanW(one_character(args, "VkKeyScan")));
}

// The layout argument must be present but is not read, so the answer equals VkKeyScan's.
py::Ref VkKeyScanEx(PyObject* const* a, Py_ssize_t n) {
    Args args("VkKeyScanEx", a, n, 2, 2);
    return py::integer(api::VkKeyScanW(one_character(args, "VkKeyScanEx")));
}

py::Ref GetDoubleClickTime(PyObject* const* a, Py_ssize_t n) {
    Args args("GetDoubleClickTime", a, n, 0, 0);
    return py::integer(api::GetDoubleClickTime());
}

// Takes one (x, y) pair, not two numbers, and raises if the move fails.
py::Ref SetCursorPos(PyObject* const* a, Py_ssize_t n) {
    Args args("SetCursorPos", a, n, 1, 1);
    const Point p = args.point(0);
    checked("SetCursorPos", [&] { return api::SetCursorPos(static_cast<int>(p.x), static_cast<int>(p.y)); });
    return py::none();
}

py::Ref GetCursorPos(PyObject* const* a, Py_ssize_t n) {
    Args args("GetCursorPos", a, n, 0, 0);
    api::POINT p;
    // p has no values until the call fills it. checked raises on failure, so the line below never
    // reads it unset.
    checked("GetCursorPos", [&] { return api::GetCursorPos(&p); });
    return point_tuple({p.x, p.y});
}

py::Ref mouse_event(PyObject* const* a, Py_ssize_t n) {
    Args args("mouse_event", a, n, 3, 5);
    const unsigned flags = args.dword(0);
    // DWORDs as in the C signature, so a relative move of -5 travels as 4294967291.
    const unsigned dx = args.dword(1), dy = args.dword(2);
    // The data is the wheel's turn or the extra button, depending on the flags; 0 suits plain
    // moves and clicks.
    const unsigned data = args.given(3) ? args.dword(3) : 0;
    if (args.given(4)) static_cast<void>(args.param(4));  // dwExtraInfo: accepted, unused
    api::mouse_event(flags, dx, dy, data);
    return py::none();
}

}  // namespace

namespace scene {

namespace {

// Reads the desktop's state directly, without the call to the API that GetCursorPos makes and
// checks.
py::Ref cursor(PyObject* const* a, Py_ssize_t n) {
    Args args("cursor", a, n, 0, 0);
    return point_tuple(desktop().cursor());
}

py::Ref buttons_down(PyObject* const* a, Py_ssize_t n) {
    Args args("buttons_down", a, n, 0, 0);
    return py::integer(desktop().buttons());
}

py::Ref advance_clock(PyObject* const* a, Py_ssize_t n) {
    Args args("advance_clock", a, n, 1, 1);
    const double seconds = args[0].as_double();
    // NaN would pass both comparisons, so isfinite is needed. The upper bound keeps the conversion
    // below in range: 1e6 seconds are 1e15 nanoseconds, well within 64 bits.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e6)
        py::raise(PyExc_ValueError, "the clock only moves forward, by at most 1e6 seconds");
    // Converts to the clock's whole ticks, cutting off any fraction of a tick.
    desktop().advance_clock(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
    return py::none();
}

py::Ref key_state(PyObject* const* a, Py_ssize_t n) {
    Args args("key_state", a, n, 1, 1);
    // The mask keeps the index within 0 to 255 for any int32: -1 becomes 255 and 0x141 becomes
    // 0x41.
    const auto vk = static_cast<unsigned>(args.int32(0)) & 0xFF;
    return py::integer(desktop().keys()[vk]);
}

}  // namespace

}  // namespace scene

// The all-null entry ends the table for CPython, so additions go above it.
PyMethodDef input_methods[] = {
    method<keybd_event>("keybd_event", "keybd_event(vk, scan, flags=0, extra=0)"),
    method<GetKeyState>("GetKeyState", "GetKeyState(vk) -> SHORT: negative while down, bit 0 toggled"),
    method<GetAsyncKeyState>("GetAsyncKeyState", "GetAsyncKeyState(vk) -> SHORT: negative while down"),
    method<MapVirtualKey>("MapVirtualKey", "MapVirtualKey(code, type, layout=None) -> translated code or 0"),
    method<VkKeyScan>("VkKeyScan", "VkKeyScan(char) -> key | shift state << 8, or -1"),
    method<VkKeyScanEx>("VkKeyScanEx", "VkKeyScanEx(char, layout) -> key | shift state << 8, or -1"),
    method<GetDoubleClickTime>("GetDoubleClickTime", "GetDoubleClickTime() -> milliseconds"),
    method<SetCursorPos>("SetCursorPos", "SetCursorPos((x, y)); clamped into the virtual screen"),
    method<GetCursorPos>("GetCursorPos", "GetCursorPos() -> (x, y)"),
    method<mouse_event>("mouse_event", "mouse_event(flags, dx, dy, data=0, extra=0)"),
    method<scene::cursor>("cursor", nullptr),
    method<scene::buttons_down>("buttons_down", nullptr),
    method<scene::advance_clock>("advance_clock", nullptr),
    method<scene::key_state>("key_state", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
