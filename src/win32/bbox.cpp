// Aiming the mouse at a box instead of a point: named positions of the box,
// and the wheel at a point kept clear of the box's edges.
#include <cstring>

#include "win32/win32.hpp"
#include "platform/windows.hpp"

namespace brelvo::win32 {
namespace {

// A UI Automation rectangle becomes (left, top, right, bottom); anything else
// is taken as such a sequence already.
py::Ref normalise_box(py::Borrowed bbox) {
    py::Ref type_name = py::Ref::steal(PyType_GetName(Py_TYPE(bbox.ptr())));
    if (!type_name.compare(py::name("Rect"), Py_EQ).truthy()) return bbox.ref();
    // One statement per edge: the edges are read in this order.
    py::Ref left = bbox.attr("left");
    py::Ref top = bbox.attr("top");
    py::Ref right = bbox.attr("right");
    py::Ref bottom = bbox.attr("bottom");
    return py::tuple({std::move(left), std::move(top), std::move(right), std::move(bottom)});
}

enum class Along { Start, Middle, End };

struct Position {
    py::Name name;
    Along x;
    Along y;
    bool clickable;
};

constexpr Position positions[] = {
    {"center", Along::Middle, Along::Middle, true},    {"top", Along::Middle, Along::Start, true},
    {"bottom", Along::Middle, Along::End, true},       {"right", Along::End, Along::Middle, true},
    {"left", Along::Start, Along::Middle, true},       {"lefttop", Along::Start, Along::Start, true},
    {"leftbottom", Along::Start, Along::End, true},    {"righttop", Along::End, Along::Start, true},
    {"rightbottom", Along::End, Along::End, true},     {"rightcenter", Along::End, Along::Middle, false},
    {"leftcenter", Along::Start, Along::Middle, false}, {"topcenter", Along::Middle, Along::Start, false},
    {"bottomcenter", Along::Middle, Along::End, false},
};

py::Ref halfway(py::Borrowed start, py::Borrowed end) { return start.add(end).floordiv(py::integer(2)); }

py::Ref coordinate(Along along, py::Borrowed start, py::Borrowed end) {
    switch (along) {
        case Along::Start: return start.ref();
        case Along::End: return end.ref();
        case Along::Middle: break;
    }
    return halfway(start, end);
}

// The biased screen point of a named position of the box.
std::array<py::Ref, 2> point_in_box(py::Call& call, bool clicking) {
    py::Ref box = normalise_box(call[1]);
    auto [left, top, right, bottom] = py::unpack<4>(box);
    py::Ref pos = call[2].method("lower")();
    const Position* chosen = nullptr;
    for (const Position& position : positions) {
        if (pos.compare(py::name(position.name), Py_EQ).truthy()) {
            chosen = &position;
            break;
        }
    }
    if (chosen == nullptr || (clicking && !chosen->clickable)) py::raise(PyExc_ValueError, "Invalid position");
    py::Ref x = coordinate(chosen->x, left, right);
    py::Ref y = coordinate(chosen->y, top, bottom);
    // xbias and ybias follow the position (and, for clicks, the button and double_click).
    const size_t xbias = clicking ? 5 : 3, ybias = xbias + 1;
    py::Ref dx = call[xbias].truthy() ? call[xbias].ref() : py::integer(0);
    py::Ref dy = call[ybias].truthy() ? call[ybias].ref() : py::integer(0);
    return {x.add(dx), y.add(dy)};
}

py::Ref hover_by_bbox(py::Call& call) {
    auto [x, y] = point_in_box(call, false);
    call[0].method("hover")({x, y});
    return py::none();
}

py::Ref click_by_bbox(py::Call& call) {
    auto [x, y] = point_in_box(call, true);
    py::Borrowed self = call[0], button = call[3], activate = call[7], move = call[8];
    if (call[4].truthy())
        self.method("double_click")({x, y, activate, py::kw("move", move)});
    else
        self.method("click")({x, y, button, activate, py::kw("move", move)});
    return py::none();
}

// Python's min(a, b) and max(a, b): the first argument unless the second is
// strictly beyond it.
py::Ref smaller(py::Ref a, py::Ref b) { return b.compare(a, Py_LT).truthy() ? std::move(b) : std::move(a); }
py::Ref larger(py::Ref a, py::Ref b) { return b.compare(a, Py_GT).truthy() ? std::move(b) : std::move(a); }

// A coordinate between `start` and `end` at least 20 pixels from either edge
// when the box allows it, and never closer than 5.
py::Ref safe_coordinate(py::Borrowed start, py::Borrowed end) {
    py::Ref margin = py::integer(20), clamp = py::integer(5);
    py::Ref center = halfway(start, end);
    py::Ref value;
    if (center.sub(start).compare(margin, Py_LT).truthy())
        value = start.add(margin);
    else if (end.sub(center).compare(margin, Py_LT).truthy())
        value = end.sub(margin);
    else
        value = std::move(center);
    // max(start + 5, min(end - 5, value)): the sums in Python's order.
    py::Ref low = start.add(clamp);
    py::Ref high = end.sub(clamp);
    return larger(std::move(low), smaller(std::move(high), std::move(value)));
}

py::Ref scroll_wheel(py::Call& call) {
    py::Borrowed self = call[0], delta = call[2];
    py::Ref box = normalise_box(call[1]);
    py::Ref left = box.item(py::integer(0)), top = box.item(py::integer(1));
    py::Ref right = box.item(py::integer(2)), bottom = box.item(py::integer(3));
    py::Ref x, y;
    if (call[3].truthy()) {
        x = safe_coordinate(left, right);
        y = safe_coordinate(top, bottom);
    } else {
        x = halfway(left, right);
        y = halfway(top, bottom);
    }
    py::Ref wparam = windows::make_long(call, py::integer(0), delta);
    // The wheel message carries screen coordinates, not client ones.
    py::Ref lparam = windows::make_long(call, x, y);
    windows::send_message(call, self, "WM_MOUSEWHEEL")({wparam, lparam});
    return py::none();
}

}  // namespace

const py::FunctionSpec hover_by_bbox_spec{
    "hover_by_bbox",
    "\n        Move the mouse to the specified position relative to the bounding box.\n"
    "\n        Args:\n"
    "            bbox (tuple): The bounding box (left, top, right, bottom).\n"
    "            pos (str): The position relative to the bounding box. Default is \"center\".\n"
    "            xbias (int): The x bias. Default is 0.\n"
    "            ybias (int): The y bias. Default is 0.\n        ",
    {{"self"},
     {"bbox"},
     {"pos", "Literal['center', 'top', 'bottom', 'right', 'left']", "'center'"},
     {"xbias", "int", "0"},
     {"ybias", "int", "0"}},
    hover_by_bbox,
};

const py::FunctionSpec click_by_bbox_spec{
    "click_by_bbox",
    "\n        Click at the specified position relative to the bounding box.\n"
    "\n        Args:\n"
    "            bbox (tuple): The bounding box (left, top, right, bottom).\n"
    "            pos (str): The position relative to the bounding box. Default is \"center\".\n"
    "            button (str): The button to click. Default is \"left\". Ignored when double_click is True.\n"
    "            double_click (bool): Whether to double click. Default is False.\n"
    "            xbias (int): The x bias. Default is 0.\n"
    "            ybias (int): The y bias. Default is 0.\n        ",
    {{"self"},
     {"bbox"},
     {"pos", "Literal['center', 'top', 'bottom', 'right', 'left']", "'center'"},
     {"button", "Literal['left', 'right', 'mid']", "'left'"},
     {"double_click", "bool", "False"},
     {"xbias", "int", "0"},
     {"ybias", "int", "0"},
     {"activate", "bool", "False"},
     {"move", "bool", "False"}},
    click_by_bbox,
};

const py::FunctionSpec scroll_wheel_spec{
    "scroll_wheel",
    "\n        Scroll the mouse wheel at the specified client coordinates.\n"
    "\n        Args:\n"
    "            bbox: 边界矩形 (left, top, right, bottom) 或 Rect 对象\n"
    "            delta: 滚动量，默认 120，正数向上滚动，负数向下滚动\n"
    "            use_safe_coord: 是否使用远离边缘的安全坐标，默认 True\n        ",
    {{"self"}, {"bbox"}, {"delta", nullptr, "120"}, {"use_safe_coord", nullptr, "True"}},
    scroll_wheel,
};

}  // namespace brelvo::win32
