// The desktop as a whole: monitors, DPI awareness, system metrics, reset.
#include "face.hpp"

namespace simdesk::face {

namespace {

// Serves the calls that concern the desktop as a whole. The Windows-style ones unpack their
// arguments, ask the api layer and return its number, except RGB and GetModuleHandle, which work
// out their answer here. The scene functions act on desktop() itself: a test resets it, lays out
// its monitors, or reads the DPI awareness flag.
py::Ref GetSystemMetrics(PyObject* const* a, Py_ssize_t n) {
    Args args("GetSystemMetrics", a, n, 1, 1);
    return py::integer(api::GetSystemMetrics(static_cast<int>(args.int32(0))));
}

py::Ref GetSysColor(PyObject* const* a, Py_ssize_t n) {
    Args args("GetSysColor", a, n, 1, 1);
    return py::integer(api::GetSysColor(static_cast<int>(args.int32(0))));
}

// RGB: a COLORREF, red in the low byte.
py::Ref RGB(PyObject* const* a, Py_ssize_t n) {
    Args args("RGB", a, n, 3, 3);
    const long long red = args.int32(0), green = args.int32(1), blue = args.int32(2);
    // Each part is cut to its low byte, so 256 counts as 0 and -1 as 255. RGB(1, 2, 3) gives 1 +
    // 512 + 196608 = 197121.
    return py::integer((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}

// The program's own module (None) is at the image base of a 64-bit
// executable; other modules are not modelled.
constexpr long long kImageBase = 0x140000000;

py::Ref GetModuleHandle(PyObject* const* a, Py_ssize_t n) {
    Args args("GetModuleHandle", a, n, 0, 1);
    if (args.given(0)) {
        // The converted name is dropped; the conversion is there so that an argument of the wrong
        // type gets its TypeError before the NotImplementedError below.
        static_cast<void>(args.wide(0));
        py::raise(PyExc_NotImplementedError, "the simulated desktop has the program's own module only (None)");
    }
    return py::integer(kImageBase);
}

py::Ref GetCurrentThreadId(PyObject* const* a, Py_ssize_t n) {
    Args args("GetCurrentThreadId", a, n, 0, 0);
    return py::integer(api::GetCurrentThreadId());
}

py::Ref GetCurrentProcessId(PyObject* const* a, Py_ssize_t n) {
    Args args("GetCurrentProcessId", a, n, 0, 0);
    return py::integer(api::GetCurrentProcessId());
}

py::Ref SetProcessDPIAware(PyObject* const* a, Py_ssize_t n) {
    Args args("SetProcessDPIAware", a, n, 0, 0);
    return py::integer(api::SetProcessDPIAware());
}

}  // namespace

namespace scene {

namespace {

py::Ref reset(PyObject* const* a, Py_ssize_t n) {
    Args args("reset", a, n, 0, 0);
    desktop().reset();
    return py::none();
}

py::Ref set_monitors(PyObject* const* a, Py_ssize_t n) {
    Args args("set_monitors", a, n, 2, 2);
    if (!PySequence_Check(args[0])) py::raise(PyExc_TypeError, "monitors must be a sequence of (x, y, w, h)");
    // The tuple fixes the length and owns the items, so the borrowed pointers read in the loop
    // stay valid even if the caller's list changes.
    py::Ref items = py::Ref::steal(PySequence_Tuple(args[0]));
    std::vector<Rect> monitors;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i) {
        const auto m = int_tuple<4>("set_monitors", PyTuple_GET_ITEM(items.get(), i), "an (x, y, w, h) tuple");
        // Width and height become the right and bottom edges: (1920, 0, 1280, 1024) is stored as
        // 1920, 0, 3200, 1024.
        monitors.push_back({m[0], m[1], m[0] + m[2], m[1] + m[3]});
    }
    // Everything is converted before the desktop is touched, so a bad rectangle or scale raises
    // with the old monitors still in place.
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

// The scene functions carry no docstring. The null entry ends the table for CPython, so new
// entries go above it.
PyMethodDef desktop_methods[] = {
    method<GetSystemMetrics>("GetSystemMetrics", "GetSystemMetrics(index) -> value"),
    method<SetProcessDPIAware>("SetProcessDPIAware", "SetProcessDPIAware() -> 1"),
    method<GetSysColor>("GetSysColor", "GetSysColor(index) -> COLORREF"),
    method<RGB, false>("RGB", "RGB(red, green, blue) -> COLORREF"),
    method<GetModuleHandle>("GetModuleHandle", "GetModuleHandle(None) -> the program's module handle"),
    method<GetCurrentThreadId>("GetCurrentThreadId", "GetCurrentThreadId() -> the native thread id"),
    method<GetCurrentProcessId>("GetCurrentProcessId", "GetCurrentProcessId() -> the process id"),
    method<scene::reset>("reset", nullptr),
    method<scene::set_monitors>("set_monitors", nullptr),
    method<scene::dpi_aware>("dpi_aware", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
