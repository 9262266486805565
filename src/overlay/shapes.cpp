// Shape handles: every operation posts one work item to the overlay's GUI
// thread and returns. Blinking and flashing run there on Tk timers.
//
// Work items and timer callbacks reach the canvas and the root through the
// handle (`self._ov._canvas`) when they run, and hold no Tk object themselves,
// so whichever thread finally releases them releases no Tk object.
#include "overlay/overlay.hpp"
#include "platform/tk.hpp"

namespace brelvo::overlay {
namespace {

// Both look the object up again at each call and return an owned reference that the caller drops
// at the end of its step, so no closure has to capture a canvas or a root.
py::Ref canvas_of(py::Borrowed self) { return self.attr("_ov").attr("_canvas"); }
py::Ref root_of(py::Borrowed self) { return self.attr("_ov").attr("_root"); }

// `self._ov._call(fn)`: the handle's work goes through its overlay's call path.
void post_item(const py::Call& call, py::Borrowed self, py::Borrowed fn) { post(call, self.attr("_ov"), fn); }

// A function nested in the running call (a work item, a timer's callback),
// closing over `captures`.
py::Ref nested(py::Call& call, const py::FunctionSpec& spec, py::Name qualname, py::Args captures) {
    // The type for nested functions is read from the state of the running call's own module, so
    // the closure is built with the type that belongs to that module.
    py::Ref nested_type = py::state_value(state_of(call.module()).nested_type);
    return py::make_nested(nested_type, call, spec, qualname, captures);
}

// --- construction ----------------------------------------------------------------

py::Ref init(py::Call& call) {
    // A `_blink_job` of None means that no blink is armed, which stop_steps relies on. `_visible`
    // holds the last show or hide request; toggling an item does not write it.
    py::Borrowed self = call[0];
    self.set_attr("_ov", call[1]);
    self.set_attr("_id", call[2]);
    self.set_attr("_blink_job", Py_None);
    self.set_attr("_visible", Py_True);
    self.set_attr("_blink_hidden", Py_False);
    return py::none();
}

// Circle and Point: the base handle, then the centre and radius as given.
struct Centre {
    // Names of the attributes that hold the centre. Circle and Point differ only in these names,
    // so one set of templates serves both.
    const char* x;
    const char* y;
};
// These objects are template arguments by reference, which requires static storage; round_move_to
// also tells the two classes apart by their address.
constexpr Centre circle_centre{"_cx", "_cy"};
constexpr Centre point_centre{"_x", "_y"};

template <const Centre& centre>
py::Ref init_round(py::Call& call) {
    py::Borrowed self = call[0];
    // The base initialiser is looked up in the module's globals and called unbound, with `self`
    // passed explicitly. It takes the overlay and the item id; arguments 3 to 5 stay for the
    // geometry that move_to and resize use later.
    call.global("_ShapeBase").attr("__init__")({self, call[1], call[2]});
    self.set_attr(centre.x, call[3]);
    self.set_attr(centre.y, call[4]);
    self.set_attr("_r", call[5]);
    return py::none();
}

// --- item options ----------------------------------------------------------------

// The options an operation configures, in this order, all to the one value.
constexpr py::Name color_options[] = {"outline", "fill"};
constexpr py::Name outline_option[] = {"outline"};
constexpr py::Name fill_option[] = {"fill"};
constexpr py::Name width_option[] = {"width"};
constexpr py::Name state_option[] = {"state"};

// The work item: `itemconfigure(_id, key=value, ...)`.
template <const auto& keys>
py::Ref configure(py::Call& call) {
    // The indices follow the capture list in post_configure: the handle first, then the value.
    py::Borrowed self = call.captured(0), value = call.captured(1);
    py::Ref canvas = canvas_of(self);
    py::Ref item = self.attr("_id");
    py::Ref options = py::dict();
    // All keys go into one dictionary and thus one configure call. With color_options and the
    // value "red" it holds outline="red" and fill="red", so both change together.
    for (py::Name key : keys) py::set_item(options, key, value);
    tk::configure_item(canvas, item, options);
    return py::none();
}

// One spec for each option list. Each instance has static storage, so it outlives the call that
// made a closure from it.
template <const auto& keys>
const py::FunctionSpec configure_spec{"_", nullptr, {}, configure<keys>};

// Runs on the caller's thread and touches no Tk object: it packs the handle and the value into a
// closure and posts it. A value that Tk rejects, such as an unknown colour, therefore shows up
// when the item runs, not in this call.
template <const auto& keys>
py::Ref post_configure(py::Call& call, py::Name qualname, py::Borrowed value) {
    py::Borrowed self = call[0];
    post_item(call, self, nested(call, configure_spec<keys>, qualname, {self, value}));
    return py::none();
}

// The setters differ only in their option list and in the qualified name of the closure. The value
// is passed on unchecked and is not remembered on the handle.
py::Ref set_color(py::Call& call) {
    return post_configure<color_options>(call, "_ShapeBase.set_color.<locals>._", call[1]);
}
py::Ref set_outline_color(py::Call& call) {
    return post_configure<outline_option>(call, "_ShapeBase.set_outline_color.<locals>._", call[1]);
}
py::Ref set_fill_color(py::Call& call) {
    return post_configure<fill_option>(call, "_ShapeBase.set_fill_color.<locals>._", call[1]);
}
py::Ref set_width(py::Call& call) {
    return post_configure<width_option>(call, "_ShapeBase.set_width.<locals>._", call[1]);
}

// `_visible` changes at once on the calling thread, while the item's state follows when the work
// item runs. A running blink is not cancelled here, so its timer goes on toggling the item.
py::Ref show(py::Call& call) {
    call[0].set_attr("_visible", Py_True);
    return post_configure<state_option>(call, "_ShapeBase.show.<locals>._", py::name("normal"));
}

// Like show, this leaves a blink armed. If stop_blink is called afterwards while a blink is armed,
// stop_steps sets the item back to "normal".
py::Ref hide(py::Call& call) {
    call[0].set_attr("_visible", Py_False);
    return post_configure<state_option>(call, "_ShapeBase.hide.<locals>._", py::name("hidden"));
}

// --- blinking, flashing, removal ---------------------------------------------------

// Ends a blink: cancels its timer and shows the item. Without a blink the item
// keeps its state.
void stop_steps(py::Call& call, py::Borrowed self) {
    // Must run on the GUI thread, since it cancels a timer and configures the item. The early
    // return makes repeated stops harmless and keeps a hidden item hidden when nothing was
    // blinking.
    py::Ref job = self.attr("_blink_job");
    if (job.is_none()) return;
    // Cancelling can fail, for example when the root is already gone. The error is dropped so that
    // the job is still cleared below.
    py::suppress(PyExc_Exception, [&] { root_of(self).attr("after_cancel")({job}); });
    // Cleared before the canvas is touched, so that an error there cannot leave the handle
    // claiming a blink whose timer has been cancelled.
    self.set_attr("_blink_job", Py_None);
    // A tick may have left the item hidden, so the blink ends by showing it. The canvas may
    // already be destroyed at this point, hence the tolerance for Tcl errors.
    tk::ignore_tcl_error(call, [&] {
        py::Ref canvas = canvas_of(self);
        tk::set_item_state(canvas, self.attr("_id"), "normal");
    });
}

py::Ref stop(py::Call& call) {
    stop_steps(call, call.captured(0));
    return py::none();
}

const py::FunctionSpec stop_spec{"_stop", nullptr, {}, stop};

// Only posts the stop: the blink can still toggle the item until the GUI thread gets to it.
py::Ref stop_blink(py::Call& call) {
    post_item(call, call[0], nested(call, stop_spec, "_ShapeBase.stop_blink.<locals>._stop", {call[0]}));
    return py::none();
}

// Toggles the item once while the overlay runs; false when the blink or flash
// is to end here (overlay closed, state unreadable).
bool toggle(py::Call& call, py::Borrowed self) {
    // `_running` is tested before the canvas is fetched, so a timer that fires after the overlay
    // has stopped leaves the canvas alone.
    if (!self.attr("_ov").attr("_running").truthy()) return false;
    py::Ref canvas = canvas_of(self);
    return tk::toggle_item(call, canvas, self.attr("_id"));
}

// A timer callback that re-arms itself finds itself in its first captured
// cell, a list: tuples of captures cannot hold the function they belong to.
py::Ref itself(py::Borrowed cell) { return py::Ref::steal(PySequence_GetItem(cell, 0)); }

// One step of the blink. When toggle says to end, the callback returns without arming another
// timer, and that alone finishes the blink. `_blink_job` then still names the timer that fired,
// until the next stop_steps clears it.
py::Ref blink_tick(py::Call& call) {
    py::Borrowed cell = call.captured(0), self = call.captured(1), interval_ms = call.captured(2);
    if (!toggle(call, self)) return py::none();
    // Each timer fires once, so every tick arms the next one and stores the new id. Without the
    // update stop_steps would cancel a timer that has already fired and the blink would go on.
    self.set_attr("_blink_job", tk::after(root_of(self), interval_ms, itself(cell)));
    return py::none();
}

const py::FunctionSpec blink_tick_spec{"_tick", nullptr, {}, blink_tick};

py::Ref blink_start(py::Call& call) {
    py::Borrowed self = call.captured(0), interval_ms = call.captured(1);
    // Ends the previous blink first. Otherwise its timer id would be overwritten below and that
    // chain of ticks could no longer be cancelled.
    stop_steps(call, self);
    // The list has to exist before the callback that captures it, and the callback before it can
    // be put in the list. So the cell is created empty, captured, then filled, all before the
    // timer is armed.
    py::Ref cell = py::list();
    py::Ref tick = nested(call, blink_tick_spec, "_ShapeBase.start_blink.<locals>._start.<locals>._tick",
                           {cell, self, interval_ms});
    py::append(cell, tick);
    // The first toggle comes one interval after the start, not immediately.
    self.set_attr("_blink_job", tk::after(root_of(self), interval_ms, tick));
    return py::none();
}

const py::FunctionSpec blink_start_spec{"_start", nullptr, {}, blink_start};

// The interval is in milliseconds and is handed on as given, whereas flash takes seconds and
// converts them.
py::Ref start_blink(py::Call& call) {
    post_item(call, call[0], nested(call, blink_start_spec, "_ShapeBase.start_blink.<locals>._start", {call[0], call[1]}));
    return py::none();
}

// The flash's cell holds the callback and the toggles still to make.
py::Ref flash_tick(py::Call& call) {
    py::Borrowed cell = call.captured(0), self = call.captured(1), interval_ms = call.captured(2),
                 keep = call.captured(3), end_visible = call.captured(4);
    if (!toggle(call, self)) return py::none();
    py::Ref remaining = py::Ref::steal(PySequence_GetItem(cell, 1)).sub(py::integer(1));
    // The count lives in the list because captures are fixed once the closure is made; the list is
    // the part that successive ticks can change.
    py::check(PySequence_SetItem(cell, 1, remaining));
    if (remaining.compare(py::integer(0), Py_GT).truthy()) {
        tk::after(root_of(self), interval_ms, itself(cell));
        return py::none();
    }
    // The list holds the callback and the callback captures the list. Emptying it breaks that
    // cycle. The cell is not read after this point; the remaining steps use the other captures.
    py::check(PySequence_DelSlice(cell, 0, PY_SSIZE_T_MAX));  // the flash is over: no callback to keep
    // The final state is set explicitly, because the parity of `times` decides where toggling
    // stops: a visible item toggled three times ends hidden, yet end_visible may ask for it to be
    // shown.
    if (keep.truthy()) {
        tk::ignore_tcl_error(call, [&] {
            py::Ref canvas = canvas_of(self);
            tk::set_item_state(canvas, self.attr("_id"), end_visible.truthy() ? "normal" : "hidden");
        });
    } else {
        // Called through the attribute, so an overriding remove is honoured. It only posts further
        // work items, so the deletion is not done within this tick.
        self.attr("remove")();
    }
    return py::none();
}

const py::FunctionSpec flash_tick_spec{"_tick", nullptr, {}, flash_tick};

// Runs on the GUI thread. A blink is stopped first so that two timers do not toggle the same item
// against each other.
py::Ref flash_start(py::Call& call) {
    py::Borrowed self = call.captured(0), times = call.captured(1), interval_ms = call.captured(2);
    stop_steps(call, self);
    // Truncates towards zero, so 2.9 gives 2 toggles. A value that cannot be converted raises
    // here, when the item runs, after the blink has been stopped.
    py::Ref remaining = py::Ref::steal(PyNumber_Long(times));
    py::Ref cell = py::list();
    // The captures are not those of flash_start: the cell is put in front and `times` is left out,
    // since the count moves into the cell. `keep` and `end_visible` therefore stay at indices 3
    // and 4 in both functions.
    py::Ref tick = nested(call, flash_tick_spec, "_ShapeBase.flash.<locals>._start.<locals>._tick",
                           {cell, self, interval_ms, call.captured(3), call.captured(4)});
    // flash_tick expects this order: the callback in slot 0, the remaining count in slot 1.
    py::append(cell, tick);
    py::append(cell, remaining);
    // The timer's id is not stored: `_blink_job` speaks for blinks only, and a flash ends by its
    // count or when toggle returns false.
    tk::after(root_of(self), interval_ms, tick);
    return py::none();
}

const py::FunctionSpec flash_start_spec{"_start", nullptr, {}, flash_start};

py::Ref flash(py::Call& call) {
    py::Borrowed self = call[0], times = call[1], interval_sec = call[2];
    // max(1, int(interval_sec * 1000)): a flash never toggles faster than 1 ms.
    py::Ref product = py::Ref::steal(PyNumber_Multiply(interval_sec, py::integer(1000)));
    // Truncated on the caller's thread, so an unusable interval raises in flash itself. For
    // example 0.5 s gives 500, while 0.0005 s gives 0.5, then 0, and is raised to 1 below.
    py::Ref interval_ms = py::Ref::steal(PyNumber_Long(product));
    py::Ref one = py::integer(1);
    if (!interval_ms.compare(one, Py_GT).truthy()) interval_ms = std::move(one);
    post_item(call, self, nested(call, flash_start_spec, "_ShapeBase.flash.<locals>._start", {self, times, interval_ms, call[3], call[4]}));
    return py::none();
}

// Tk accepts the deletion of an id that matches nothing, so a second removal of the same item is
// no error while the canvas exists.
py::Ref delete_item(py::Call& call) {
    py::Borrowed self = call.captured(0);
    py::Ref canvas = canvas_of(self);
    canvas.attr("delete")({self.attr("_id")});
    return py::none();
}

const py::FunctionSpec delete_spec{"<lambda>", nullptr, {}, delete_item};

py::Ref remove(py::Call& call) {
    py::Borrowed self = call[0];
    // The stop is posted ahead of the deletion, so that a blink timer is cancelled before its item
    // goes away.
    self.attr("stop_blink")();
    post_item(call, self, nested(call, delete_spec, "_ShapeBase.remove.<locals>.<lambda>", {self}));
    return py::none();
}

// --- geometry ----------------------------------------------------------------------

py::Ref not_implemented(py::Call&) {
    // py::Error carries no details itself; the Python exception has to be set before it is thrown.
    PyErr_SetNone(PyExc_NotImplementedError);
    throw py::Error{};
}

// The overlay turns the given corners into canvas coordinates when the item runs, not when move_to
// is called. The four results are passed to `coords`, which replaces the item's position and size
// together.
py::Ref move_rect(py::Call& call) {
    py::Borrowed self = call.captured(0);
    py::Ref overlay = self.attr("_ov");
    auto [x1, y1, x2, y2] = py::unpack<4>(
        overlay.attr("_rect_coords")({call.captured(1), call.captured(2), call.captured(3), call.captured(4)}));
    overlay.attr("_canvas").attr("coords")({self.attr("_id"), x1, y1, x2, y2});
    return py::none();
}

const py::FunctionSpec move_rect_spec{"_", nullptr, {}, move_rect};

// The corners travel only in the closure; unlike Circle and Point, a Rect keeps no geometry on the
// handle.
py::Ref rect_move_to(py::Call& call) {
    py::Borrowed self = call[0];
    post_item(call, self, nested(call, move_rect_spec, "Rect.move_to.<locals>._", {self, call[1], call[2], call[3], call[4]}));
    return py::none();
}

// A rectangle is fully given by its two corners, so resizing is the same operation as moving. It
// goes through the attribute and thus follows an overridden move_to.
py::Ref rect_resize(py::Call& call) {
    call[0].attr("move_to")({call[1], call[2], call[3], call[4]});
    return py::none();
}

// The bounding square of the centre given to move_to, with the radius the
// handle has when the item runs.
py::Ref move_round(py::Call& call) {
    py::Borrowed self = call.captured(0);
    py::Ref overlay = self.attr("_ov");
    // For a centre of (100, 50) and a radius of 5 the square spans x from 95 to 105 and y from 45
    // to 55 on the screen, before conversion to canvas coordinates.
    auto [x1, y1, x2, y2] = square_corners(overlay, call.captured(1), call.captured(2), self.attr("_r"));
    overlay.attr("_canvas").attr("coords")({self.attr("_id"), x1, y1, x2, y2});
    return py::none();
}

const py::FunctionSpec move_round_spec{"_", nullptr, {}, move_round};

template <const Centre& centre>
py::Ref round_move_to(py::Call& call) {
    py::Borrowed self = call[0];
    // The centre is stored at once on the calling thread, so a resize that follows directly uses
    // the new centre even if the move has not run yet. The item itself gets its own copy of the
    // two arguments through the captures.
    self.set_attr(centre.x, call[1]);
    self.set_attr(centre.y, call[2]);
    // Both classes share one work item; only the qualified name of the closure depends on the
    // class.
    py::Name qualname =
        &centre == &circle_centre ? py::Name("Circle.move_to.<locals>._") : py::Name("Point.move_to.<locals>._");
    post_item(call, self, nested(call, move_round_spec, qualname, {self, call[1], call[2]}));
    return py::none();
}

template <const Centre& centre>
py::Ref round_resize(py::Call& call) {
    py::Borrowed self = call[0];
    // The radius must be stored before move_to posts its item, because move_round reads `_r` from
    // the handle. The stored centre is passed back unchanged, so the shape grows or shrinks around
    // it.
    self.set_attr("_r", call[1]);
    self.attr("move_to")({self.attr(centre.x), self.attr(centre.y)});
    return py::none();
}

// --- the classes ---------------------------------------------------------------------

const py::FunctionSpec base_init_spec{"__init__", nullptr, {{"self"}, {"overlay", "'Overlay'"}, {"item_id", "int"}}, init};
const py::FunctionSpec set_color_spec{"set_color", nullptr, {{"self"}, {"color", "str"}}, set_color};
const py::FunctionSpec set_outline_color_spec{
    "set_outline_color", nullptr, {{"self"}, {"color", "str"}}, set_outline_color};
const py::FunctionSpec set_fill_color_spec{"set_fill_color", nullptr, {{"self"}, {"color", "str"}}, set_fill_color};
const py::FunctionSpec set_width_spec{"set_width", nullptr, {{"self"}, {"width", "int"}}, set_width};
const py::FunctionSpec show_spec{"show", nullptr, {{"self"}}, show};
const py::FunctionSpec hide_spec{"hide", nullptr, {{"self"}}, hide};
const py::FunctionSpec remove_spec{"remove", nullptr, {{"self"}}, remove};
const py::FunctionSpec start_blink_spec{
    "start_blink", nullptr, {{"self"}, {"interval_ms", "int", "500"}}, start_blink};
const py::FunctionSpec stop_blink_spec{"stop_blink", nullptr, {{"self"}}, stop_blink};
const py::FunctionSpec flash_spec{
    "flash",
    "非阻塞闪烁：自动闪烁若干次并结束。\n"
    "        times: 翻转次数（隐藏、显示各算一次）\n"
    "        interval_sec: 每次翻转的间隔（秒）\n"
    "        keep: False=结束后清除图形（默认）；True=保留图形\n"
    "        end_visible: 仅在 keep=True 时生效，结束时图形是否可见\n"
    "        ",
    {{"self"},
     {"times", "int", "3"},
     {"interval_sec", "float", "0.5"},
     {"keep", "bool", "False"},
     {"end_visible", "bool", "True"}},
    flash};

constexpr py::Kind var_positional = py::Kind::VarPositional;
constexpr py::Kind var_keyword = py::Kind::VarKeyword;
// The base versions accept any arguments, so a shape without its own move_to or resize raises
// NotImplementedError whatever it is called with, not a TypeError about the signature.
const py::FunctionSpec base_move_to_spec{
    "move_to", nullptr, {{"self"}, {"args", nullptr, nullptr, var_positional}, {"kwargs", nullptr, nullptr, var_keyword}},
    not_implemented};
const py::FunctionSpec base_resize_spec{
    "resize", nullptr, {{"self"}, {"args", nullptr, nullptr, var_positional}, {"kwargs", nullptr, nullptr, var_keyword}},
    not_implemented};

const py::FunctionSpec rect_move_to_spec{
    "move_to", nullptr, {{"self"}, {"x1", "float"}, {"y1", "float"}, {"x2", "float"}, {"y2", "float"}}, rect_move_to};
const py::FunctionSpec rect_resize_spec{
    "resize", nullptr, {{"self"}, {"x1", "float"}, {"y1", "float"}, {"x2", "float"}, {"y2", "float"}}, rect_resize};

// The parameter order is what init_round indexes: overlay and item id at 1 and 2, then centre and
// radius at 3 to 5. Point's initialiser keeps the same positions under other names.
const py::FunctionSpec circle_init_spec{"__init__",
                                        nullptr,
                                        {{"self"},
                                         {"overlay", "'Overlay'"},
                                         {"item_id", "int"},
                                         {"cx", "float"},
                                         {"cy", "float"},
                                         {"r", "float"}},
                                        init_round<circle_centre>};
const py::FunctionSpec circle_move_to_spec{
    "move_to", nullptr, {{"self"}, {"cx", "float"}, {"cy", "float"}}, round_move_to<circle_centre>};
const py::FunctionSpec circle_resize_spec{"resize", nullptr, {{"self"}, {"r", "float"}}, round_resize<circle_centre>};

const py::FunctionSpec point_init_spec{"__init__",
                                       nullptr,
                                       {{"self"},
                                        {"overlay", "'Overlay'"},
                                        {"item_id", "int"},
                                        {"x", "float"},
                                        {"y", "float"},
                                        {"r", "float"}},
                                       init_round<point_centre>};
const py::FunctionSpec point_move_to_spec{
    "move_to", nullptr, {{"self"}, {"x", "float"}, {"y", "float"}}, round_move_to<point_centre>};
const py::FunctionSpec point_resize_spec{"resize", nullptr, {{"self"}, {"r", "float"}}, round_resize<point_centre>};

// `_ShapeBase` is fetched by name as the only base, so it must already have been set. Methods a
// subclass does not list, such as Rect's `__init__`, are inherited from it.
void define_subclass(const Definitions& d, const char* name, const char* doc,
                     std::initializer_list<const py::FunctionSpec*> methods) {
    py::ClassBuilder cls = d.cls(name, doc);
    for (const py::FunctionSpec* method : methods) cls.method(*method);
    d.set(name, cls.build(py::tuple({d.get("_ShapeBase")})));
}

}  // namespace

void define_shape_classes(const Definitions& d) {
    py::ClassBuilder base = d.cls("_ShapeBase", "所有形状的公共控制接口。所有 GUI 调用都会被投递到 Tk 线程执行。");
    for (const py::FunctionSpec* method :
         {&base_init_spec, &set_color_spec, &set_outline_color_spec, &set_fill_color_spec, &set_width_spec, &show_spec,
          &hide_spec, &remove_spec, &start_blink_spec, &stop_blink_spec, &flash_spec, &base_move_to_spec,
          &base_resize_spec})
        base.method(*method);
    // Stored before the subclasses are defined, since define_subclass looks it up; init_round also
    // finds it under this name at run time.
    d.set("_ShapeBase", base.build(py::tuple()));
    define_subclass(d, "Rect", "矩形（空心为主；需要填充可 set_fill_color）", {&rect_move_to_spec, &rect_resize_spec});
    define_subclass(d, "Circle", "圆（用椭圆接口；外接正方形）",
                    {&circle_init_spec, &circle_move_to_spec, &circle_resize_spec});
    define_subclass(d, "Point", "点（实心小圆），通过半径 r 控制大小。",
                    {&point_init_spec, &point_move_to_spec, &point_resize_spec});
}

}  // namespace brelvo::overlay
