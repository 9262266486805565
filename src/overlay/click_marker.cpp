#include "overlay/click_marker.hpp"

#include "module/module.hpp"

namespace brelvo {

void mark_click(py::Call& call, py::Borrowed self, py::Borrowed x, py::Borrowed y) {
    py::Ref os = py::state_value(state_of(call.module()).os);
    py::Ref switch_value = os.attr("environ").attr("get")({"mlorin4_DEVELOP"});
    if (!switch_value.truthy()) return;
    py::Ref point = self.attr("_overlay").attr("add_point")({x, y, 6, py::kw("fill", "red")});
    point.attr("flash")();
}

}  // namespace brelvo
