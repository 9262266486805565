// The sixteen relations between an element's rectangle and its window's,
// and what callers build on them.
#include <array>

#include "geometry/geometry.hpp"
#include "module/module.hpp"

namespace brelvo {
namespace geometry {
namespace {

// `first and second`, with Python's short circuit and result.
template <class Second>
py::Ref both(py::Ref first, Second&& second) {
    // A falsy first comes back as the object itself, not converted to False, and second never
    // runs, so its comparison is not made at all.
    if (!first.truthy()) return first;
    return second();
}

// One rectangle's extent along one axis. The edges stay Python objects, so arithmetic and
// comparison follow their own types.
struct Span {
    py::Ref start;
    py::Ref end;
};

// The relations along one axis, in the order the result lists them; "start"
// is top or left.
struct AxisRelations {
    // Strict, as is the end test below: an element whose start equals the window's start is not
    // before it.
    py::Ref ele_start_before_win_start;
    py::Ref ele_end_after_win_end;
    // Inclusive, as is the after test: an element ending at 100 lies completely before a window
    // starting at 100, so touching edges do not count as overlap.
    py::Ref ele_completely_before_win;
    py::Ref ele_completely_after_win;
    // Inclusive at both ends, so spans that are equal make this and win_inside_ele both true.
    py::Ref ele_inside_win;
    py::Ref win_inside_ele;

    // `not (ele_completely_before_win or ele_completely_after_win)`
    bool overlap() const { return !(ele_completely_before_win.truthy() || ele_completely_after_win.truthy()); }
};

// Braced initialisers run left to right, so the field order is also the order of the comparisons.
// With a window of 100 to 500 and an element of 450 to 600, only ele_end_after_win_end is true:
// the inside test passes 100 <= 450 but fails 600 <= 500, and overlap() is true.
AxisRelations relate(const Span& win, const Span& ele) {
    return {
        ele.start.compare(win.start, Py_LT),
        ele.end.compare(win.end, Py_GT),
        ele.end.compare(win.start, Py_LE),
        ele.start.compare(win.end, Py_GE),
        both(win.start.compare(ele.start, Py_LE), [&] { return ele.end.compare(win.end, Py_LE); }),
        both(ele.start.compare(win.start, Py_LE), [&] { return win.end.compare(ele.end, Py_LE); }),
    };
}

// The sixteen relations, in the order the result lists them.
enum Relation {
    // Each value indexes both relation_names and Position, so a new relation must go in the same
    // place in all three. relation_count stays last because its value sizes the arrays.
    ele_top_above_win_top, ele_bottom_below_win_bottom, ele_completely_above_win, ele_completely_below_win,
    ele_vertically_inside_win, win_vertically_inside_ele, ele_left_before_win_left, ele_right_after_win_right,
    ele_completely_left_of_win, ele_completely_right_of_win, ele_horizontally_inside_win,
    win_horizontally_inside_ele, ele_completely_inside_win, win_completely_inside_ele, ele_and_win_overlap,
    ele_and_win_separate, relation_count
};

constexpr py::Name relation_names[relation_count] = {
    "ele_top_above_win_top", "ele_bottom_below_win_bottom", "ele_completely_above_win", "ele_completely_below_win",
    "ele_vertically_inside_win", "win_vertically_inside_ele", "ele_left_before_win_left",
    "ele_right_after_win_right", "ele_completely_left_of_win", "ele_completely_right_of_win",
    "ele_horizontally_inside_win", "win_horizontally_inside_ele", "ele_completely_inside_win",
    "win_completely_inside_ele", "ele_and_win_overlap", "ele_and_win_separate",
};

using Position = std::array<py::Ref, relation_count>;

// Every relation, each worked out (and each operand read) in the order
// CheckElementPosition works them out.
Position position_of(py::Borrowed win, py::Borrowed ele, py::Borrowed bias) {
    py::Ref win_rect = win.attr("BoundingRectangle");
    py::Ref ele_rect = ele.attr("BoundingRectangle");
    // The window shrinks by the bias on every side; the element stays as it is.
    py::Ref win_top = win_rect.attr("top").add(bias), win_bottom = win_rect.attr("bottom").sub(bias);
    // A bias of 10 turns 0 and 800 into 10 and 790; a negative bias widens the window instead.
    py::Ref win_left = win_rect.attr("left").add(bias), win_right = win_rect.attr("right").sub(bias);
    py::Ref ele_top = ele_rect.attr("top"), ele_bottom = ele_rect.attr("bottom");
    py::Ref ele_left = ele_rect.attr("left"), ele_right = ele_rect.attr("right");

    // All eight edges have been read by now, so no comparison runs between two reads. The vertical
    // axis is compared before the horizontal.
    AxisRelations v = relate({std::move(win_top), std::move(win_bottom)}, {std::move(ele_top), std::move(ele_bottom)});
    AxisRelations h = relate({std::move(win_left), std::move(win_right)}, {std::move(ele_left), std::move(ele_right)});
    // ref() leaves the axis field in place, since the same object is moved into the result further
    // down.
    py::Ref ele_completely_inside_win = both(v.ele_inside_win.ref(), [&] { return h.ele_inside_win.ref(); });
    py::Ref win_completely_inside_ele = both(v.win_inside_ele.ref(), [&] { return h.win_inside_ele.ref(); });
    // Has to come before the moves below, which empty the fields overlap() reads. The rectangles
    // overlap only if they do so on both axes; the horizontal test is skipped when the vertical
    // one fails.
    bool overlap = v.overlap() && h.overlap();
    // Position carries no names, so two entries swapped here would still compile and come out
    // under each other's key.
    return {
        std::move(v.ele_start_before_win_start), std::move(v.ele_end_after_win_end),
        std::move(v.ele_completely_before_win), std::move(v.ele_completely_after_win),
        std::move(v.ele_inside_win), std::move(v.win_inside_ele),
        std::move(h.ele_start_before_win_start), std::move(h.ele_end_after_win_end),
        std::move(h.ele_completely_before_win), std::move(h.ele_completely_after_win),
        std::move(h.ele_inside_win), std::move(h.win_inside_ele),
        std::move(ele_completely_inside_win), std::move(win_completely_inside_ele),
        py::boolean(overlap), py::boolean(!overlap),
    };
}

py::Ref check_element_position(py::Call& call) {
    Position position = position_of(call[0], call[1], call[2]);
    py::Ref result = py::dict_sized(relation_count);
    for (int relation = 0; relation < relation_count; ++relation)
        py::set_item(result, relation_names[relation], position[relation]);
    return result;
}

// What `CheckElementPosition(win, ele, bias)` gives, the function looked up in
// the module at each use, read relation by relation. The module's own,
// unless replaced, runs here: its dict never leaves it, so it is not made.
class Relations {
  public:
    // Fills exactly one member: position_ for the module's own function, result_ for a
    // replacement. Either way the relations are computed once, however many are read afterwards.
    explicit Relations(py::Call& call) {
        py::Ref check = call.global("CheckElementPosition");
        if (py::is_function_of(check, check_element_position_spec, call))
            position_ = position_of(call[0], call[1], call[2]);
        else
            result_ = check({call[0], call[1], call[2]});
    }
    // `relations[name]`
    py::Ref operator[](Relation relation) const {
        // A replacement's result is asked only for the keys a caller needs, so it can leave out
        // the others.
        if (result_) return result_.item(py::name(relation_names[relation]));
        return position_[relation].ref();
    }

  private:
    Position position_;
    py::Ref result_;
};

// Horizontal position plays no part: an element wholly to the left of the window still counts as
// inside if its top and bottom fit.
py::Ref is_element_in_window(py::Call& call) { return Relations(call)[ele_vertically_inside_win]; }

// Order is priority, as the first true relation wins. An element the same size and place as the
// window is reported as inside it, and one both above and to the left is reported as above.
constexpr struct {
    Relation key;
    py::Name text;
} descriptions[] = {
    {ele_completely_inside_win, "元素完全在窗口内部"},  {win_completely_inside_ele, "窗口完全在元素内部"},
    {ele_completely_above_win, "元素完全在窗口上方"},   {ele_completely_below_win, "元素完全在窗口下方"},
    {ele_completely_left_of_win, "元素完全在窗口左侧"}, {ele_completely_right_of_win, "元素完全在窗口右侧"},
};

// Unlike the descriptions, these can hold together, and the text lists them in this order.
constexpr struct {
    Relation key;
    py::Name phrase;
} overlap_phrases[] = {
    {ele_top_above_win_top, "元素顶部高于窗口顶部"},
    {ele_bottom_below_win_bottom, "元素底部低于窗口底部"},
    {ele_left_before_win_left, "元素左边超出窗口左边"},
    {ele_right_after_win_right, "元素右边超出窗口右边"},
};

py::Ref get_element_position_description(py::Call& call) {
    Relations relations(call);
    for (const auto& [key, text] : descriptions)
        if (relations[key].truthy()) return py::constant(text);
    // Reached when no description matched. An element sticking out past the window's top and left
    // collects two phrases, top first.
    py::Ref phrases = py::list();
    for (const auto& [key, phrase] : overlap_phrases)
        if (relations[key].truthy()) py::append(phrases, py::name(phrase));
    // With the module's own function and ordinary numbers some phrase always applies here, because
    // an element crossing none of the four edges was already described as inside. A replacement's
    // result can still leave the list empty.
    if (PyList_GET_SIZE(phrases.get()) == 0) return py::constant("元素与窗口重叠");
    return py::constant("元素与窗口重叠，").add(py::constant("，").method("join")({phrases}));
}

}  // namespace

// The parameter order is what call[0], call[1] and call[2] rely on. The other two functions pass
// their own arguments on by position, so all three must agree.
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

// The functions built on CheckElementPosition look it up when they are called, not here.
void define_element_geometry(const Definitions& d) {
    d.function(geometry::roll_into_view_spec);
    d.function(geometry::check_element_position_spec);
    d.function(geometry::is_element_in_window_spec);
    d.function(geometry::get_element_position_description_spec);
}

}  // namespace brelvo
