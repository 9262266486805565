#include "platform/tk.hpp"

namespace brelvo::tk {

py::Ref toolkit(py::Call& call, const char* name) { return call.global("tk").attr(name); }

py::Ref after(py::Borrowed root, py::Borrowed ms, py::Borrowed callback) {
    return root.attr("after")({ms, callback});
}

void configure_item(py::Borrowed canvas, py::Borrowed item, py::Borrowed options) {
    py::Ref configure = canvas.attr("itemconfigure");
    py::Ref args = py::tuple({item});
    py::Ref::steal(PyObject_Call(configure, args, options));
}

void set_item_state(py::Borrowed canvas, py::Borrowed item, const char* state) {
    canvas.attr("itemconfigure")({item, py::kw("state", state)});
}

bool toggle_item(py::Call& call, py::Borrowed canvas, py::Borrowed item) {
    py::Ref state;
    if (!ignore_tcl_error(call, [&] { state = canvas.attr("itemcget")({item, "state"}); })) return false;
    bool hidden = state.compare(py::name("hidden"), Py_EQ).truthy();
    set_item_state(canvas, item, hidden ? "normal" : "hidden");
    return true;
}

void destroy_quietly(py::Borrowed root) {
    py::suppress(PyExc_Exception, [&] { root.attr("destroy")(); });
}

}  // namespace brelvo::tk
