// Memory seen through pointers: what a window procedure does with a pointer
// it was given, reading or writing through it within a lent buffer or a
// global block, or meeting an access violation (OSError).
#include "face.hpp"

namespace simdesk::face {

namespace scene {

namespace {

// Copies size bytes from a raw address into a Python bytes object. The address comes straight from
// the script, so the range must be checked before it is touched.
py::Ref read_memory(PyObject* const* a, Py_ssize_t n) {
    Args args("read_memory", a, n, 2, 2);
    const std::uintptr_t address = address_of(args[0]);
    const long long size = args[1].as_long();
    // Cast to size_t, -1 would turn into the largest size there is.
    if (size < 0) py::raise(PyExc_ValueError, "the size must not be negative");
    // Has to stay ahead of the copy, which reads through the pointer with no test of its own.
    desktop().memory().check(address, static_cast<std::size_t>(size), false);
    return py::Ref::steal(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(address), size));
}

py::Ref write_memory(PyObject* const* a, Py_ssize_t n) {
    Args args("write_memory", a, n, 2, 2);
    const std::uintptr_t address = address_of(args[0]);
    if (!PyBytes_Check(args[1])) py::raise(PyExc_TypeError, "write_memory() takes the data as bytes");
    // The length goes along with the data, so zero bytes inside it are written like any others.
    desktop().memory().write(address, PyBytes_AS_STRING(args[1].ptr()),
                             static_cast<std::size_t>(PyBytes_GET_SIZE(args[1].ptr())));
    return py::none();
}

// No size is given here, unlike read_memory, so the string's end is left to read_wide to find.
py::Ref read_wide_string(PyObject* const* a, Py_ssize_t n) {
    Args args("read_wide_string", a, n, 1, 1);
    return utf16_string(desktop().memory().read_wide(address_of(args[0])));
}

py::Ref global_memory(PyObject* const* a, Py_ssize_t n) {
    Args args("global_memory", a, n, 0, 0);
    const GlobalMemory& memory = desktop().memory();
    return py::tuple({static_cast<long long>(memory.count()), static_cast<long long>(memory.in_use())});
}

py::Ref limit_global_memory(PyObject* const* a, Py_ssize_t n) {
    Args args("limit_global_memory", a, n, 1, 1);
    // Empty means no limit at all, which differs from a limit of 0.
    std::optional<std::size_t> limit;
    // The argument is required, so given() is false here only for None, which lifts the limit.
    if (args.given(0)) {
        const long long bytes = args[0].as_long();
        if (bytes < 0) py::raise(PyExc_ValueError, "the limit must not be negative");
        limit = static_cast<std::size_t>(bytes);
    }
    desktop().memory().set_limit(limit);
    return py::none();
}

}  // namespace

}  // namespace scene

// CPython stops at the all-null entry, so it must stay last.
PyMethodDef memory_methods[] = {
    method<scene::read_memory>("read_memory", nullptr),
    method<scene::write_memory>("write_memory", nullptr),
    method<scene::read_wide_string>("read_wide_string", nullptr),
    method<scene::global_memory>("global_memory", nullptr),
    method<scene::limit_global_memory>("limit_global_memory", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
