// The screen overlay: its classes, assembled by start-up in definition order,
// and what their files share.
#pragma once

#include <array>

#include "module/module.hpp"

namespace brelvo::overlay {

// A nested function of the running call's module: `spec` made into a closure
// over `captures` (read back with Call::captured, in this order).
py::Ref closure(py::Call& call, const py::FunctionSpec& spec, const char* qualname, py::Args captures);
py::Ref closure(py::Call& call, const py::FunctionSpec& spec, const char* qualname, py::Ref captures);

// The canvas corners of the square of half side `r` around the screen point
// (cx, cy): `overlay._to_canvas` of each corner, top-left first.
std::array<py::Ref, 4> square_corners(py::Borrowed overlay, py::Borrowed cx, py::Borrowed cy, py::Borrowed r);

// `overlay._call(fn)`, from the running `call`: posts a work item to the GUI
// thread without waiting.
void post(const py::Call& call, py::Borrowed overlay, py::Borrowed fn);

// Drops the traceback of an exception, of its cause and of its context. An
// exception that leaves the GUI thread must not take Tk objects along: the
// frames of a traceback hold them, and so do the frames they were called
// from, which are still running when the exception is caught.
void detach_traceback(py::Borrowed exception);

// Whether the overlay accepts work: `_running`, with its GUI thread still there.
bool is_running(py::Borrowed overlay);

// The RuntimeError of an overlay that does not accept work.
[[noreturn]] void raise_not_started();

void define_shape_classes(const Definitions& d);
void define_overlay_class(const Definitions& d);
void define_singleton(const Definitions& d);

}  // namespace brelvo::overlay

namespace brelvo::win32 {
// Win32._overlay: the process-wide overlay, read at every use.
extern const py::FunctionSpec overlay_spec;
}  // namespace brelvo::win32
