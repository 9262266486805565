// Unicode text onto the system clipboard, in a memory block the clipboard
// takes over.
#include <algorithm>

#include "module/module.hpp"
#include "platform/windows.hpp"
#include "runtime/finally.hpp"

namespace brelvo {
namespace {

using windows::typed_function;

constexpr int CF_UNICODETEXT = 13;

// The text as the clipboard holds it: UTF-16 code units (a character beyond
// the Basic Multilingual Plane as its surrogate pair, a lone surrogate as
// itself) and a terminating NUL.
py::Ref utf16_with_terminator(py::Borrowed text) {
    if (!PyUnicode_Check(text.ptr())) {
        PyErr_Format(PyExc_TypeError, "text must be str, not %.200s", Py_TYPE(text.ptr())->tp_name);
        throw py::Error{};
    }
    py::Ref units = py::Ref::steal(PyUnicode_AsEncodedString(text, "utf-16-le", "surrogatepass"));
    const Py_ssize_t size = PyBytes_GET_SIZE(units.ptr());
    py::Ref terminated = py::Ref::steal(PyBytes_FromStringAndSize(nullptr, size + 2));
    char* bytes = PyBytes_AS_STRING(terminated.ptr());
    std::copy_n(PyBytes_AS_STRING(units.ptr()), size, bytes);
    bytes[size] = bytes[size + 1] = '\0';
    return terminated;
}

// Copies `source` into a new block and hands the block to the open clipboard;
// whether the clipboard took it. A block the clipboard did not take is still
// ours and is freed.
bool place_text(py::Call& call, py::Borrowed user32, py::Borrowed source) {
    user32.attr("EmptyClipboard")();
    py::Ref kernel32 = windows::kernel32(call);
    const Py_ssize_t size = PyBytes_GET_SIZE(source.ptr());
    py::Ref block = typed_function(call, kernel32, "GlobalAlloc", "c_void_p", {"c_uint", "c_size_t"})({0, size});
    if (!block.truthy()) return false;
    bool placed = false;
    py::try_finally(
        [&] {
            py::Ref address = typed_function(call, kernel32, "GlobalLock", "c_void_p", {"c_void_p"})({block});
            if (!address.truthy()) return;
            py::try_finally(
                [&] {
                    py::Ref wcsncpy =
                        typed_function(call, windows::msvcrt(call), "wcsncpy", "c_void_p",
                                       {"c_void_p", "c_void_p", "c_size_t"});
                    wcsncpy({address, source, size / 2});
                },
                [&] { typed_function(call, kernel32, "GlobalUnlock", "c_int", {"c_void_p"})({block}); });
            py::Ref set_data = typed_function(call, user32, "SetClipboardData", "c_void_p", {"c_uint", "c_void_p"});
            placed = set_data({CF_UNICODETEXT, block}).truthy();
        },
        [&] {
            if (!placed) typed_function(call, kernel32, "GlobalFree", "c_void_p", {"c_void_p"})({block});
        });
    return placed;
}

py::Ref set_clipboard_text(py::Call& call) {
    py::Ref source = utf16_with_terminator(call[0]);
    py::Ref user32 = windows::user32(call);
    if (!user32.attr("OpenClipboard")({0}).truthy()) return py::boolean(false);
    bool placed = false;
    // Closed however this ends: an open clipboard locks every other program out.
    py::try_finally([&] { placed = place_text(call, user32, source); },
                    [&] { user32.attr("CloseClipboard")(); });
    return py::boolean(placed);
}

const py::FunctionSpec set_clipboard_text_spec{
    "SetClipboardText",
    "\n    Return bool, True if succeed otherwise False.\n    ",
    {{"text", "str"}},
    set_clipboard_text,
    "bool",
};

}  // namespace

void define_clipboard(const Definitions& d) { d.function(set_clipboard_text_spec); }

}  // namespace brelvo
