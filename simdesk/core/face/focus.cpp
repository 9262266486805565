// Activation: the foreground window.
#include "face.hpp"

namespace simdesk::face {

namespace {

py::Ref GetForegroundWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("GetForegroundWindow", a, n, 0, 0);
    return py::integer(desktop().foreground());
}

py::Ref SetForegroundWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("SetForegroundWindow", a, n, 1, 1);
    // A false answer from set_foreground is raised as an invalid handle; None is handed on as
    // handle 0 and gets no check of its own here.
    if (!desktop().set_foreground(args.hwnd(0))) raise_invalid_handle("SetForegroundWindow");
    return py::none();
}

}  // namespace

// The null entry must stay last: PyModule_AddFunctions reads the table until it meets one.
PyMethodDef focus_methods[] = {
    method<GetForegroundWindow>("GetForegroundWindow", "GetForegroundWindow() -> hwnd or 0"),
    method<SetForegroundWindow>("SetForegroundWindow", "SetForegroundWindow(hwnd); raises it to the top of its band"),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
