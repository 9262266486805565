// Screen geometry for the overlay: process DPI awareness and the rectangle of
// the primary monitor or of the whole virtual screen.
#include "module/module.hpp"
#include "platform/windows.hpp"

namespace brelvo {
namespace {

py::Ref set_dpi_aware(py::Call& call) {
    // Best effort: a system without the call (or a failing one) stays unaware.
    py::suppress(PyExc_Exception, [&] { windows::user32(call).attr("SetProcessDPIAware")(); });
    return py::none();
}

py::Ref get_screen_rect(py::Call& call) {
    auto metric = [&](const char* index) {
        return call.global("user32").attr("GetSystemMetrics")({call.global(index)});
    };
    if (call[0].truthy()) {
        py::Ref x = metric("SM_XVIRTUALSCREEN");
        py::Ref y = metric("SM_YVIRTUALSCREEN");
        py::Ref w = metric("SM_CXVIRTUALSCREEN");
        py::Ref h = metric("SM_CYVIRTUALSCREEN");
        return py::tuple({std::move(x), std::move(y), std::move(w), std::move(h)});
    }
    py::Ref w = metric("SM_CXSCREEN");
    py::Ref h = metric("SM_CYSCREEN");
    return py::tuple({0, 0, std::move(w), std::move(h)});
}

const py::FunctionSpec set_dpi_aware_spec{"_set_dpi_aware", nullptr, {}, set_dpi_aware};

const py::FunctionSpec get_screen_rect_spec{
    "_get_screen_rect", nullptr, {{"use_virtual_screen", "bool"}}, get_screen_rect};

}  // namespace

void define_screen_functions(const Definitions& d) {
    d.function(set_dpi_aware_spec);
    d.function(get_screen_rect_spec);
}

}  // namespace brelvo
