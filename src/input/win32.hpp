// The members of the window-bound class `Win32`, declared where their
// behaviour lives and assembled in definition order by win32.cpp.
#pragma once

#include "runtime/function.hpp"

namespace brelvo::win32 {

extern const py::FunctionSpec init;
extern const py::FunctionSpec activate;

}  // namespace brelvo::win32
