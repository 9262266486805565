// The Tk operations the overlay relies on, reached through the module's `tk`
// at each use so callers can replace the toolkit. Every one of them must run
// on the overlay's GUI thread, the thread that made the root window.
#pragma once

#include "runtime/function.hpp"

namespace brelvo::tk {

// tk.<name>, e.g. tk.Tk or tk.Canvas.
py::Ref toolkit(py::Call& call, const char* name);

// Runs `body`, ignoring a tk.TclError; returns whether `body` completed.
template <class Body>
bool ignore_tcl_error(py::Call& call, Body&& body) {
    py::Ref tcl_error = toolkit(call, "TclError");
    return py::suppress(tcl_error, std::forward<Body>(body));
}

// root.after(ms, callback): a one-shot timer on the GUI thread; returns its id.
py::Ref after(py::Borrowed root, py::Borrowed ms, py::Borrowed callback);

// canvas.itemconfigure(item, **options)
void configure_item(py::Borrowed canvas, py::Borrowed item, py::Borrowed options);

// canvas.itemconfigure(item, state=state), state "normal" or "hidden".
void set_item_state(py::Borrowed canvas, py::Borrowed item, const char* state);

// Flips an item between "hidden" and shown: hidden unless it reads "hidden".
// Returns false, changing nothing, when Tk cannot read the item's state.
bool toggle_item(py::Call& call, py::Borrowed canvas, py::Borrowed item);

// root.destroy(), ignoring any error (a root already destroyed raises).
void destroy_quietly(py::Borrowed root);

}  // namespace brelvo::tk
