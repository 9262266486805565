// Windows: their rectangles and show state, the Z-order, the window longs,
// hit testing and lookup by class and title.
#include "face.hpp"

namespace simdesk::face {

namespace {

py::Ref ShowWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("ShowWindow", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const auto cmd = static_cast<int>(args.int32(1));
    Window* w = desktop().find(hwnd);
    return flag(w != nullptr && desktop().show_window(*w, cmd));
}

py::Ref SetWindowPos(PyObject* const* a, Py_ssize_t n) {
    Args args("SetWindowPos", a, n, 7, 7);
    const Hwnd hwnd = args.hwnd(0);
    const Hwnd insert_after = args.hwnd(1);
    const long long x = args.int32(2), y = args.int32(3), cx = args.int32(4), cy = args.int32(5);
    const unsigned flags = args.dword(6);
    Window* w = desktop().find(hwnd);
    if (w == nullptr || !desktop().set_window_pos(*w, insert_after, x, y, cx, cy, flags))
        raise_invalid_handle("SetWindowPos");
    return py::none();
}

// The window for a call that fails on an unknown handle.
const Window& existing(Hwnd hwnd, const char* function) {
    const Window* w = desktop().find(hwnd);
    if (w == nullptr) raise_invalid_handle(function);
    return *w;
}

py::Ref ScreenToClient(PyObject* const* a, Py_ssize_t n) {
    Args args("ScreenToClient", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const Point p = args.point(1);
    const Rect client = desktop().to_process(desktop().client_rect(existing(hwnd, "ScreenToClient")));
    return point_tuple({p.x - client.left, p.y - client.top});
}

py::Ref ClientToScreen(PyObject* const* a, Py_ssize_t n) {
    Args args("ClientToScreen", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const Point p = args.point(1);
    const Rect client = desktop().to_process(desktop().client_rect(existing(hwnd, "ClientToScreen")));
    return point_tuple({p.x + client.left, p.y + client.top});
}

py::Ref GetWindowRect(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowRect", a, n, 1, 1);
    return rect_tuple(desktop().to_process(desktop().window_rect(existing(args.hwnd(0), "GetWindowRect"))));
}

py::Ref GetClientRect(PyObject* const* a, Py_ssize_t n) {
    Args args("GetClientRect", a, n, 1, 1);
    const Rect client = desktop().to_process(desktop().client_rect(existing(args.hwnd(0), "GetClientRect")));
    return rect_tuple({0, 0, client.width(), client.height()});
}

py::Ref WindowFromPoint(PyObject* const* a, Py_ssize_t n) {
    Args args("WindowFromPoint", a, n, 1, 1);
    return py::integer(desktop().window_from_point(desktop().to_physical(args.point(0))));
}

// The window a query names, or null: queries answer 0 for unknown handles.
const Window* queried(const char* function, PyObject* const* a, Py_ssize_t n) {
    Args args(function, a, n, 1, 1);
    return desktop().find(args.hwnd(0));
}

py::Ref IsWindow(PyObject* const* a, Py_ssize_t n) { return flag(queried("IsWindow", a, n) != nullptr); }

py::Ref IsWindowVisible(PyObject* const* a, Py_ssize_t n) {
    const Window* w = queried("IsWindowVisible", a, n);
    return flag(w != nullptr && w->visible);
}

py::Ref IsIconic(PyObject* const* a, Py_ssize_t n) {
    const Window* w = queried("IsIconic", a, n);
    return flag(w != nullptr && w->show == Show::minimized);
}

py::Ref IsZoomed(PyObject* const* a, Py_ssize_t n) {
    const Window* w = queried("IsZoomed", a, n);
    return flag(w != nullptr && w->show == Show::maximized);
}

py::Ref GetWindowText(PyObject* const* a, Py_ssize_t n) {
    const Window* w = queried("GetWindowText", a, n);
    return py::string(w == nullptr ? std::string_view{} : std::string_view{w->title});
}

py::Ref FindWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("FindWindow", a, n, 2, 2);
    const auto class_name = args.text_or_none(0);
    const auto title = args.text_or_none(1);
    return py::integer(desktop().find_window(class_name, title));
}

py::Ref GetParent(PyObject* const* a, Py_ssize_t n) {
    Args args("GetParent", a, n, 1, 1);
    static_cast<void>(args.hwnd(0));
    return py::integer(0);  // only top-level windows exist here
}

// The window longs answer 0 for an unknown handle, as the raw calls do.
py::Ref GetWindowLong(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowLong", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const auto index = static_cast<int>(args.int32(1));
    const Window* w = desktop().find(hwnd);
    return py::integer(w == nullptr ? 0 : desktop().window_long(*w, index));
}

py::Ref SetWindowLong(PyObject* const* a, Py_ssize_t n) {
    Args args("SetWindowLong", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    const auto index = static_cast<int>(args.int32(1));
    const long long value = static_cast<std::int32_t>(args.dword(2));
    Window* w = desktop().find(hwnd);
    return py::integer(w == nullptr ? 0 : desktop().set_window_long(*w, index, value));
}

}  // namespace

namespace scene {

Window& known(Hwnd hwnd) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) raise_no_window(hwnd);
    return *w;
}

namespace {

py::Ref create_window(PyObject* const* a, Py_ssize_t n) {
    Args args("create_window", a, n, 8, 8);
    const auto r = args.ints<4>(0, "a (left, top, right, bottom) tuple");
    std::string title = args.text(1);
    std::string class_name = args.text(2);
    const auto c = args.ints<4>(3, "a (left, top, right, bottom) tuple of client insets");
    const long long state = args.int32(4);
    const bool topmost = args[5].truthy();
    const bool visible = args[6].truthy();
    py::Ref proc = proc_argument(args[7]);
    if (state < 0 || state > 2) py::raise(PyExc_ValueError, "state must be 0 (normal), 1 (minimized) or 2 (maximized)");
    const Hwnd hwnd = desktop().create(std::move(title), std::move(class_name), {r[0], r[1], r[2], r[3]},
                                       {c[0], c[1], c[2], c[3]}, static_cast<Show>(state), topmost, visible);
    procs().set(hwnd, std::move(proc));
    return py::integer(hwnd);
}

py::Ref destroy_window(PyObject* const* a, Py_ssize_t n) {
    Args args("destroy_window", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    if (!desktop().destroy(hwnd)) raise_no_window(hwnd);
    py::Ref dropped = procs().set(hwnd, {});
    return py::none();
}

py::Ref z_order(PyObject* const* a, Py_ssize_t n) {
    Args args("z_order", a, n, 0, 0);
    py::Ref result = py::list();
    for (Hwnd hwnd : desktop().z_order()) py::append(result, py::integer(hwnd));
    return result;
}

py::Ref window_info(PyObject* const* a, Py_ssize_t n) {
    Args args("window_info", a, n, 1, 1);
    const Window& w = known(args.hwnd(0));
    static constexpr const char* kStates[] = {"normal", "minimized", "maximized"};
    py::Ref info = py::dict();
    py::set_item(info, "hwnd", py::integer(w.hwnd));
    py::set_item(info, "title", py::string(w.title));
    py::set_item(info, "class_name", py::string(w.class_name));
    py::set_item(info, "rect", rect_tuple(desktop().window_rect(w)));
    py::set_item(info, "client_rect", rect_tuple(desktop().client_rect(w)));
    py::set_item(info, "normal_rect", rect_tuple(w.normal));
    py::set_item(info, "state", py::string(kStates[static_cast<int>(w.show)]));
    py::set_item(info, "visible", py::boolean(w.visible));
    py::set_item(info, "topmost", py::boolean(w.topmost));
    py::set_item(info, "style", py::integer(desktop().window_long(w, win32::GWL_STYLE)));
    py::set_item(info, "exstyle", py::integer(desktop().window_long(w, win32::GWL_EXSTYLE)));
    return info;
}

}  // namespace

}  // namespace scene

PyMethodDef windows_methods[] = {
    method<ShowWindow>("ShowWindow", "ShowWindow(hwnd, cmd) -> was visible (0/1). Leaves the Z-order alone."),
    method<SetWindowPos>("SetWindowPos", "SetWindowPos(hwnd, insert_after, x, y, cx, cy, flags)"),
    method<ScreenToClient>("ScreenToClient", "ScreenToClient(hwnd, (x, y)) -> (x, y)"),
    method<ClientToScreen>("ClientToScreen", "ClientToScreen(hwnd, (x, y)) -> (x, y)"),
    method<GetWindowRect>("GetWindowRect", "GetWindowRect(hwnd) -> (left, top, right, bottom)"),
    method<GetClientRect>("GetClientRect", "GetClientRect(hwnd) -> (0, 0, width, height)"),
    method<WindowFromPoint>("WindowFromPoint", "WindowFromPoint((x, y)) -> hwnd or 0"),
    method<IsWindow>("IsWindow", "IsWindow(hwnd) -> 0/1"),
    method<IsWindowVisible>("IsWindowVisible", "IsWindowVisible(hwnd) -> 0/1"),
    method<IsIconic>("IsIconic", "IsIconic(hwnd) -> 0/1 (minimized)"),
    method<IsZoomed>("IsZoomed", "IsZoomed(hwnd) -> 0/1 (maximized)"),
    method<GetWindowText>("GetWindowText", "GetWindowText(hwnd) -> title"),
    method<FindWindow>("FindWindow", "FindWindow(class_name or None, title or None) -> hwnd or 0"),
    method<GetParent>("GetParent", "GetParent(hwnd) -> 0"),
    method<GetWindowLong>("GetWindowLong", "GetWindowLong(hwnd, index) -> value"),
    method<SetWindowLong>("SetWindowLong", "SetWindowLong(hwnd, index, value) -> previous value"),
    method<scene::create_window>("create_window", nullptr),
    method<scene::destroy_window>("destroy_window", nullptr),
    method<scene::z_order>("z_order", nullptr),
    method<scene::window_info>("window_info", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
