// Scrolling a window one wheel step at a time until an element lies inside
// it vertically, or until more scrolling clearly will not help.
#include <string>

#include "geometry/geometry.hpp"
#include "platform/windows.hpp"

namespace brelvo::geometry {
namespace {

constexpr int max_attempts = 20;
// A top that moves less than this per scroll has not moved: the list is at its end.
constexpr long long still_pixels = 3;
constexpr int still_scrolls_to_stop = 3;

void wheel(py::Call& call, py::Borrowed win, const char* direction) {
    win.attr(direction)();
    windows::sleep(call, 0.1);
}

// The element's current rectangle; nothing when it has no on-screen
// rectangle (top and bottom both 0) or when reading it fails.
py::Ref current_rectangle(py::Borrowed ele) {
    py::Ref rect;
    py::suppress(PyExc_Exception, [&] {
        py::Ref read = ele.attr("BoundingRectangle");
        py::Ref zero = py::integer(0);
        bool placed = !(read.attr("top").compare(zero, Py_EQ).truthy() &&
                        read.attr("bottom").compare(zero, Py_EQ).truthy());
        if (placed) rect = std::move(read);
    });
    return rect;
}

py::Ref roll_into_view(py::Call& call) {
    py::Borrowed win = call[0], ele = call[1], bias = call[3];
    py::Ref win_rect = win.attr("BoundingRectangle");
    py::Ref ele_rect = ele.attr("BoundingRectangle");
    py::Ref win_top = win_rect.attr("top").add(bias);
    py::Ref win_bottom = win_rect.attr("bottom").sub(bias);
    py::Ref win_height = win_bottom.sub(win_top);
    // Decided once: an element taller than the window only needs its centre inside.
    const bool tall = ele_rect.attr("height")().compare(win_height, Py_GT).truthy();

    int attempt = 0;
    int still_scrolls = 0;
    while (attempt < max_attempts) {
        if (!ele.attr("Exists")({0}).truthy()) break;
        py::Ref rect = current_rectangle(ele);
        if (!rect) break;
        py::Ref current_top;
        if (tall) {
            py::Ref centre = rect.attr("ycenter")();
            if (win_top.compare(centre, Py_LE).truthy() && centre.compare(win_bottom, Py_LE).truthy()) break;
            if (centre.compare(win_top, Py_LT).truthy())
                wheel(call, win, "WheelUp");
            else if (centre.compare(win_bottom, Py_GT).truthy())
                wheel(call, win, "WheelDown");
        } else {
            current_top = rect.attr("top");
            py::Ref current_bottom = rect.attr("bottom");
            if (win_top.compare(current_top, Py_LE).truthy() && current_bottom.compare(win_bottom, Py_LE).truthy())
                break;
            if (current_top.compare(win_top, Py_LT).truthy())
                wheel(call, win, "WheelUp");
            else if (current_bottom.compare(win_bottom, Py_GT).truthy())
                wheel(call, win, "WheelDown");
            else
                break;
        }
        if (attempt > 0) {
            bool stop = false;
            // The element may vanish or lose its rectangle while the list moves.
            py::suppress(PyExc_Exception, [&] {
                py::Ref new_top = ele.attr("BoundingRectangle").attr("top");
                if (tall) return;
                py::Ref moved = py::Ref::steal(PyNumber_Absolute(new_top.sub(current_top)));
                if (moved.compare(py::integer(still_pixels), Py_LT).truthy()) {
                    stop = ++still_scrolls >= still_scrolls_to_stop;
                } else {
                    still_scrolls = 0;
                }
            });
            if (stop) break;
        }
        ++attempt;
    }
    if (attempt >= max_attempts) {
        call.global("print")({py::string("Warning: 滚动操作达到最大尝试次数(" + std::to_string(max_attempts) +
                                        ")，可能元素无法完全滚动到视图内")});
    }
    return py::none();
}

}  // namespace

const py::FunctionSpec roll_into_view_spec{
    "RollIntoView",
    "将目标元素滚动到主窗口内可见区域\n"
    "\n    Args:\n"
    "        win: 主窗口元素 (uiautomation.Control)\n"
    "        ele: 目标元素 (uiautomation.Control)\n"
    "        bias: 元素边缘需在窗口内的像素数，元素距窗口上下边缘至少 bias 才算完全在窗口内，默认为 0\n    ",
    {{"win"}, {"ele"}, {"equal", nullptr, "True"}, {"bias", nullptr, "0"}},
    roll_into_view,
};

}  // namespace brelvo::geometry
