/*
 * Draws a point of radius 6 through `add_point`, which waits for the GUI thread, so the point
 * exists before `flash` is called.
 */
#include "overlay/click_marker.hpp"

#include "platform/environment.hpp"

namespace brelvo {

void mark_click(py::Call& call, py::Borrowed self, py::Borrowed x, py::Borrowed y) {
    py::Ref switch_value = environment::get(call, "mlorin4_DEVELOP");
    if (!switch_value.truthy()) return;
    py::Ref point = self.attr("_overlay").method("add_point")({x, y, 6, py::kw("fill", "red")});
    point.method("flash")();
}

}  // namespace brelvo
