// Unicode text onto the system clipboard, in a memory block the clipboard
// takes over.
#include <algorithm>

#include "module/module.hpp"
#include "platform/windows.hpp"
#include "runtime/finally.hpp"

namespace brelvo {
namespace {

using windows::c_value;
using windows::pointer_function;

constexpr int CF_UNICODETEXT = 13;

// The length of the text in UTF-16 code units, the clipboard's: a character
// beyond the Basic Multilingual Plane takes two.
Py_ssize_t utf16_length(py::Borrowed text) {
    if (!PyUnicode_Check(text.ptr())) {
        PyErr_Format(PyExc_TypeError, "text must be str, not %.200s", Py_TYPE(text.ptr())->tp_name);
        throw py::Error{};
    }
    const Py_ssize_t length = PyUnicode_GET_LENGTH(text.ptr());
    if (PyUnicode_KIND(text.ptr()) != PyUnicode_4BYTE_KIND) return length;
    const Py_UCS4* characters = PyUnicode_4BYTE_DATA(text.ptr());
    return length + std::count_if(characters, characters + length, [](Py_UCS4 c) { return c > 0xFFFF; });
}

// Copies the text into a new block of `size` bytes and hands the block to
// the open clipboard; whether the clipboard took it. A block the clipboard
// did not take is still ours and is freed.
bool place_text(py::Call& call, py::Borrowed user32, py::Borrowed text, Py_ssize_t size) {
    user32.attr("EmptyClipboard")();
    py::Ref kernel32 = windows::kernel32(call);
    py::Ref block = pointer_function(call, kernel32, "GlobalAlloc")({0, c_value(call, "c_size_t", py::integer(size))});
    if (!block.truthy()) return false;
    auto handle = [&] { return c_value(call, "c_void_p", py::Ref::borrow(block)); };
    bool placed = false;
    py::try_finally(
        [&] {
            py::Ref address = pointer_function(call, kernel32, "GlobalLock")({handle()});
            if (!address.truthy()) return;
            py::try_finally(
                [&] {
                    // Copies up to the text's first NUL and fills the rest of the block with NULs.
                    windows::msvcrt(call).attr("wcsncpy")({c_value(call, "c_void_p", std::move(address)),
                                                           c_value(call, "c_wchar_p", text.ref()),
                                                           c_value(call, "c_size_t", py::integer(size / 2))});
                },
                [&] { kernel32.attr("GlobalUnlock")({handle()}); });
            py::Ref format = c_value(call, "c_uint", py::integer(CF_UNICODETEXT));
            placed = pointer_function(call, user32, "SetClipboardData")({std::move(format), handle()}).truthy();
        },
        [&] {
            if (!placed) kernel32.attr("GlobalFree")({handle()});
        });
    return placed;
}

py::Ref set_clipboard_text(py::Call& call) {
    py::Borrowed text = call[0];
    // Room for the text and a terminating NUL.
    const Py_ssize_t size = 2 * (utf16_length(text) + 1);
    py::Ref user32 = windows::user32(call);
    if (!user32.attr("OpenClipboard")({0}).truthy()) return py::boolean(false);
    bool placed = false;
    // Closed however this ends: an open clipboard locks every other program out.
    py::try_finally([&] { placed = place_text(call, user32, text, size); },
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
