// The desktop as a whole: monitors, DPI awareness, system metrics, reset.
#include "face.hpp"

namespace simdesk::face {

namespace {

py::Ref GetSystemMetrics(PyObject* const* a, Py_ssize_t n) {
    Args args("GetSystemMetrics", a, n, 1, 1);
    return py::integer(desktop().metric(static_cast<int>(args.int32(0))));
}

// Answers 1 whatever set_dpi_aware did, so a script can't tell from the result whether the
// awareness changed.
py::Ref SetProcessDPIAware(PyObject* const* a, Py_ssize_t n) {
    Args args("SetProcessDPIAware", a, n, 0, 0);
    desktop().set_dpi_aware();
    return py::integer(1);
}

}  // namespace

namespace scene {

namespace {

// Dropping a Python reference can run arbitrary code, so the local map keeps the entries alive
// until the desktop is already reset.
py::Ref reset(PyObject* const* a, Py_ssize_t n) {
    Args args("reset", a, n, 0, 0);
    std::map<Hwnd, py::Ref> dropped = procs().take_all();  // released on return, after the reset
    desktop().reset();
    return py::none();
}

// Every item and the scale are converted before the desktop is touched, so a bad argument leaves
// the current monitors in place.
py::Ref set_monitors(PyObject* const* a, Py_ssize_t n) {
    Args args("set_monitors", a, n, 2, 2);
    if (!PySequence_Check(args[0])) py::raise(PyExc_TypeError, "monitors must be a sequence of (x, y, w, h)");
    // The tuple fixes the length and owns the items, which the loop only borrows.
    py::Ref items = py::Ref::steal(PySequence_Tuple(args[0]));
    std::vector<Rect> monitors;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i) {
        const auto m = int_tuple<4>("set_monitors", PyTuple_GET_ITEM(items.get(), i), "an (x, y, w, h) tuple");
        // Rect holds edges, not sizes: (1920, 0, 1280, 1024) becomes left 1920, top 0, right 3200,
        // bottom 1024.
        monitors.push_back({m[0], m[1], m[0] + m[2], m[1] + m[3]});
    }
    const double scale = args[1].as_double();
    desktop().set_monitors(std::move(monitors), scale);
    return py::none();
}

py::Ref dpi_aware(PyObject* const* a, Py_ssize_t n) {
    Args args("dpi_aware", a, n, 0, 0);
    return py::boolean(desktop().dpi_aware());
}

}  // namespace

}  // namespace scene

// The all-null entry ends the table, since Python is given no count.
PyMethodDef desktop_methods[] = {
    method<GetSystemMetrics>("GetSystemMetrics", "GetSystemMetrics(index) -> value"),
    method<SetProcessDPIAware>("SetProcessDPIAware", "SetProcessDPIAware() -> 1"),
    method<scene::reset>("reset", nullptr),
    method<scene::set_monitors>("set_monitors", nullptr),
    method<scene::dpi_aware>("dpi_aware", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
