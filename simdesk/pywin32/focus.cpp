// Activation and the keyboard focus: the foreground window, the active
// window and the focus of the calling thread, the foreground lock.
#include "face.hpp"

namespace simdesk::face {

namespace {

py::Ref GetForegroundWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("GetForegroundWindow", a, n, 0, 0);
    return py::integer(api::GetForegroundWindow());
}

// Refused (the foreground locked): pywin32 raises the failure, which sets
// no error code.
py::Ref SetForegroundWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("SetForegroundWindow", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    checked("SetForegroundWindow", [&] { return api::SetForegroundWindow(hwnd); });
    return py::none();
}

py::Ref BringWindowToTop(PyObject* const* a, Py_ssize_t n) {
    Args args("BringWindowToTop", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    checked("BringWindowToTop", [&] { return api::BringWindowToTop(hwnd); });
    return py::none();
}

// SetActiveWindow: the previously active window of the calling thread.
py::Ref SetActiveWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("SetActiveWindow", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    return py::integer(unless_error("SetActiveWindow", [&] { return api::SetActiveWindow(hwnd); }));
}

py::Ref GetActiveWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("GetActiveWindow", a, n, 0, 0);
    return py::integer(api::GetActiveWindow());
}

// SetFocus: the window that had the focus; 0 when refused (a window of
// another thread, or disabled).
py::Ref SetFocus(PyObject* const* a, Py_ssize_t n) {
    Args args("SetFocus", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    return py::integer(unless_error("SetFocus", [&] { return api::SetFocus(hwnd); }));
}

py::Ref GetFocus(PyObject* const* a, Py_ssize_t n) {
    Args args("GetFocus", a, n, 0, 0);
    return py::integer(api::GetFocus());
}

}  // namespace

namespace scene {
namespace {

py::Ref lock_foreground(PyObject* const* a, Py_ssize_t n) {
    Args args("lock_foreground", a, n, 1, 1);
    desktop().lock_foreground(args[0].truthy());
    return py::none();
}

py::Ref focus(PyObject* const* a, Py_ssize_t n) {
    Args args("focus", a, n, 0, 0);
    return py::integer(desktop().focus());
}

}  // namespace
}  // namespace scene

PyMethodDef focus_methods[] = {
    method<GetForegroundWindow>("GetForegroundWindow", "GetForegroundWindow() -> hwnd or 0"),
    method<SetForegroundWindow>("SetForegroundWindow", "SetForegroundWindow(hwnd); activates it, unless the foreground is locked"),
    method<BringWindowToTop>("BringWindowToTop", "BringWindowToTop(hwnd)"),
    method<SetActiveWindow>("SetActiveWindow", "SetActiveWindow(hwnd) -> the window active before"),
    method<GetActiveWindow>("GetActiveWindow", "GetActiveWindow() -> the calling thread's active window or 0"),
    method<SetFocus>("SetFocus", "SetFocus(hwnd) -> the window that had the focus"),
    method<GetFocus>("GetFocus", "GetFocus() -> the calling thread's focus or 0"),
    method<scene::lock_foreground>("lock_foreground", nullptr),
    method<scene::focus>("focus", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
