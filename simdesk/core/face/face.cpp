// Errors and conversions every subsystem's calls share.
#include "face.hpp"

#include <cstdio>
#include <cstring>

namespace simdesk::face {

// What the Windows modules raise for a failed call: pywintypes.error(code, function, text).
[[noreturn]] void raise_win_error(int code, const char* function, const char* text) {
    py::Ref error = py::import("pywintypes").attr("error");
    PyErr_SetObject(error, py::tuple({code, function, text}).get());
    throw py::Error{};
}

// ... for a handle that names no window.
[[noreturn]] void raise_invalid_handle(const char* function) {
    raise_win_error(1400, function, "Invalid window handle.");
}

// Scene calls name the window they did not find.
[[noreturn]] void raise_no_window(Hwnd hwnd) {
    char text[64];
    if (hwnd >= 0) {
        std::snprintf(text, sizeof text, "no window with handle 0x%llx", static_cast<unsigned long long>(hwnd));
    } else {
        std::snprintf(text, sizeof text, "no window with handle %lld", hwnd);
    }
    py::raise(PyExc_KeyError, text);
}

py::Ref rect_tuple(const Rect& r) { return py::tuple({r.left, r.top, r.right, r.bottom}); }
py::Ref point_tuple(Point p) { return py::tuple({p.x, p.y}); }
py::Ref flag(bool value) { return py::integer(value ? 1 : 0); }

// --- memory seen through pointers --------------------------------------------
// What a window procedure does with a pointer it was given: reads or writes
// through it, within a lent buffer or a global block, or meets an access
// violation (OSError).

py::Ref utf16_string(const std::u16string& units, const char* errors) {
    return py::Ref::steal(PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(units.data()),
                                                static_cast<Py_ssize_t>(units.size() * 2), errors, nullptr));
}

std::u16string utf16_of(std::string_view utf8) {
    py::Ref bytes = py::Ref::steal(PyUnicode_AsEncodedString(py::string(utf8), "utf-16-le", "surrogatepass"));
    std::u16string units(static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.get())) / 2, u'\0');
    std::memcpy(units.data(), PyBytes_AS_STRING(bytes.get()), units.size() * 2);
    return units;
}

}  // namespace simdesk::face
