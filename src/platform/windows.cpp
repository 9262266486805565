#include "platform/windows.hpp"

#include "module/module.hpp"

namespace brelvo::windows {

py::Ref constant(py::Call& call, const char* name) { return call.global("win32con").attr(name); }

py::Ref user32(py::Call& call) {
    py::Ref ctypes = py::state_value(state_of(call.module()).ctypes);
    return ctypes.attr("windll").attr("user32");
}

std::array<py::Ref, 2> screen_to_client(py::Call& call, py::Borrowed self, py::Borrowed x, py::Borrowed y) {
    return py::unpack<2>(call.global("win32gui").attr("ScreenToClient")({self.attr("hwnd"), py::tuple({x, y})}));
}

py::Ref make_long(py::Call& call, py::Borrowed low, py::Borrowed high) {
    return call.global("win32api").attr("MAKELONG")({low, high});
}

py::Partial send_message(py::Call& call, py::Borrowed self, const char* message) {
    return py::Partial({call.global("win32api").attr("SendMessage"), self.attr("hwnd"), constant(call, message)});
}

void mouse_event(py::Call& call, const char* flag, py::Borrowed dx, py::Borrowed dy) {
    call.global("win32api").attr("mouse_event")({constant(call, flag), dx, dy});
}

void sleep(py::Call& call, double seconds) { call.global("time").attr("sleep")({seconds}); }

}  // namespace brelvo::windows
