#include "platform/windows.hpp"

#include "module/module.hpp"

namespace brelvo::windows {

py::Ref constant(py::Call& call, py::Name name) { return call.global("win32con").attr(name); }

namespace {
py::Ref library(py::Call& call, py::Name loader, py::Name name) {
    py::Ref ctypes = py::state_value(state_of(call.module()).ctypes);
    return ctypes.attr(loader).attr(name);
}
}  // namespace

py::Ref user32(py::Call& call) { return library(call, "windll", "user32"); }
py::Ref kernel32(py::Call& call) { return library(call, "windll", "kernel32"); }
py::Ref msvcrt(py::Call& call) { return library(call, "cdll", "msvcrt"); }

py::Ref c_value(py::Call& call, py::Name type, py::Ref value) {
    py::Ref ctypes = py::state_value(state_of(call.module()).ctypes);
    return ctypes.attr(type)({std::move(value)});
}

py::Ref pointer_function(py::Call& call, py::Borrowed library, py::Name name) {
    py::Ref ctypes = py::state_value(state_of(call.module()).ctypes);
    // Indexing, unlike attribute access, makes a new function object each time.
    py::Ref function = library.item(py::name(name));
    function.set_attr("restype", ctypes.attr("c_void_p"));
    return function;
}

std::array<py::Ref, 2> screen_to_client(py::Call& call, py::Borrowed self, py::Borrowed x, py::Borrowed y) {
    return py::unpack<2>(call.global("win32gui").attr("ScreenToClient")({self.attr("hwnd"), py::tuple({x, y})}));
}

py::Ref make_long(py::Call& call, py::Borrowed low, py::Borrowed high) {
    return call.global("win32api").attr("MAKELONG")({low, high});
}

py::Partial send_message(py::Call& call, py::Borrowed self, py::Name message, py::Name module) {
    return py::Partial({call.global(module).attr("SendMessage"), self.attr("hwnd"), constant(call, message)});
}

py::Partial post_message(py::Call& call, py::Borrowed self, py::Name message) {
    return py::Partial({call.global("win32api").attr("PostMessage"), self.attr("hwnd"), constant(call, message)});
}

void key_event(py::Call& call, py::Borrowed code, Key direction) {
    py::Ref keybd_event = call.global("win32api").attr("keybd_event");
    keybd_event({code, 0, direction == Key::Up ? constant(call, "KEYEVENTF_KEYUP") : py::integer(0), 0});
}

void mouse_event(py::Call& call, py::Name flag, py::Borrowed dx, py::Borrowed dy) {
    call.global("win32api").attr("mouse_event")({constant(call, flag), dx, dy});
}

void sleep(py::Call& call, double seconds) { call.global("time").attr("sleep")({seconds}); }

}  // namespace brelvo::windows
