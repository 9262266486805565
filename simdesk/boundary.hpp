// What the two faces share where the core's C++ meets Python: the one
// translation of an exception the core (or a program's code it called)
// threw into the Python error a caller sees.
#pragma once

namespace simdesk {

// Called in a catch block: the exception being handled, set as the current
// Python error (the GIL held). A Python error already set (py::Error) is
// kept; an access violation is the OSError ctypes raises for one on Windows,
// "exception: access violation writing 0x..."; what the desktop leaves out
// (NotModelled) is a NotImplementedError; std::invalid_argument is a
// ValueError, std::bad_alloc a MemoryError, another std::exception a
// RuntimeError, anything else a SystemError.
void set_python_error() noexcept;

}  // namespace simdesk
