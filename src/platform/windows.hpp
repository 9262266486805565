// The Windows operations the module relies on. Each is reached at every use
// through the module's globals (win32gui, win32api, win32con), so callers can
// replace them, or through ctypes held by the module, as the operation needs.
// Window handles are read from the bound object (`self.hwnd`) at each call.
#pragma once

#include <array>

#include "runtime/function.hpp"

namespace brelvo::windows {

// win32con.<name>
py::Ref constant(py::Call& call, const char* name);

// ctypes.windll.user32, through the module's own ctypes.
py::Ref user32(py::Call& call);

// win32gui.ScreenToClient(self.hwnd, (x, y)), unpacked into exactly two values.
std::array<py::Ref, 2> screen_to_client(py::Call& call, py::Borrowed self, py::Borrowed x, py::Borrowed y);

// win32api.MAKELONG(low, high): two 16-bit words in one message argument.
py::Ref make_long(py::Call& call, py::Borrowed low, py::Borrowed high);

// win32api.SendMessage(self.hwnd, win32con.<message>, ...), read in that
// order; the call supplies wparam and lparam, evaluated after them as Python
// evaluates them: `send_message(call, self, "WM_CHAR")({code, 0})`. Returns
// once the window has handled the message.
py::Partial send_message(py::Call& call, py::Borrowed self, const char* message);

// win32api.mouse_event(win32con.<flag>, dx, dy): system-wide button input.
void mouse_event(py::Call& call, const char* flag, py::Borrowed dx, py::Borrowed dy);

// time.sleep(seconds)
void sleep(py::Call& call, double seconds);

}  // namespace brelvo::windows
