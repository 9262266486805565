// The Windows operations the module relies on. Each is reached at every use
// through the module's globals (win32gui, win32api, win32con), so callers can
// replace them, or through ctypes held by the module, as the operation needs.
// Window handles are read from the bound object (`self.hwnd`) at each call.
#pragma once

#include <array>

#include "runtime/function.hpp"

namespace brelvo::windows {

// win32con.<name>
py::Ref constant(py::Call& call, py::Name name);

// ctypes.windll.user32, through the module's own ctypes.
py::Ref user32(py::Call& call);
// ctypes.windll.kernel32 and the C run time, ctypes.cdll.msvcrt, likewise.
py::Ref kernel32(py::Call& call);
py::Ref msvcrt(py::Call& call);

// A C value for a foreign call: ctypes.<type>(value), such as c_void_p for a
// handle or address, so it passes at full width whatever the function's argtypes.
py::Ref c_value(py::Call& call, py::Name type, py::Ref value);

// A new function object for `library[name]` that returns a pointer-sized value
// (None for null), where ctypes would cut the result to a C int; the library's
// shared function object keeps whatever result type others gave it.
py::Ref pointer_function(py::Call& call, py::Borrowed library, py::Name name);

// win32gui.ScreenToClient(self.hwnd, (x, y)), unpacked into exactly two values.
std::array<py::Ref, 2> screen_to_client(py::Call& call, py::Borrowed self, py::Borrowed x, py::Borrowed y);

// win32api.MAKELONG(low, high): two 16-bit words in one message argument.
py::Ref make_long(py::Call& call, py::Borrowed low, py::Borrowed high);

// <module>.SendMessage(self.hwnd, win32con.<message>, ...), through win32api
// unless another module is named, read in that order; the call supplies
// wparam and lparam, evaluated after them as Python evaluates them:
// `send_message(call, self, "WM_CHAR")({code, 0})`. Returns once the window
// has handled the message.
py::Partial send_message(py::Call& call, py::Borrowed self, py::Name message, py::Name module = "win32api");

// win32api.PostMessage(self.hwnd, win32con.<message>, ...), likewise: queued.
py::Partial post_message(py::Call& call, py::Borrowed self, py::Name message);

// win32api.keybd_event(code, 0, 0 or win32con.KEYEVENTF_KEYUP, 0): system-wide
// key input, which reaches the window that has the keyboard focus.
enum class Key { Down, Up };
void key_event(py::Call& call, py::Borrowed code, Key direction);

// win32api.mouse_event(win32con.<flag>, dx, dy): system-wide button input.
void mouse_event(py::Call& call, py::Name flag, py::Borrowed dx, py::Borrowed dy);

// time.sleep(seconds)
void sleep(py::Call& call, double seconds);

}  // namespace brelvo::windows
