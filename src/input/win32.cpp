/*
 * Assembles the `Win32` class, which gets no docstring, and binds it in the module namespace.
 */
#include "input/win32.hpp"

#include "module/module.hpp"

namespace brelvo {

void define_win32(const Definitions& d) {
    py::ClassBuilder cls = d.cls("Win32", nullptr);
    cls.method(win32::init);
    cls.method(win32::activate);
    d.set("Win32", cls.build(py::tuple()));
}

}  // namespace brelvo
