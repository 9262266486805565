// simdesk._core: the desktop seen from Python. Two groups of builtins:
//  - the Windows-module calls (CamelCase), re-exported unchanged by the face
//    modules win32gui and win32api;
//  - the scene calls (lower case), wrapped by the simdesk package, with which
//    tests build a desktop and read it back.
// Window procedures are the one Python state; they are kept here, by handle.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "desktop.hpp"
#include "runtime/py.hpp"
#include "win32.hpp"

namespace simdesk {
namespace {

// --- window procedures -------------------------------------------------------

// Static storage outlives the interpreter: whatever is still here when the
// process exits (normally nothing, see _release_procs) is abandoned rather than
// released into a finalized runtime.
class Procs {
  public:
    Procs() = default;
    Procs(const Procs&) = delete;
    Procs& operator=(const Procs&) = delete;
    ~Procs() {
        for (auto& entry : map_) static_cast<void>(entry.second.release());
    }

    py::Ref get(Hwnd hwnd) const {
        auto it = map_.find(hwnd);
        return it == map_.end() ? py::Ref{} : py::Ref::borrow(it->second.get());
    }
    // Installs `proc` (null for none) and hands back the previous one, to be
    // dropped by the caller once the desktop is consistent: dropping it may
    // run arbitrary Python code.
    py::Ref set(Hwnd hwnd, py::Ref proc) {
        py::Ref previous;
        if (auto it = map_.find(hwnd); it != map_.end()) {
            previous = std::move(it->second);
            map_.erase(it);
        }
        if (proc) map_.emplace(hwnd, std::move(proc));
        return previous;
    }
    std::map<Hwnd, py::Ref> take_all() { return std::exchange(map_, {}); }

  private:
    std::map<Hwnd, py::Ref> map_;
};

Procs& procs() {
    static Procs instance;
    return instance;
}

// --- errors ------------------------------------------------------------------

// What the Windows modules raise for a handle that names no window.
[[noreturn]] void raise_invalid_handle(const char* function) {
    py::Ref error = py::import("pywintypes").attr("error");
    PyErr_SetObject(error, py::tuple({1400, function, "Invalid window handle."}).get());
    throw py::Error{};
}

// Scene calls name the window they did not find.
[[noreturn]] void raise_no_window(Hwnd hwnd) {
    char text[64];
    if (hwnd >= 0) {
        std::snprintf(text, sizeof text, "no window with handle 0x%llx", static_cast<unsigned long long>(hwnd));
    } else {
        std::snprintf(text, sizeof text, "no window with handle %lld", hwnd);
    }
    py::raise(PyExc_KeyError, text);
}

// --- arguments ---------------------------------------------------------------

// A tuple of N signed 32-bit ints, such as a point or a rect.
template <std::size_t N>
std::array<long long, N> int_tuple(const char* function, py::Borrowed object, const char* what) {
    auto fail = [&] {
        PyErr_Format(PyExc_TypeError, "%s(): expected %s, got %R", function, what, object.ptr());
        throw py::Error{};
    };
    if (!PySequence_Check(object) || PyUnicode_Check(object)) fail();
    py::Ref items = py::Ref::steal(PySequence_Tuple(object));
    if (PyTuple_GET_SIZE(items.get()) != static_cast<Py_ssize_t>(N)) fail();
    std::array<long long, N> values{};
    for (std::size_t k = 0; k < N; ++k) {
        const long long v = py::Borrowed(PyTuple_GET_ITEM(items.get(), static_cast<Py_ssize_t>(k))).as_long();
        if (v < INT32_MIN || v > INT32_MAX) {
            PyErr_Format(PyExc_OverflowError, "%s(): %R is out of range", function, object.ptr());
            throw py::Error{};
        }
        values[k] = v;
    }
    return values;
}

// Positional arguments of a METH_FASTCALL builtin. Every conversion may run
// Python code (__index__, __bool__), which may change the desktop: convert all
// arguments before looking windows up.
class Args {
  public:
    Args(const char* function, PyObject* const* args, Py_ssize_t count, Py_ssize_t min, Py_ssize_t max)
        : function_(function), args_(args), count_(count) {
        if (count >= min && count <= max) return;
        if (min == max) {
            PyErr_Format(PyExc_TypeError, "%s() takes %zd positional argument(s) but %zd were given",
                         function, min, count);
        } else {
            PyErr_Format(PyExc_TypeError, "%s() takes from %zd to %zd positional arguments but %zd were given",
                         function, min, max, count);
        }
        throw py::Error{};
    }

    py::Borrowed operator[](Py_ssize_t i) const { return args_[i]; }
    bool given(Py_ssize_t i) const { return i < count_ && args_[i] != Py_None; }

    // A signed 32-bit quantity: coordinate, size, index, command.
    long long int32(Py_ssize_t i) const { return in_range(py::Borrowed(args_[i]).as_long(), i, INT32_MIN, INT32_MAX); }
    // A DWORD: message number or flags; negative values are taken as their bit pattern.
    unsigned dword(Py_ssize_t i) const {
        return static_cast<std::uint32_t>(in_range(py::Borrowed(args_[i]).as_long(), i, INT32_MIN, UINT32_MAX));
    }
    // WPARAM/LPARAM: optional (None and missing are 0), any int kept modulo 2**64, as C would.
    long long param(Py_ssize_t i) const {
        if (!given(i)) return 0;
        const unsigned long long bits = PyLong_AsUnsignedLongLongMask(args_[i]);
        if (bits == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw py::Error{};
        return static_cast<long long>(bits);
    }
    // A window handle; None is the null handle.
    Hwnd hwnd(Py_ssize_t i) const { return given(i) ? py::Borrowed(args_[i]).as_long() : 0; }

    Point point(Py_ssize_t i) const {
        const auto xy = ints<2>(i, "an (x, y) pair");
        return {xy[0], xy[1]};
    }
    template <std::size_t N>
    std::array<long long, N> ints(Py_ssize_t i, const char* what) const {
        return int_tuple<N>(function_, args_[i], what);
    }

    std::string text(Py_ssize_t i) const {
        if (!PyUnicode_Check(args_[i])) {
            PyErr_Format(PyExc_TypeError, "%s(): argument %zd must be str, not %.100s", function_, i + 1,
                         Py_TYPE(args_[i])->tp_name);
            throw py::Error{};
        }
        return std::string(py::Borrowed(args_[i]).utf8());
    }
    std::optional<std::string> text_or_none(Py_ssize_t i) const {
        if (!given(i)) return std::nullopt;
        return text(i);
    }

  private:
    long long in_range(long long value, Py_ssize_t i, long long low, long long high) const {
        if (value < low || value > high) {
            PyErr_Format(PyExc_OverflowError, "%s(): argument %zd is out of range", function_, i + 1);
            throw py::Error{};
        }
        return value;
    }

    const char* function_;
    PyObject* const* args_;
    Py_ssize_t count_;
};

py::Ref rect_tuple(const Rect& r) { return py::tuple({r.left, r.top, r.right, r.bottom}); }
py::Ref point_tuple(Point p) { return py::tuple({p.x, p.y}); }
py::Ref flag(bool value) { return py::integer(value ? 1 : 0); }

// --- delivery ----------------------------------------------------------------

// Logs `message` as delivered to `hwnd` and runs the window's procedure, on
// this thread. Returns the procedure's result (None counts as 0), 0 without one.
long long deliver(Hwnd hwnd, const Message& message) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) return 0;
    w->log.push_back(message);
    // Our own reference: the procedure may destroy its window while it runs.
    py::Ref proc = procs().get(hwnd);
    if (!proc) return 0;
    py::Ref result = proc({hwnd, static_cast<long long>(message.msg), message.wparam, message.lparam});
    return result.is_none() ? 0 : result.as_long();
}

// --- the Windows-module calls ------------------------------------------------------

namespace face {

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
    const Rect client = desktop().client_rect(existing(hwnd, "ScreenToClient"));
    return point_tuple({p.x - client.left, p.y - client.top});
}

py::Ref ClientToScreen(PyObject* const* a, Py_ssize_t n) {
    Args args("ClientToScreen", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const Point p = args.point(1);
    const Rect client = desktop().client_rect(existing(hwnd, "ClientToScreen"));
    return point_tuple({p.x + client.left, p.y + client.top});
}

py::Ref GetWindowRect(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowRect", a, n, 1, 1);
    return rect_tuple(desktop().window_rect(existing(args.hwnd(0), "GetWindowRect")));
}

py::Ref GetClientRect(PyObject* const* a, Py_ssize_t n) {
    Args args("GetClientRect", a, n, 1, 1);
    const Rect client = desktop().client_rect(existing(args.hwnd(0), "GetClientRect"));
    return rect_tuple({0, 0, client.width(), client.height()});
}

py::Ref WindowFromPoint(PyObject* const* a, Py_ssize_t n) {
    Args args("WindowFromPoint", a, n, 1, 1);
    return py::integer(desktop().window_from_point(args.point(0)));
}

py::Ref SendMessage(PyObject* const* a, Py_ssize_t n) {
    Args args("SendMessage", a, n, 2, 4);
    const Hwnd hwnd = args.hwnd(0);
    const Message message{args.dword(1), args.param(2), args.param(3)};
    return py::integer(deliver(hwnd, message));
}

py::Ref PostMessage(PyObject* const* a, Py_ssize_t n) {
    Args args("PostMessage", a, n, 2, 4);
    const Hwnd hwnd = args.hwnd(0);
    const Message message{args.dword(1), args.param(2), args.param(3)};
    if (!desktop().post(hwnd, message)) raise_invalid_handle("PostMessage");
    return py::none();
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

py::Ref GetForegroundWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("GetForegroundWindow", a, n, 0, 0);
    return py::integer(desktop().foreground());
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

py::Ref MAKELONG(PyObject* const* a, Py_ssize_t n) {
    Args args("MAKELONG", a, n, 2, 2);
    const auto low = static_cast<unsigned long long>(args.param(0));
    const auto high = static_cast<unsigned long long>(args.param(1));
    return py::integer(make_long(low, high));
}

py::Ref HIWORD(PyObject* const* a, Py_ssize_t n) {
    Args args("HIWORD", a, n, 1, 1);
    return py::integer(static_cast<long long>((static_cast<unsigned long long>(args.param(0)) >> 16) & 0xFFFF));
}

py::Ref LOWORD(PyObject* const* a, Py_ssize_t n) {
    Args args("LOWORD", a, n, 1, 1);
    return py::integer(static_cast<long long>(static_cast<unsigned long long>(args.param(0)) & 0xFFFF));
}

py::Ref SetCursorPos(PyObject* const* a, Py_ssize_t n) {
    Args args("SetCursorPos", a, n, 1, 1);
    desktop().set_cursor(args.point(0));
    return py::none();
}

py::Ref GetCursorPos(PyObject* const* a, Py_ssize_t n) {
    Args args("GetCursorPos", a, n, 0, 0);
    return point_tuple(desktop().cursor());
}

py::Ref mouse_event(PyObject* const* a, Py_ssize_t n) {
    Args args("mouse_event", a, n, 3, 5);
    const unsigned flags = args.dword(0);
    // DWORDs in the C signature; a relative move is their signed reading.
    const long long dx = static_cast<std::int32_t>(args.dword(1));
    const long long dy = static_cast<std::int32_t>(args.dword(2));
    const long long data = args.given(3) ? static_cast<std::int32_t>(args.dword(3)) : 0;
    if (args.given(4)) static_cast<void>(args.param(4));  // dwExtraInfo: accepted, unused
    desktop().mouse_event(flags, dx, dy, data);
    return py::none();
}

py::Ref GetSystemMetrics(PyObject* const* a, Py_ssize_t n) {
    Args args("GetSystemMetrics", a, n, 1, 1);
    return py::integer(desktop().metric(static_cast<int>(args.int32(0))));
}

py::Ref SetProcessDPIAware(PyObject* const* a, Py_ssize_t n) {
    Args args("SetProcessDPIAware", a, n, 0, 0);
    desktop().set_dpi_aware();
    return py::integer(1);
}

}  // namespace face

// --- the scene calls ---------------------------------------------------------

namespace scene {

Window& known(Hwnd hwnd) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) raise_no_window(hwnd);
    return *w;
}

py::Ref proc_argument(py::Borrowed proc) {
    if (proc.is_none()) return {};
    if (!PyCallable_Check(proc)) py::raise(PyExc_TypeError, "wndproc must be callable or None");
    return proc.ref();
}

py::Ref reset(PyObject* const* a, Py_ssize_t n) {
    Args args("reset", a, n, 0, 0);
    std::map<Hwnd, py::Ref> dropped = procs().take_all();  // released on return, after the reset
    desktop().reset();
    return py::none();
}

py::Ref set_monitors(PyObject* const* a, Py_ssize_t n) {
    Args args("set_monitors", a, n, 2, 2);
    if (!PySequence_Check(args[0])) py::raise(PyExc_TypeError, "monitors must be a sequence of (x, y, w, h)");
    py::Ref items = py::Ref::steal(PySequence_Tuple(args[0]));
    std::vector<Rect> monitors;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i) {
        const auto m = int_tuple<4>("set_monitors", PyTuple_GET_ITEM(items.get(), i), "an (x, y, w, h) tuple");
        monitors.push_back({m[0], m[1], m[0] + m[2], m[1] + m[3]});
    }
    const double scale = args[1].as_double();
    desktop().set_monitors(std::move(monitors), scale);
    return py::none();
}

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

py::Ref set_wndproc(PyObject* const* a, Py_ssize_t n) {
    Args args("set_wndproc", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    py::Ref proc = proc_argument(args[1]);
    known(hwnd);
    py::Ref dropped = procs().set(hwnd, std::move(proc));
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

py::Ref messages(PyObject* const* a, Py_ssize_t n) {
    Args args("messages", a, n, 1, 1);
    const Window& w = known(args.hwnd(0));
    py::Ref result = py::list();
    for (const Message& m : w.log) {
        py::append(result, py::tuple({static_cast<long long>(m.msg), m.wparam, m.lparam}));
    }
    return result;
}

py::Ref clear_messages(PyObject* const* a, Py_ssize_t n) {
    Args args("clear_messages", a, n, 1, 1);
    known(args.hwnd(0)).log.clear();
    return py::none();
}

py::Ref pump(PyObject* const* a, Py_ssize_t n) {
    Args args("pump", a, n, 0, 0);
    long long delivered = 0;
    while (std::optional<Queued> next = desktop().take_queued()) {
        if (desktop().find(next->hwnd) == nullptr) continue;  // destroyed since it was queued
        deliver(next->hwnd, next->message);
        ++delivered;
    }
    return py::integer(delivered);
}

py::Ref cursor(PyObject* const* a, Py_ssize_t n) {
    Args args("cursor", a, n, 0, 0);
    return point_tuple(desktop().cursor());
}

py::Ref dpi_aware(PyObject* const* a, Py_ssize_t n) {
    Args args("dpi_aware", a, n, 0, 0);
    return py::boolean(desktop().dpi_aware());
}

py::Ref buttons_down(PyObject* const* a, Py_ssize_t n) {
    Args args("buttons_down", a, n, 0, 0);
    return py::integer(desktop().buttons());
}

py::Ref advance_clock(PyObject* const* a, Py_ssize_t n) {
    Args args("advance_clock", a, n, 1, 1);
    const double seconds = args[0].as_double();
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e6)
        py::raise(PyExc_ValueError, "the clock only moves forward, by at most 1e6 seconds");
    desktop().advance_clock(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
    return py::none();
}

// Registered with atexit: the procedures go while the interpreter still runs.
py::Ref release_procs(PyObject* const* a, Py_ssize_t n) {
    Args args("_release_procs", a, n, 0, 0);
    std::map<Hwnd, py::Ref> dropped = procs().take_all();
    return py::none();
}

}  // namespace scene

// --- the module --------------------------------------------------------------

using Impl = py::Ref (*)(PyObject* const*, Py_ssize_t);

// The C boundary of every builtin: no C++ exception gets past it.
template <Impl F>
PyObject* boundary(PyObject*, PyObject* const* args, Py_ssize_t count) noexcept {
    try {
        return F(args, count).release();
    } catch (const py::Error&) {
        // the Python error is already set
    } catch (const std::invalid_argument& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unexpected C++ exception in simdesk._core");
    }
    return nullptr;
}

template <Impl F>
PyMethodDef method(const char* name, const char* doc) {
    // The usual METH_FASTCALL cast, through void(*)() to say it is deliberate.
    return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&boundary<F>)), METH_FASTCALL, doc};
}

PyMethodDef methods[] = {
    method<face::ShowWindow>("ShowWindow", "ShowWindow(hwnd, cmd) -> was visible (0/1). Leaves the Z-order alone."),
    method<face::SetWindowPos>("SetWindowPos", "SetWindowPos(hwnd, insert_after, x, y, cx, cy, flags)"),
    method<face::ScreenToClient>("ScreenToClient", "ScreenToClient(hwnd, (x, y)) -> (x, y)"),
    method<face::ClientToScreen>("ClientToScreen", "ClientToScreen(hwnd, (x, y)) -> (x, y)"),
    method<face::GetWindowRect>("GetWindowRect", "GetWindowRect(hwnd) -> (left, top, right, bottom)"),
    method<face::GetClientRect>("GetClientRect", "GetClientRect(hwnd) -> (0, 0, width, height)"),
    method<face::WindowFromPoint>("WindowFromPoint", "WindowFromPoint((x, y)) -> hwnd or 0"),
    method<face::SendMessage>("SendMessage", "SendMessage(hwnd, msg, wparam=0, lparam=0) -> result"),
    method<face::PostMessage>("PostMessage", "PostMessage(hwnd, msg, wparam=0, lparam=0); delivered by simdesk.pump()"),
    method<face::IsWindow>("IsWindow", "IsWindow(hwnd) -> 0/1"),
    method<face::IsWindowVisible>("IsWindowVisible", "IsWindowVisible(hwnd) -> 0/1"),
    method<face::IsIconic>("IsIconic", "IsIconic(hwnd) -> 0/1 (minimized)"),
    method<face::IsZoomed>("IsZoomed", "IsZoomed(hwnd) -> 0/1 (maximized)"),
    method<face::GetWindowText>("GetWindowText", "GetWindowText(hwnd) -> title"),
    method<face::GetForegroundWindow>("GetForegroundWindow", "GetForegroundWindow() -> hwnd or 0"),
    method<face::FindWindow>("FindWindow", "FindWindow(class_name or None, title or None) -> hwnd or 0"),
    method<face::GetParent>("GetParent", "GetParent(hwnd) -> 0"),
    method<face::GetWindowLong>("GetWindowLong", "GetWindowLong(hwnd, index) -> value"),
    method<face::SetWindowLong>("SetWindowLong", "SetWindowLong(hwnd, index, value) -> previous value"),
    method<face::MAKELONG>("MAKELONG", "MAKELONG(low, high) -> signed 32-bit int"),
    method<face::HIWORD>("HIWORD", "HIWORD(value) -> bits 16..31"),
    method<face::LOWORD>("LOWORD", "LOWORD(value) -> bits 0..15"),
    method<face::SetCursorPos>("SetCursorPos", "SetCursorPos((x, y)); clamped into the virtual screen"),
    method<face::GetCursorPos>("GetCursorPos", "GetCursorPos() -> (x, y)"),
    method<face::mouse_event>("mouse_event", "mouse_event(flags, dx, dy, data=0, extra=0)"),
    method<face::GetSystemMetrics>("GetSystemMetrics", "GetSystemMetrics(index) -> value"),
    method<face::SetProcessDPIAware>("SetProcessDPIAware", "SetProcessDPIAware() -> 1"),
    method<scene::reset>("reset", nullptr),
    method<scene::set_monitors>("set_monitors", nullptr),
    method<scene::create_window>("create_window", nullptr),
    method<scene::destroy_window>("destroy_window", nullptr),
    method<scene::set_wndproc>("set_wndproc", nullptr),
    method<scene::z_order>("z_order", nullptr),
    method<scene::window_info>("window_info", nullptr),
    method<scene::messages>("messages", nullptr),
    method<scene::clear_messages>("clear_messages", nullptr),
    method<scene::pump>("pump", nullptr),
    method<scene::cursor>("cursor", nullptr),
    method<scene::dpi_aware>("dpi_aware", nullptr),
    method<scene::buttons_down>("buttons_down", nullptr),
    method<scene::advance_clock>("advance_clock", nullptr),
    method<scene::release_procs>("_release_procs", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

int exec(PyObject* module) noexcept {
    try {
        // Window procedures must go before the interpreter does (see Procs).
        py::import("atexit").attr("register")({py::Borrowed(module).attr("_release_procs")});
        return 0;
    } catch (const py::Error&) {
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unexpected C++ exception initializing simdesk._core");
    }
    return -1;
}

PyModuleDef_Slot slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&exec)},
    // The desktop is process-global and holds objects of one interpreter.
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "simdesk._core",
    "The simulated desktop's core: Windows-module calls and the scene calls.",
    0,
    methods,
    slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace simdesk

PyMODINIT_FUNC PyInit__core() { return PyModuleDef_Init(&simdesk::module_def); }
