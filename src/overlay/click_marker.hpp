// The development aid that shows where `Win32.click` clicks.
#pragma once

#include "runtime/function.hpp"

namespace brelvo {

// With mlorin4_DEVELOP set to a non-empty value, flashes a red point at the
// screen position (x, y) on the process-wide overlay, reached through the
// clicking object's `_overlay`. Otherwise touches nothing.
void mark_click(py::Call& call, py::Borrowed self, py::Borrowed x, py::Borrowed y);

}  // namespace brelvo
