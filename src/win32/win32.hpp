// The members of the window-bound class `Win32`, declared where their
// behaviour lives and assembled in definition order by win32.cpp.
#pragma once

#include "runtime/function.hpp"

namespace brelvo::win32 {

extern const py::FunctionSpec init_spec;
extern const py::FunctionSpec activate_spec;
extern const py::FunctionSpec click_spec;
extern const py::FunctionSpec hover_spec;
extern const py::FunctionSpec double_click_spec;
extern const py::FunctionSpec hover_by_bbox_spec;
extern const py::FunctionSpec click_by_bbox_spec;
extern const py::FunctionSpec scroll_wheel_spec;
extern const py::FunctionSpec input_spec;
extern const py::FunctionSpec send_keys_shortcut_spec;
extern const py::FunctionSpec shortcut_paste_spec;
extern const py::FunctionSpec shortcut_copy_spec;
extern const py::FunctionSpec shortcut_search_spec;
extern const py::FunctionSpec shortcut_select_all_spec;
extern const py::FunctionSpec capture_spec;

}  // namespace brelvo::win32
