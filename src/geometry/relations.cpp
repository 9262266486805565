// The sixteen relations between an element's rectangle and its window's,
// and what callers build on them.
#include "geometry/geometry.hpp"
#include "module/module.hpp"

namespace brelvo {
namespace geometry {
namespace {

// `first and second`, with Python's short circuit and result.
template <class Second>
py::Ref both(py::Ref first, Second&& second) {
    if (!first.truthy()) return first;
    return second();
}

// The relations along one axis, by their keys; "start" is top or left.
struct Axis {
    const char* ele_start_before_win_start;
    const char* ele_end_after_win_end;
    const char* ele_completely_before_win;
    const char* ele_completely_after_win;
    const char* ele_inside_win;
    const char* win_inside_ele;
};

constexpr Axis vertical{"ele_top_above_win_top",    "ele_bottom_below_win_bottom", "ele_completely_above_win",
                        "ele_completely_below_win", "ele_vertically_inside_win",   "win_vertically_inside_ele"};
constexpr Axis horizontal{"ele_left_before_win_left",    "ele_right_after_win_right",
                          "ele_completely_left_of_win",  "ele_completely_right_of_win",
                          "ele_horizontally_inside_win", "win_horizontally_inside_ele"};

struct Span {
    py::Ref start;
    py::Ref end;
};

void relate(py::Borrowed relations, const Axis& axis, const Span& win, const Span& ele) {
    py::set_item(relations, axis.ele_start_before_win_start, ele.start.compare(win.start, Py_LT));
    py::set_item(relations, axis.ele_end_after_win_end, ele.end.compare(win.end, Py_GT));
    py::set_item(relations, axis.ele_completely_before_win, ele.end.compare(win.start, Py_LE));
    py::set_item(relations, axis.ele_completely_after_win, ele.start.compare(win.end, Py_GE));
    py::set_item(relations, axis.ele_inside_win,
                 both(win.start.compare(ele.start, Py_LE), [&] { return ele.end.compare(win.end, Py_LE); }));
    py::set_item(relations, axis.win_inside_ele,
                 both(ele.start.compare(win.start, Py_LE), [&] { return win.end.compare(ele.end, Py_LE); }));
}

py::Ref relation(py::Borrowed relations, const char* key) {
    return relations.item(py::name(key));
}

py::Ref relations_of(py::Borrowed win, py::Borrowed ele, py::Borrowed bias) {
    py::Ref win_rect = win.attr("BoundingRectangle");
    py::Ref ele_rect = ele.attr("BoundingRectangle");
    // The window shrinks by the bias on every side; the element stays as it is.
    py::Ref win_top = win_rect.attr("top").add(bias), win_bottom = win_rect.attr("bottom").sub(bias);
    py::Ref win_left = win_rect.attr("left").add(bias), win_right = win_rect.attr("right").sub(bias);
    py::Ref ele_top = ele_rect.attr("top"), ele_bottom = ele_rect.attr("bottom");
    py::Ref ele_left = ele_rect.attr("left"), ele_right = ele_rect.attr("right");

    py::Ref relations = py::dict();
    relate(relations, vertical, {std::move(win_top), std::move(win_bottom)},
           {std::move(ele_top), std::move(ele_bottom)});
    relate(relations, horizontal, {std::move(win_left), std::move(win_right)},
           {std::move(ele_left), std::move(ele_right)});
    auto inside = [&](const char* along_y, const char* along_x) {
        return both(relation(relations, along_y), [&] { return relation(relations, along_x); });
    };
    auto overlaps = [&](const Axis& axis) {
        return !(relation(relations, axis.ele_completely_before_win).truthy() ||
                 relation(relations, axis.ele_completely_after_win).truthy());
    };
    py::set_item(relations, "ele_completely_inside_win",
                 inside(vertical.ele_inside_win, horizontal.ele_inside_win));
    py::set_item(relations, "win_completely_inside_ele",
                 inside(vertical.win_inside_ele, horizontal.win_inside_ele));
    bool overlap = overlaps(vertical) && overlaps(horizontal);
    py::set_item(relations, "ele_and_win_overlap", py::boolean(overlap));
    py::set_item(relations, "ele_and_win_separate", py::boolean(!overlap));
    return relations;
}

py::Ref check_element_position(py::Call& call) { return relations_of(call[0], call[1], call[2]); }

py::Ref is_element_in_window(py::Call& call) {
    py::Ref relations = call.global("CheckElementPosition")({call[0], call[1], call[2]});
    return relations.item(py::name("ele_vertically_inside_win"));
}

constexpr const char* descriptions[][2] = {
    {"ele_completely_inside_win", "元素完全在窗口内部"},  {"win_completely_inside_ele", "窗口完全在元素内部"},
    {"ele_completely_above_win", "元素完全在窗口上方"},   {"ele_completely_below_win", "元素完全在窗口下方"},
    {"ele_completely_left_of_win", "元素完全在窗口左侧"}, {"ele_completely_right_of_win", "元素完全在窗口右侧"},
};

constexpr const char* overlap_phrases[][2] = {
    {"ele_top_above_win_top", "元素顶部高于窗口顶部"},
    {"ele_bottom_below_win_bottom", "元素底部低于窗口底部"},
    {"ele_left_before_win_left", "元素左边超出窗口左边"},
    {"ele_right_after_win_right", "元素右边超出窗口右边"},
};

py::Ref get_element_position_description(py::Call& call) {
    py::Ref relations = call.global("CheckElementPosition")({call[0], call[1], call[2]});
    for (const auto& [key, text] : descriptions)
        if (relations.item(py::name(key)).truthy()) return py::string(text);
    std::string sentence = "元素与窗口重叠";
    const char* separator = "，";
    for (const auto& [key, phrase] : overlap_phrases) {
        if (!relations.item(py::name(key)).truthy()) continue;
        sentence += separator;
        sentence += phrase;
    }
    return py::string(sentence);
}

}  // namespace

const py::FunctionSpec check_element_position_spec{
    "CheckElementPosition",
    "判断目标元素相对于主窗口的位置关系\n"
    "\n    Args:\n"
    "        win: 主窗口元素 (uiautomation.Control)\n"
    "        ele: 目标元素 (uiautomation.Control)\n"
    "        bias: 偏移量，用于调整判断边界，默认为 0\n"
    "\n    Returns:\n"
    "        dict: 包含各种位置关系判断结果的字典\n    ",
    {{"win"}, {"ele"}, {"bias", nullptr, "0"}},
    check_element_position,
};

const py::FunctionSpec is_element_in_window_spec{
    "IsElementInWindow",
    "判断元素是否在窗口内（仅垂直方向）\n"
    "\n    Args:\n"
    "        win: 主窗口元素 (uiautomation.Control)\n"
    "        ele: 目标元素 (uiautomation.Control)\n"
    "        bias: 偏移量，用于调整判断边界，默认为 0\n"
    "\n    Returns:\n"
    "        bool: 元素在窗口内返回 True，否则返回 False\n    ",
    {{"win"}, {"ele"}, {"bias", nullptr, "0"}},
    is_element_in_window,
};

const py::FunctionSpec get_element_position_description_spec{
    "GetElementPositionDescription",
    "获取元素位置的文字描述\n"
    "\n    Args:\n"
    "        win: 主窗口元素 (uiautomation.Control)\n"
    "        ele: 目标元素 (uiautomation.Control)\n"
    "        bias: 偏移量，用于调整判断边界，默认为 0\n"
    "\n    Returns:\n"
    "        str: 描述位置关系的字符串\n    ",
    {{"win"}, {"ele"}, {"bias", nullptr, "0"}},
    get_element_position_description,
};

}  // namespace geometry

void define_element_geometry(const Definitions& d) {
    d.function(geometry::roll_into_view_spec);
    d.function(geometry::check_element_position_spec);
    d.function(geometry::is_element_in_window_spec);
    d.function(geometry::get_element_position_description_spec);
}

}  // namespace brelvo
