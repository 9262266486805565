// The clipboard as a test sees it (the calls themselves go through ctypes:
// exports.cpp).
#include "face.hpp"

namespace simdesk::face {

namespace scene {

namespace {

// Gives a test direct access to the clipboard of the one simulated desktop, beside the Windows
// calls a program makes. The four readers report its text, formats, holder and owner, with None
// for an absent text or holder. hold_clipboard opens it in the name of a chosen task, and
// release_clipboard force-closes it without asking for a task.
py::Ref clipboard_text(PyObject* const* a, Py_ssize_t n) {
    Args args("clipboard_text", a, n, 0, 0);
    const auto text = desktop().clipboard().text(desktop().memory());
    return text ? utf16_string(*text) : py::none();
}

py::Ref clipboard_formats(PyObject* const* a, Py_ssize_t n) {
    Args args("clipboard_formats", a, n, 0, 0);
    py::Ref result = py::list();
    for (unsigned format : desktop().clipboard().formats()) py::append(result, py::integer(format));
    return result;
}

py::Ref clipboard_holder(PyObject* const* a, Py_ssize_t n) {
    Args args("clipboard_holder", a, n, 0, 0);
    const auto holder = desktop().clipboard().holder();
    return holder ? py::integer(*holder) : py::none();
}

py::Ref clipboard_owner(PyObject* const* a, Py_ssize_t n) {
    Args args("clipboard_owner", a, n, 0, 0);
    return py::integer(desktop().clipboard().owner());
}

py::Ref hold_clipboard(PyObject* const* a, Py_ssize_t n) {
    Args args("hold_clipboard", a, n, 1, 1);
    const Task task = args.hwnd(0);
    // A positive task is also passed as open's second argument, and zero or a negative one passes
    // 0 there: 7 gives open(7, 7), -1 gives open(-1, 0). A refusal comes back as False and raises
    // nothing.
    return py::boolean(desktop().clipboard().open(task, task > 0 ? task : 0));
}

py::Ref release_clipboard(PyObject* const* a, Py_ssize_t n) {
    Args args("release_clipboard", a, n, 0, 0);
    desktop().clipboard().force_close();
    return py::none();
}

}  // namespace

}  // namespace scene

PyMethodDef clipboard_methods[] = {
    method<scene::clipboard_text>("clipboard_text", nullptr),
    method<scene::clipboard_formats>("clipboard_formats", nullptr),
    method<scene::clipboard_holder>("clipboard_holder", nullptr),
    method<scene::clipboard_owner>("clipboard_owner", nullptr),
    method<scene::hold_clipboard>("hold_clipboard", nullptr),
    method<scene::release_clipboard>("release_clipboard", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
