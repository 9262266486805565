// The Python face of the simulated desktop (the simdesk._core module): what
// the calls of every subsystem share. Two groups of builtins:
//  - the Windows-module calls (CamelCase), re-exported unchanged by the face
//    modules win32gui and win32api;
//  - the scene calls (lower case, in namespace scene), wrapped by the simdesk
//    package, with which tests build a desktop and read it back.
// Each subsystem's file ends with its table of builtins, added to the module
// at start-up (module.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "desktop.hpp"
#include "runtime/py.hpp"
#include "win32.hpp"

namespace simdesk::face {

// --- errors ------------------------------------------------------------------

// What the Windows modules raise for a failed call: pywintypes.error(code, function, text).
[[noreturn]] void raise_win_error(int code, const char* function, const char* text);
// ... for a handle that names no window.
[[noreturn]] void raise_invalid_handle(const char* function);
// Scene calls name the window they did not find.
[[noreturn]] void raise_no_window(Hwnd hwnd);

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

// --- results and text ----------------------------------------------------------

py::Ref rect_tuple(const Rect& r);
py::Ref point_tuple(Point p);
py::Ref flag(bool value);
// A str of UTF-16 code units (lone surrogates kept, as Windows keeps them).
py::Ref utf16_string(const std::u16string& units, const char* errors = "surrogatepass");
std::u16string utf16_of(std::string_view utf8);

// --- memory seen through pointers (memory.cpp) --------------------------------

void check_access(std::uintptr_t address, std::size_t bytes, bool write);
std::uintptr_t address_of(py::Borrowed value);
void write_bytes(std::uintptr_t address, const void* data, std::size_t bytes);
// The NUL-terminated UTF-16 string at an address.
std::u16string read_wide(std::uintptr_t address);

// --- windows and their procedures (windows.cpp, message.cpp) -------------------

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

Procs& procs();

// DefWindowProc: what every window answers by itself.
long long default_proc(Hwnd hwnd, const Message& message);
// Logs `message` as delivered to `hwnd` and runs the window's procedure, on
// this thread. Returns the procedure's result (None counts as 0), 0 without one.
long long deliver(Hwnd hwnd, const Message& message, const std::optional<KeyState>& keys = std::nullopt);

namespace scene {
// The window a scene call names; KeyError when there is none.
Window& known(Hwnd hwnd);
// A window procedure argument: a callable, or None for none.
py::Ref proc_argument(py::Borrowed proc);
}  // namespace scene

// --- the builtins ------------------------------------------------------------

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

// Each subsystem's builtins, ending with a sentinel.
extern PyMethodDef desktop_methods[];
extern PyMethodDef windows_methods[];
extern PyMethodDef message_methods[];
extern PyMethodDef focus_methods[];
extern PyMethodDef input_methods[];
extern PyMethodDef clipboard_methods[];
extern PyMethodDef gdi_methods[];
extern PyMethodDef memory_methods[];

}  // namespace simdesk::face
