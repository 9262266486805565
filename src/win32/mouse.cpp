// Clicks, double clicks and hovers at a screen point: as window messages at
// the matching client position, or as real cursor input.
#include "win32/win32.hpp"
#include "overlay/click_marker.hpp"
#include "platform/windows.hpp"

namespace brelvo::win32 {
namespace {

using windows::constant;
using windows::make_long;
using windows::mouse_event;
using windows::screen_to_client;
using windows::send_message;

// What each button sends, by the win32con names of its values.
struct Button {
    py::Name name;
    py::Name press_flag;
    py::Name release_flag;
    py::Name press_message;
    py::Name key_state;
    py::Name release_message;
};

constexpr Button buttons[] = {
    {"left", "MOUSEEVENTF_LEFTDOWN", "MOUSEEVENTF_LEFTUP", "WM_LBUTTONDOWN", "MK_LBUTTON", "WM_LBUTTONUP"},
    {"right", "MOUSEEVENTF_RIGHTDOWN", "MOUSEEVENTF_RIGHTUP", "WM_RBUTTONDOWN", "MK_RBUTTON", "WM_RBUTTONUP"},
    {"mid", "MOUSEEVENTF_MIDDLEDOWN", "MOUSEEVENTF_MIDDLEUP", "WM_MBUTTONDOWN", "MK_MBUTTON", "WM_MBUTTONUP"},
};

// `button.lower()` is called again for each row, as an `if button.lower() == "left":
// ... elif button.lower() == "right":` chain does: a button whose lower() counts its
// calls or answers differently each time sees what it would see in Python.
const Button& choose_button(py::Borrowed button) {
    for (const Button& row : buttons) {
        py::Ref lowered = button.method("lower")();
        if (lowered.compare(py::name(row.name), Py_EQ).truthy()) return row;
    }
    py::raise(PyExc_ValueError, "Invalid button");
}

// Real input lands on whatever is under the cursor, so the window comes to
// the front first, whether or not the caller asked for activation.
void put_cursor_on(py::Call& call, py::Borrowed self, py::Borrowed x, py::Borrowed y) {
    self.method("activate")();
    call.global("win32api").attr("SetCursorPos")({py::tuple({x, y})});
}

py::Ref click(py::Call& call) {
    py::Borrowed self = call[0], x = call[1], y = call[2], button = call[3];
    mark_click(call, self, x, y);
    if (call[4].truthy()) self.method("activate")();
    if (call[5].truthy()) {
        put_cursor_on(call, self, x, y);
        const Button& row = choose_button(button);
        py::Ref zero = py::integer(0);
        mouse_event(call, row.press_flag, zero, zero);
        windows::sleep(call, 0.05);
        mouse_event(call, row.release_flag, zero, zero);
        return py::none();
    }
    auto [cx, cy] = screen_to_client(call, self, x, y);
    const Button& row = choose_button(button);
    send_message(call, self, row.press_message)({constant(call, row.key_state), make_long(call, cx, cy)});
    send_message(call, self, row.release_message)({0, make_long(call, cx, cy)});
    return py::none();
}

py::Ref double_click(py::Call& call) {
    py::Borrowed self = call[0], x = call[1], y = call[2];
    if (call[3].truthy()) self.method("activate")();
    if (call[4].truthy()) {
        put_cursor_on(call, self, x, y);
        // Back to back: the system pairs the two presses into a double click.
        for (int press = 0; press < 2; ++press) {
            mouse_event(call, "MOUSEEVENTF_LEFTDOWN", x, y);
            mouse_event(call, "MOUSEEVENTF_LEFTUP", x, y);
        }
        return py::none();
    }
    auto [cx, cy] = screen_to_client(call, self, x, y);
    send_message(call, self, "WM_LBUTTONDBLCLK")({constant(call, "MK_LBUTTON"), make_long(call, cx, cy)});
    return py::none();
}

// Posted, not sent: a hover must not wait for a busy window.
py::Ref hover(py::Call& call) {
    py::Borrowed self = call[0];
    auto [cx, cy] = screen_to_client(call, self, call[1], call[2]);
    py::Ref post_message = windows::user32(call).attr("PostMessageW");
    post_message({self.attr("hwnd"), constant(call, "WM_MOUSEMOVE"), 0, make_long(call, cx, cy)});
    return py::none();
}

}  // namespace

const py::FunctionSpec click_spec{
    "click",
    "\n        Click at the specified client coordinates, with an option to move the mouse first.\n"
    "\n        Args:\n"
    "            x (int): The x-coordinate.\n"
    "            y (int): The y-coordinate.\n"
    "            button (str): The button to click. Default is 'left'.\n"
    "            activate (bool): Whether to activate the window before clicking.\n"
    "            move (bool): Whether to move the mouse to the position before clicking and trigger a mouse "
    "click event.\n        ",
    {{"self"},
     {"x", "int"},
     {"y", "int"},
     {"button", "Literal['left', 'right', 'mid']", "'left'"},
     {"activate", "bool", "False"},
     {"move", "bool", "False"}},
    click,
};

const py::FunctionSpec hover_spec{
    "hover",
    "\n        Move the mouse to the specified client coordinates.\n        ",
    {{"self"}, {"x", "int"}, {"y", "int"}},
    hover,
};

const py::FunctionSpec double_click_spec{
    "double_click",
    "\n        Double click at the specified client coordinates, with an option to move the mouse first.\n"
    "\n        Args:\n"
    "            x (int): The x-coordinate.\n"
    "            y (int): The y-coordinate.\n"
    "            activate (bool): Whether to activate the window before clicking.\n"
    "            move (bool): Whether to move the mouse to the position before double-clicking.\n        ",
    {{"self"}, {"x", "int"}, {"y", "int"}, {"activate", "bool", "False"}, {"move", "bool", "False"}},
    double_click,
};

}  // namespace brelvo::win32
