/*
 * Builds the Python class `Win32` from function specs defined elsewhere and stores it under that
 * name through the given `Definitions`.
 */
#include "win32/win32.hpp"

#include "module/module.hpp"
#include "overlay/overlay.hpp"

namespace brelvo {

void define_win32(const Definitions& d) {
    py::ClassBuilder cls = d.cls("Win32", nullptr);
    cls.method(win32::init_spec).property(win32::overlay_spec);
    // The list holds pointers, so each spec is registered from its one global object and not
    // copied.
    for (const py::FunctionSpec* method :
         {&win32::activate_spec, &win32::click_spec, &win32::hover_spec, &win32::double_click_spec,
          &win32::hover_by_bbox_spec, &win32::click_by_bbox_spec, &win32::scroll_wheel_spec, &win32::input_spec,
          &win32::send_keys_shortcut_spec, &win32::shortcut_paste_spec, &win32::shortcut_copy_spec,
          &win32::shortcut_search_spec, &win32::shortcut_select_all_spec, &win32::capture_spec})
        cls.method(*method);
    d.set("Win32", cls.build(py::tuple()));
}

}  // namespace brelvo
