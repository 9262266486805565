// The overlay window and its GUI thread: construction, start and close, the
// queue that carries work items to the thread that owns every Tk object, the
// window build, coordinate conversion, drawing and click-through.
//
// Each start is one run of the GUI thread, named by its thread object: the
// pump, the clean-up and a queued shutdown act only while `_thread` still
// names their own run, so a run that is ending cannot touch the window of a
// later start on the same overlay.
//
// A Tk object must be released on the thread that made it, so a run holds its
// own references to its window from the build until its clean-up, and lets
// them go there last. Whatever else drops a published `_root` or `_canvas`
// (a new start clearing them, a caller's read) then never drops the last one.
#include "overlay/overlay.hpp"

#include <algorithm>

#include "platform/tk.hpp"
#include "platform/windows.hpp"
#include "runtime/finally.hpp"

namespace brelvo::overlay {

bool is_running(py::Borrowed overlay) {
    if (!overlay.attr("_running").truthy()) return false;
    // A forked child keeps the parent's published window but not the thread
    // that ran it: such an overlay is stopped.
    if (overlay.attr("_canvas").is_none()) return true;  // starting: nothing published yet
    py::Ref thread = overlay.attr("_thread");
    return thread.is_none() || thread.attr("is_alive")().truthy();
}

void raise_not_started() { py::raise(PyExc_RuntimeError, "Overlay not started. Call start() first."); }

py::Ref closure(py::Call& call, const py::FunctionSpec& spec, const char* qualname, py::Ref captures) {
    PyObject* module = call.module();
    py::Ref function_type = py::state_value(state_of(module).function_type);
    return py::make_closure(function_type, module, spec, qualname, std::move(captures));
}

py::Ref closure(py::Call& call, const py::FunctionSpec& spec, const char* qualname, py::Args captures) {
    return closure(call, spec, qualname, py::tuple(captures));
}

void detach_traceback(py::Borrowed exception) {
    // Cause and context chains can loop; a short walk covers what a caller sees.
    PyObject* seen[16];
    size_t count = 0;
    py::Ref pending[2 * 16 + 1];
    size_t top = 0;
    pending[top++] = exception.ref();
    while (top > 0 && count < 16) {
        py::Ref current = std::move(pending[--top]);
        if (!current || std::find(seen, seen + count, current.get()) != seen + count) continue;
        seen[count++] = current.get();
        py::check(PyException_SetTraceback(current, Py_None));
        pending[top++] = py::Ref::steal_or_null(PyException_GetCause(current));
        pending[top++] = py::Ref::steal_or_null(PyException_GetContext(current));
    }
}

std::array<py::Ref, 4> square_corners(py::Borrowed overlay, py::Borrowed cx, py::Borrowed cy, py::Borrowed r) {
    auto [x1, y1] = py::unpack<2>(overlay.attr("_to_canvas")({cx.sub(r), cy.sub(r)}));
    auto [x2, y2] = py::unpack<2>(overlay.attr("_to_canvas")({cx.add(r), cy.add(r)}));
    return {std::move(x1), std::move(y1), std::move(x2), std::move(y2)};
}

namespace {

py::Ref current_thread(py::Call& call) { return call.global("threading").attr("current_thread")(); }

// Whether `thread` is still the overlay's current run.
bool is_current_run(py::Borrowed self, py::Borrowed thread) { return self.attr("_thread").get() == thread.get(); }

py::Ref bitwise(binaryfunc op, PyObject* a, PyObject* b) { return py::Ref::steal(op(a, b)); }

// The extended window style of the overlay's frame: always layered; mouse input
// passes through when `transparent` is true. Start-up only adds the bit; a
// later switch also clears it.
void write_exstyle(py::Call& call, py::Borrowed hwnd, py::Borrowed transparent, bool clear_when_off) {
    py::Ref exstyle = windows::user32(call).attr("GetWindowLongW")({hwnd, call.global("GWL_EXSTYLE")});
    exstyle = bitwise(PyNumber_Or, exstyle, call.global("WS_EX_LAYERED"));
    if (transparent.truthy()) {
        exstyle = bitwise(PyNumber_Or, exstyle, call.global("WS_EX_TRANSPARENT"));
    } else if (clear_when_off) {
        py::Ref mask = py::Ref::steal(PyNumber_Invert(call.global("WS_EX_TRANSPARENT")));
        exstyle = bitwise(PyNumber_And, exstyle, mask);
    }
    windows::user32(call).attr("SetWindowLongW")({hwnd, call.global("GWL_EXSTYLE"), exstyle});
}

// --- construction, start, close ----------------------------------------------

py::Ref init(py::Call& call) {
    py::Borrowed self = call[0], topmost = call[1], click_through = call[2], transparent_color = call[3],
                 bg_color = call[4], dpi_aware = call[5], use_virtual_screen = call[6], queue_poll_ms = call[7];
    if (dpi_aware.truthy()) call.global("_set_dpi_aware")();
    self.set_attr("tx", transparent_color);
    self.set_attr("bg", bg_color.truthy() ? bg_color : transparent_color);
    self.set_attr("topmost", topmost);
    self.set_attr("click_through", click_through);
    self.set_attr("use_virtual_screen", use_virtual_screen);
    self.set_attr("_screen", call.global("_get_screen_rect")({use_virtual_screen}));
    for (const char* name : {"_root", "_canvas", "_hwnd", "_thread"}) self.set_attr(name, Py_None);
    self.set_attr("_q", call.global("queue").attr("Queue")());
    self.set_attr("_running", Py_False);
    self.set_attr("_queue_poll_ms", queue_poll_ms);
    return py::none();
}

// The error a failed GUI thread left on its thread object, or null.
py::Ref start_error(py::Borrowed thread) {
    py::Ref error;
    py::suppress(PyExc_AttributeError, [&] { error = thread.attr("_start_error"); });
    return error;
}

[[noreturn]] void raise_start_failure(py::Borrowed error) {
    py::Ref type_name = py::Ref::steal(PyType_GetName(Py_TYPE(error.get())));
    py::Ref message =
        py::Ref::steal(PyUnicode_FromFormat("Overlay failed to start: %U: %S", type_name.get(), error.get()));
    py::Ref failure = py::Ref::borrow(PyExc_RuntimeError)({message});
    PyException_SetCause(failure, error.ref().release());
    py::restore_error(std::move(failure));
    throw py::Error{};
}

// A run that is closing ends on its own: its shutdown is queued, or its main
// loop has already returned. It must have let go of its window before the next
// run publishes one; from its own thread (a work item restarting the overlay)
// it cannot be waited for, and its window is cleared here instead.
void let_previous_run_end(py::Call& call, py::Borrowed self) {
    if (self.attr("_running").truthy()) return;
    py::Ref previous = self.attr("_thread");
    if (previous.is_none() || previous.get() == current_thread(call).get()) return;
    if (previous.attr("is_alive")().truthy()) previous.attr("join")();
}

py::Ref start(py::Call& call) {
    py::Borrowed self = call[0];
    let_previous_run_end(call, self);
    if (is_running(self)) return self.ref();
    // Set at once after the test above, with no Python code in between, so
    // starts racing on other threads see the overlay starting.
    self.set_attr("_running", Py_True);
    // What is still published belongs to a run that can no longer clear it (see
    // the top of the file: that run keeps its own references).
    for (const char* name : {"_root", "_canvas", "_hwnd"}) self.set_attr(name, Py_None);
    py::Ref thread;
    try {
        thread = call.global("threading").attr("Thread")({py::kw("target", self.attr("_tk_thread_main")),
                                                          py::kw("name", "OverlayTk"), py::kw("daemon", true)});
        self.set_attr("_thread", thread);
        thread.attr("start")();
    } catch (const py::Error&) {
        py::Ref raised = py::fetch_error();
        self.set_attr("_running", Py_False);  // no thread runs: the overlay is stopped, not starting
        py::restore_error(std::move(raised));
        throw;
    }
    // A GUI thread that fails before its window exists stops the overlay and ends.
    while (self.attr("_canvas").is_none() && self.attr("_running").truthy() && thread.attr("is_alive")().truthy())
        windows::sleep(call, 0.01);
    if (self.attr("_canvas").is_none())
        if (py::Ref error = start_error(thread); error && !error.is_none()) raise_start_failure(error);
    return self.ref();
}

// Destroys the root of the run that queued it. A shutdown left in the queue by
// an earlier run finds another run current and does nothing: that run's pump
// destroys its own root.
py::Ref shutdown(py::Call& call) {
    py::Borrowed self = call.captured(0), run = call.captured(1);
    if (current_thread(call).get() != run.get() || !is_current_run(self, run)) return py::none();
    py::suppress(PyExc_Exception, [&] { self.attr("_root").attr("destroy")(); });
    return py::none();
}

const py::FunctionSpec shutdown_spec{"_shutdown", nullptr, {}, shutdown};

py::Ref close(py::Call& call) {
    py::Borrowed self = call[0];
    if (!self.attr("_running").truthy()) return py::none();
    py::Ref work = closure(call, shutdown_spec, "Overlay.close.<locals>._shutdown", {self, self.attr("_thread")});
    self.method("_call")({work});
    self.set_attr("_running", Py_False);
    return py::none();
}

// --- the call path -------------------------------------------------------------

// Runs a synchronous work item on the GUI thread: the result goes to the box,
// an Exception to the box as well; the caller is woken in every case.
py::Ref wrapper(py::Call& call) {
    py::Borrowed fn = call.captured(0), box = call.captured(1), event = call.captured(2);
    py::Ref passing;  // not an Exception: it goes on through the pump
    try {
        py::Ref value = fn();
        py::set_item(box, "value", value);
    } catch (const py::Error&) {
        py::Ref raised = py::fetch_error();
        if (PyErr_GivenExceptionMatches(raised, PyExc_Exception)) {
            detach_traceback(raised);
            py::set_item(box, "exc", raised);
        } else {
            passing = std::move(raised);
        }
    }
    event.attr("set")();
    if (passing) {
        py::restore_error(std::move(passing));
        throw py::Error{};
    }
    return py::none();
}

const py::FunctionSpec wrapper_spec{"wrapper", nullptr, {}, wrapper};

// Waits for the item's event. A run that ends without reaching the item (closed,
// Escape, the main loop gone) would leave the caller waiting for ever; the wait
// looks at the GUI thread between short waits and gives up once it has ended.
void wait_for_item(py::Borrowed self, py::Borrowed event) {
    py::Ref period = py::floating(0.05);
    while (!event.attr("wait")({period}).truthy()) {
        py::Ref thread = self.attr("_thread");
        if (thread.is_none() || thread.attr("is_alive")().truthy()) continue;
        if (event.attr("is_set")().truthy()) return;
        raise_not_started();
    }
}

// `_call`'s first step: work goes only to a running overlay.
void require_running(py::Borrowed overlay) {
    if (!overlay.attr("_running").truthy()) raise_not_started();
}

void enqueue(py::Borrowed overlay, py::Borrowed fn) { overlay.attr("_q").method("put")({fn}); }

py::Ref call_on_gui_thread(py::Call& call) {
    py::Borrowed self = call[0], fn = call[1], need_result = call[2];
    require_running(self);
    if (!need_result.truthy()) {
        enqueue(self, fn);
        return py::none();
    }
    // On the GUI thread itself nothing else would run the item: run it now.
    if (current_thread(call).get() == self.attr("_thread").get()) return fn();
    py::Ref box = py::dict();
    py::set_item(box, "value", Py_None);
    py::set_item(box, "exc", Py_None);
    py::Ref event = call.global("threading").attr("Event")();
    py::Ref work = closure(call, wrapper_spec, "Overlay._call.<locals>.wrapper", {fn, box, event});
    enqueue(self, work);
    wait_for_item(self, event);
    py::Ref raised = py::Ref::borrow(py::get_item(box, "exc"));
    if (!raised.is_none()) {
        py::restore_error(std::move(raised));
        throw py::Error{};
    }
    return py::Ref::borrow(py::get_item(box, "value"));
}

// --- the GUI thread --------------------------------------------------------------

// Reports an error of a work item as Tk reports one of a callback. The report
// keeps the last error in `sys`; its traceback goes, as it holds Tk objects.
void report_item_error(py::Call& call, py::Borrowed root) {
    py::Ref error = py::fetch_error();
    py::Ref traceback = py::Ref::steal_or_null(PyException_GetTraceback(error));
    if (!traceback) traceback = py::none();
    try {
        root.attr("report_callback_exception")(
            {py::Ref::borrow(reinterpret_cast<PyObject*>(Py_TYPE(error.get()))), error, traceback});
    } catch (const py::Error&) {
        PyErr_WriteUnraisable(root);
    }
    detach_traceback(error);
    py::Ref sys = call.global("sys");
    py::suppress(PyExc_AttributeError, [&] {
        if (sys.attr("last_traceback").get() == traceback.get()) sys.set_attr("last_traceback", Py_None);
    });
}

// Runs every queued item, in order, while this run is current. An item that
// raises is reported and the rest still run.
void drain(py::Call& call, py::Borrowed self, py::Borrowed root, py::Borrowed thread) {
    py::Ref queue = self.attr("_q");
    py::Ref empty = call.global("queue").attr("Empty");
    while (is_current_run(self, thread)) {
        py::Ref item;
        if (!py::suppress(empty, [&] { item = queue.attr("get_nowait")(); })) return;
        try {
            item();
        } catch (const py::Error&) {
            report_item_error(call, root);
        }
    }
}

py::Ref pump(py::Call& call) {
    py::Borrowed self = call.captured(0), root = call.captured(1), thread = call.captured(2),
                 itself = call.captured(3);
    if (is_current_run(self, thread)) {
        drain(call, self, root, thread);
        if (self.attr("_running").truthy() && is_current_run(self, thread)) {
            tk::after(root, self.attr("_queue_poll_ms"), py::Ref::steal(PySequence_GetItem(itself, 0)));
            return py::none();
        }
        // `close` queues its shutdown before it clears `_running`: a pass that
        // finds the overlay closed drains once more, so the shutdown always runs
        // and destroys the root.
        drain(call, self, root, thread);
    }
    // A run replaced by a later start leaves its shutdown to a run that skips
    // it: its main loop ends here.
    if (!is_current_run(self, thread)) tk::destroy_quietly(root);
    return py::none();
}

const py::FunctionSpec pump_spec{"pump", nullptr, {}, pump};

py::Ref escape(py::Call& call) { return call.captured(0).attr("close")(); }

const py::FunctionSpec escape_spec{"<lambda>", nullptr, {{"e"}}, escape};

// Tk on X11 has no colour key: there the window stays opaque. On Windows an
// error here is a real one.
void set_transparent_color(py::Call& call, py::Borrowed self, py::Borrowed root) {
    try {
        root.attr("attributes")({"-transparentcolor", self.attr("tx")});
    } catch (const py::Error&) {
        py::Ref error = py::fetch_error();
        bool rejected = PyErr_GivenExceptionMatches(error, tk::toolkit(call, "TclError")) &&
                        !call.global("sys").attr("platform").compare(py::name("win32"), Py_EQ).truthy();
        if (rejected) return;
        py::restore_error(std::move(error));
        throw;
    }
}

struct Window {
    py::Ref root, canvas, hwnd;
};

// The window, built in the order the platform needs: placement and colours,
// the canvas, the Escape key, then the styles of the frame window.
void build_window(py::Call& call, py::Borrowed self, Window& window) {
    auto [x, y, w, h] = py::unpack<4>(self.attr("_screen"));
    window.root = tk::toolkit(call, "Tk")();
    py::Borrowed root = window.root;
    root.attr("overrideredirect")({true});
    root.attr("attributes")({"-topmost", self.attr("topmost")});
    root.attr("geometry")({py::Ref::steal(PyUnicode_FromFormat("%Sx%S+%S+%S", w.get(), h.get(), x.get(), y.get()))});
    root.attr("config")({py::kw("bg", self.attr("bg"))});
    set_transparent_color(call, self, root);
    window.canvas = tk::toolkit(call, "Canvas")({root, py::kw("width", w), py::kw("height", h),
                                                 py::kw("highlightthickness", 0), py::kw("bg", self.attr("bg"))});
    window.canvas.attr("pack")({py::kw("fill", "both"), py::kw("expand", true)});
    root.attr("bind")({"<Escape>", closure(call, escape_spec, "Overlay._tk_thread_main.<locals>.<lambda>", {self})});
    // Tk makes the frame window that carries the top-level styles when it
    // first maps the root, at idle time: until then GetParent answers 0.
    root.attr("update_idletasks")();
    window.hwnd = windows::user32(call).attr("GetParent")({root.attr("winfo_id")()});
    write_exstyle(call, window.hwnd, self.attr("click_through"), false);
}

// Every Tk object of a run is let go on its own thread. The root is destroyed
// here only when the main loop did not end by its destruction (the build
// failed, or the loop raised); the pump's reference to itself is cleared.
//
// The last references go last, released one by one in this frame: Tk's
// clean-up lets go of the interpreter lock, and a daemon thread that waits
// for it while the interpreter exits is ended by unwinding its stack, which a
// destructor or a noexcept function would stop with an abort.
void end_run(py::Borrowed self, py::Borrowed thread, Window& window, py::Borrowed pump_cell, bool destroy_root) {
    if (is_current_run(self, thread)) {
        self.set_attr("_running", Py_False);
        for (const char* name : {"_root", "_canvas", "_hwnd"}) self.set_attr(name, Py_None);
    }
    if (destroy_root && window.root) tk::destroy_quietly(window.root);
    if (pump_cell) py::check(PyList_SetSlice(pump_cell, 0, PY_SSIZE_T_MAX, nullptr));
    window.hwnd.reset();
    window.canvas.reset();
    window.root.reset();
}

// The pump, armed on the root: a closure over itself through a one-item list,
// which the clean-up empties.
void arm_pump(py::Call& call, py::Borrowed self, py::Borrowed root, py::Borrowed thread, py::Borrowed pump_cell) {
    py::Ref work = closure(call, pump_spec, "Overlay._tk_thread_main.<locals>.pump", {self, root, thread, pump_cell});
    py::append(pump_cell, work);
    tk::after(root, self.attr("_queue_poll_ms"), work);
}

py::Ref tk_thread_main(py::Call& call) {
    py::Borrowed self = call[0];
    py::Ref thread = current_thread(call);
    Window window;
    py::Ref pump_cell = py::list();
    try {
        // Start-up is complete once the pump is armed: until then `start`
        // waits, and any failure is reported to it.
        build_window(call, self, window);
        arm_pump(call, self, window.root, thread, pump_cell);
    } catch (const py::Error&) {
        // `start` waits for this run: hand it the error, free of Tk objects.
        // The error is in place before `_running` falls, which ends the wait.
        py::Ref error = py::fetch_error();
        detach_traceback(error);
        thread.set_attr("_start_error", error);
        end_run(self, thread, window, pump_cell, true);
        return py::none();
    }
    if (!is_current_run(self, thread)) {  // closed and started again while this run was building
        end_run(self, thread, window, pump_cell, true);
        return py::none();
    }
    self.set_attr("_root", window.root);
    self.set_attr("_canvas", window.canvas);
    self.set_attr("_hwnd", window.hwnd);
    bool loop_returned = false;
    py::try_finally(
        [&] {
            window.root.attr("mainloop")();
            loop_returned = true;
        },
        [&] { end_run(self, thread, window, pump_cell, !loop_returned); });
    return py::none();
}

// --- coordinates -----------------------------------------------------------------

py::Ref to_canvas(py::Call& call) {
    py::Borrowed self = call[0], x = call[1], y = call[2];
    auto [sx, sy, w, h] = py::unpack<4>(self.attr("_screen"));
    py::Ref cx = x.sub(sx);
    py::Ref cy = y.sub(sy);
    return py::tuple({std::move(cx), std::move(cy)});
}

py::Ref rect_coords(py::Call& call) {
    py::Borrowed self = call[0];
    auto [x1c, y1c] = py::unpack<2>(self.attr("_to_canvas")({call[1], call[2]}));
    auto [x2c, y2c] = py::unpack<2>(self.attr("_to_canvas")({call[3], call[4]}));
    return py::tuple({x1c, y1c, x2c, y2c});
}

// --- drawing -------------------------------------------------------------------

py::Ref create_rect(py::Call& call) {
    py::Borrowed self = call.captured(0);
    auto [x1, y1, x2, y2] = py::unpack<4>(
        self.attr("_rect_coords")({call.captured(1), call.captured(2), call.captured(3), call.captured(4)}));
    py::Ref item = self.attr("_canvas").attr("create_rectangle")(
        {x1, y1, x2, y2, py::kw("outline", call.captured(5)), py::kw("width", call.captured(6)),
         py::kw("fill", call.captured(7))});
    return call.global("Rect")({self, item});
}

py::Ref create_oval(py::Borrowed self, py::Borrowed cx, py::Borrowed cy, py::Borrowed r, py::Borrowed outline,
                    py::Borrowed width, py::Borrowed fill) {
    auto [x1, y1, x2, y2] = square_corners(self, cx, cy, r);
    return self.attr("_canvas").attr("create_oval")(
        {x1, y1, x2, y2, py::kw("outline", outline), py::kw("width", width), py::kw("fill", fill)});
}

py::Ref create_circle(py::Call& call) {
    py::Borrowed self = call.captured(0), cx = call.captured(1), cy = call.captured(2), r = call.captured(3);
    py::Ref item = create_oval(self, cx, cy, r, call.captured(4), call.captured(5), call.captured(6));
    return call.global("Circle")({self, item, cx, cy, r});
}

py::Ref create_point(py::Call& call) {
    py::Borrowed self = call.captured(0), x = call.captured(1), y = call.captured(2), r = call.captured(3),
                 fill = call.captured(4), outline = call.captured(5);
    py::Ref item = create_oval(self, x, y, r, outline.truthy() ? outline : fill, call.captured(6), fill);
    return call.global("Point")({self, item, x, y, r});
}

const py::FunctionSpec create_rect_spec{"_create", nullptr, {}, create_rect};
const py::FunctionSpec create_circle_spec{"_create", nullptr, {}, create_circle};
const py::FunctionSpec create_point_spec{"_create", nullptr, {}, create_point};

// Waits for the GUI thread to run `spec`, a closure over self and the call's
// `count` other arguments, in order.
py::Ref draw(py::Call& call, size_t count, const py::FunctionSpec& spec, const char* qualname) {
    py::Borrowed self = call[0];
    py::Ref captures = py::Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(count + 1)));
    for (size_t i = 0; i <= count; ++i) PyTuple_SET_ITEM(captures.get(), i, call[i].ref().release());
    py::Ref work = closure(call, spec, qualname, std::move(captures));
    return self.method("_call")({work, py::kw("need_result", true)});
}

py::Ref add_rect(py::Call& call) { return draw(call, 7, create_rect_spec, "Overlay.add_rect.<locals>._create"); }
py::Ref add_circle(py::Call& call) {
    return draw(call, 6, create_circle_spec, "Overlay.add_circle.<locals>._create");
}
py::Ref add_point(py::Call& call) { return draw(call, 6, create_point_spec, "Overlay.add_point.<locals>._create"); }

py::Ref switch_click_through(py::Call& call) {
    py::Borrowed self = call.captured(0);
    write_exstyle(call, self.attr("_hwnd"), call.captured(1), true);
    return py::none();
}

const py::FunctionSpec switch_click_through_spec{"_", nullptr, {}, switch_click_through};

py::Ref set_click_through(py::Call& call) {
    py::Borrowed self = call[0];
    post(call, self, closure(call, switch_click_through_spec, "Overlay.set_click_through.<locals>._", {self, call[1]}));
    return py::none();
}

// --- the class ---------------------------------------------------------------------

constexpr py::Kind keyword_only = py::Kind::KeywordOnly;

const py::FunctionSpec init_spec{"__init__",
                                 nullptr,
                                 {{"self"},
                                  {"topmost", "bool", "True", keyword_only},
                                  {"click_through", "bool", "True", keyword_only},
                                  {"transparent_color", "str", "'white'", keyword_only},
                                  {"bg_color", "Optional[str]", "None", keyword_only},
                                  {"dpi_aware", "bool", "True", keyword_only},
                                  {"use_virtual_screen", "bool", "True", keyword_only},
                                  {"queue_poll_ms", "int", "10", keyword_only}},
                                 init};

const py::FunctionSpec start_spec{"start", "非阻塞启动，返回 self。", {{"self"}}, start};
const py::FunctionSpec close_spec{"close", "关闭覆盖层与 Tk 主循环。", {{"self"}}, close};

const py::FunctionSpec add_rect_spec{"add_rect",
                                     nullptr,
                                     {{"self"},
                                      {"x1"},
                                      {"y1"},
                                      {"x2"},
                                      {"y2"},
                                      {"outline", nullptr, "'red'", keyword_only},
                                      {"width", nullptr, "4", keyword_only},
                                      {"fill", nullptr, "''", keyword_only}},
                                     add_rect};

const py::FunctionSpec add_circle_spec{"add_circle",
                                       nullptr,
                                       {{"self"},
                                        {"cx"},
                                        {"cy"},
                                        {"r"},
                                        {"outline", nullptr, "'lime'", keyword_only},
                                        {"width", nullptr, "6", keyword_only},
                                        {"fill", nullptr, "''", keyword_only}},
                                       add_circle};

const py::FunctionSpec add_point_spec{"add_point",
                                      nullptr,
                                      {{"self"},
                                       {"x"},
                                       {"y"},
                                       {"r", nullptr, "4"},
                                       {"fill", nullptr, "'yellow'", keyword_only},
                                       {"outline", nullptr, "None", keyword_only},
                                       {"width", nullptr, "1", keyword_only}},
                                      add_point};

const py::FunctionSpec set_click_through_spec{
    "set_click_through", nullptr, {{"self"}, {"enabled", "bool"}}, set_click_through};

const py::FunctionSpec tk_thread_main_spec{"_tk_thread_main", nullptr, {{"self"}}, tk_thread_main};

const py::FunctionSpec call_spec{"_call",
                                 "把 fn 投递到 Tk 线程执行。need_result=True 时同步等待返回值。",
                                 {{"self"}, {"fn", "Callable[[], Optional[object]]"}, {"need_result", "bool", "False"}},
                                 call_on_gui_thread};

}  // namespace

void post(const py::Call& call, py::Borrowed overlay, py::Borrowed fn) {
    py::Method method = overlay.method("_call");
    // The overlay's own `_call`, as it is unless replaced, with `need_result`
    // False by its default: its posting branch runs here, without entering
    // the function a second time. Any other default takes the call.
    if (py::is_function_of(method.unbound(), call_spec, call)) {
        py::Ref defaults = py::defaults_of(method.unbound());
        if (defaults && PyTuple_GET_SIZE(defaults.get()) == 1 && PyTuple_GET_ITEM(defaults.get(), 0) == Py_False) {
            require_running(overlay);
            return enqueue(overlay, fn);
        }
    }
    method({fn});
}

namespace {

const py::FunctionSpec to_canvas_spec{
    "_to_canvas", nullptr, {{"self"}, {"x", "float"}, {"y", "float"}}, to_canvas, "Tuple[float, float]"};

const py::FunctionSpec rect_coords_spec{
    "_rect_coords", nullptr, {{"self"}, {"x1"}, {"y1"}, {"x2"}, {"y2"}}, rect_coords};

constexpr const char* overlay_doc =
    "\n    非阻塞屏幕覆盖层。\n"
    "\n    用法：\n"
    "        ov = Overlay(click_through=True).start()\n"
    "        r = ov.add_rect(200, 150, 700, 450, outline=\"red\", width=4)\n"
    "        p = ov.add_point(960, 540, r=6, fill=\"yellow\")\n"
    "        c = ov.add_circle(1200, 450, 80, outline=\"lime\", width=6)\n"
    "        r.flash()\n"
    "        time.sleep(2)\n"
    "        r.set_outline_color(\"cyan\")\n"
    "        r.stop_blink()\n"
    "        r.remove()\n"
    "        ov.close()\n"
    "    ";

}  // namespace

void define_overlay_class(const Definitions& d) {
    py::ClassBuilder cls = d.cls("Overlay", overlay_doc);
    for (const py::FunctionSpec* method :
         {&init_spec, &start_spec, &close_spec, &add_rect_spec, &add_circle_spec, &add_point_spec,
          &set_click_through_spec, &tk_thread_main_spec, &call_spec, &to_canvas_spec, &rect_coords_spec})
        cls.method(*method);
    d.set("Overlay", cls.build(py::tuple()));
}

}  // namespace brelvo::overlay

namespace brelvo {

void define_overlay(const Definitions& d) {
    overlay::define_shape_classes(d);
    overlay::define_overlay_class(d);
    overlay::define_singleton(d);
}

}  // namespace brelvo
