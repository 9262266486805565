// Binding to a window by its handle, and bringing it to the front.
#include "win32/win32.hpp"

namespace brelvo::win32 {
namespace {

py::Ref bind_window(py::Call& call) {
    call[0].set_attr("hwnd", call[1]);
    return py::none();
}

// The foreground lock keeps a background script from simply activating a
// window; passing through the topmost band raises it anyway, and leaving the
// band again keeps it from staying on top afterwards.
py::Ref bring_to_front(py::Call& call) {
    py::Borrowed self = call[0];
    call.global("win32gui").attr("ShowWindow")({self.attr("hwnd"), 1});
    call.global("win32gui").attr("SetWindowPos")({self.attr("hwnd"), -1, 0, 0, 0, 0, 3});
    call.global("win32gui").attr("SetWindowPos")({self.attr("hwnd"), -2, 0, 0, 0, 0, 3});
    return py::none();
}

}  // namespace

const py::FunctionSpec init_spec{"__init__", nullptr, {{"self"}, {"hwnd"}}, bind_window};

const py::FunctionSpec activate_spec{
    "activate", "\n        Activate the window.\n        ", {{"self"}}, bring_to_front};

}  // namespace brelvo::win32
