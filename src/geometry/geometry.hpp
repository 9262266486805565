// Where a UI Automation element lies relative to its window, and scrolling
// the window until the element lies inside it.
#pragma once

#include "runtime/function.hpp"

namespace brelvo::geometry {

extern const py::FunctionSpec roll_into_view_spec;
extern const py::FunctionSpec check_element_position_spec;
extern const py::FunctionSpec is_element_in_window_spec;
extern const py::FunctionSpec get_element_position_description_spec;

}  // namespace brelvo::geometry
