// Errors and conversions every subsystem's calls share.
#include "face.hpp"

#include <cstdio>
#include <cstring>

namespace simdesk::face {

// What the Windows modules raise for a failed call: pywintypes.error(code, function, text).
[[noreturn]] void raise_win_error(int code, const char* function, const char* text) {
    // py::Error carries no details, so the Python exception has to be set before it is thrown. The
    // class is looked up in pywintypes at each raise.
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
    // Hwnd is signed, and a negative one is printed in decimal, since %llx would show -1 as
    // sixteen f digits. The longest text takes 43 bytes with its NUL, so 64 hold either form.
    if (hwnd >= 0) {
        std::snprintf(text, sizeof text, "no window with handle 0x%llx", static_cast<unsigned long long>(hwnd));
    } else {
        std::snprintf(text, sizeof text, "no window with handle %lld", hwnd);
    }
    py::raise(PyExc_KeyError, text);
}

// The code is read here, before the overload it calls imports pywintypes, which may run other
// code.
[[noreturn]] void raise_last_error(const char* function) { raise_win_error(last_error(), function); }

py::Ref rect_tuple(const Rect& r) { return py::tuple({r.left, r.top, r.right, r.bottom}); }
py::Ref point_tuple(Point p) { return py::tuple({p.x, p.y}); }
py::Ref flag(bool value) { return py::integer(value ? 1 : 0); }

// ... with the system's text for the code, as FormatMessage gives it.
[[noreturn]] void raise_win_error(unsigned code, const char* function) {
    static constexpr struct {
        unsigned code;
        const char* text;
    } kTexts[] = {
        {2, "The system cannot find the file specified."},
        {5, "Access is denied."},
        {6, "The handle is invalid."},
        {87, "The parameter is incorrect."},
        {1400, "Invalid window handle."},
        {1401, "Invalid menu handle."},
        {1403, "Invalid accelerator table handle."},
        {1406, "Cannot create a top-level child window."},
        {1407, "Cannot find window class."},
        {1410, "Class already exists."},
        {1411, "Class does not exist."},
        {1412, "Class still has open windows."},
        {1418, "Thread does not have a clipboard open."},
        {1421, "Control ID not found."},
        {1436, "Child windows cannot have menus."},
        {1444, "Invalid thread identifier."},
        {1456, "A menu item was not found."},
        {1460, "This operation returned because the timeout period expired."},
    };
    // pywin32's text for a failure that set no error code.
    const char* text = "No error message is available";
    // The codes in the table are distinct, so at most one entry matches. 0 or an unlisted code
    // keeps the default text.
    for (const auto& t : kTexts) {
        if (t.code == code) text = t.text;
    }
    raise_win_error(static_cast<int>(code), function, text);
}

// --- text --------------------------------------------------------------------

py::Ref utf16_string(const std::u16string& units, const char* errors) {
    // The decoder counts bytes, two for each unit. errors decides what becomes of a lone
    // surrogate.
    return py::Ref::steal(PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(units.data()),
                                                static_cast<Py_ssize_t>(units.size() * 2), errors, nullptr));
}

Text utf16_of(py::Borrowed text) {
    // surrogatepass lets lone surrogates through, and utf-16-le writes no byte order mark, so the
    // bytes are just the units. A character above U+FFFF takes two: "a" followed by U+1F600 gives
    // 6 bytes and 3 units.
    py::Ref bytes = py::Ref::steal(PyUnicode_AsEncodedString(text.ptr(), "utf-16-le", "surrogatepass"));
    Text units(static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.get())) / 2, u'\0');
    std::memcpy(units.data(), PyBytes_AS_STRING(bytes.get()), units.size() * 2);
    return units;
}

Text Args::wide(Py_ssize_t i) const {
    // Only a str can be encoded by utf16_of, so other types are refused first. The message counts
    // arguments from 1, while i counts from 0.
    if (!PyUnicode_Check(args_[i])) {
        PyErr_Format(PyExc_TypeError, "%s(): argument %zd must be str, not %.100s", function_, i + 1,
                     Py_TYPE(args_[i])->tp_name);
        throw py::Error{};
    }
    return utf16_of(args_[i]);
}

std::uintptr_t address_of(py::Borrowed value) {
    // The mask conversion wraps instead of overflowing, so -1 becomes the highest address. That is
    // also its error value, so only PyErr_Occurred shows a failure.
    const auto address = static_cast<std::uintptr_t>(PyLong_AsUnsignedLongLongMask(value));
    if (PyErr_Occurred()) throw py::Error{};
    return address;
}

// --- the program's objects -------------------------------------------------------

std::vector<PyObject*>& graveyard() {
    // Allocated once and never freed, so the list still exists for procedures destroyed while the
    // process exits.
    static auto* dropped = new std::vector<PyObject*>();
    return *dropped;
}

// Releasing may run finalisers, which must not see (or clear) an error set by the call.
void release_graveyard() {
    std::vector<PyObject*>& dropped = graveyard();
    if (dropped.empty()) return;
    PyObject* raised = PyErr_GetRaisedException();
    while (!dropped.empty()) {
        py::Ref object = py::Ref::steal_or_null(dropped.back());
        // The entry leaves the list while object still holds the reference, which is dropped at
        // the end of the turn. A finaliser may therefore add entries, and the loop picks them up.
        dropped.pop_back();
    }
    PyErr_SetRaisedException(raised);
}

long long PythonProc::call(Hwnd hwnd, const Message& message) {
    py::Ref handler = py::Ref::borrow(target_.get());
    if (PyDict_Check(target_.get())) {
        handler = py::Ref::borrow(PyDict_GetItemWithError(target_.get(), py::integer(message.msg).get()));
        if (!handler) {
            if (PyErr_Occurred()) throw py::Error{};
            // Here a message without a handler gets the default window handling, where
            // DialogProc::call answers 0.
            return desktop().default_proc(hwnd, message);
        }
    }
    py::Ref result = handler({hwnd, static_cast<long long>(message.msg), message.wparam, message.lparam});
    // A handler that returns nothing counts as having handled the message with 0.
    return result.is_none() ? 0 : result.as_long();
}

// None: DefWindowProc.
Procedure procedure_of(py::Borrowed proc, const char* what) {
    if (proc.is_none()) return {};
    if (!PyCallable_Check(proc) && !PyDict_Check(proc)) {
        PyErr_Format(PyExc_TypeError, "%s must be callable, a dict of handlers or None", what);
        throw py::Error{};
    }
    // The shared_ptr lets copies of the Procedure use one PythonProc and its single reference to
    // the program's object.
    return {nullptr, std::make_shared<PythonProc>(proc.ref())};
}

// This is the operating system's thread number, which differs from Python's threading.get_ident.
long long current_thread() { return static_cast<long long>(PyThread_get_thread_native_id()); }

// Asking Python's os module keeps platform headers out of this code.
long long current_process() { return py::import("os").attr("getpid")({}).as_long(); }

}  // namespace simdesk::face
