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
#include <vector>

#include "desktop.hpp"
#include "errors.hpp"
#include "runtime/py.hpp"
#include "win32.hpp"

namespace simdesk::face {

// --- errors ------------------------------------------------------------------

// What the Windows modules raise for a failed call: pywintypes.error(code, function, text).
[[noreturn]] void raise_win_error(int code, const char* function, const char* text);
// ... with the system's text for the code (GetLastError's).
[[noreturn]] void raise_win_error(unsigned code, const char* function);
// Runs a call of the desktop that may fail as a Windows call does (Failure),
// raising what the Windows modules raise for it.
template <class Call>
auto win32_call(const char* function, Call&& call) -> decltype(call()) {
    try {
        return call();
    } catch (const Failure& failure) {
        raise_win_error(failure.code, function);
    }
}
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

    // A str as Windows keeps text: UTF-16.
    Text wide(Py_ssize_t i) const;
    std::optional<Text> wide_or_none(Py_ssize_t i) const {
        if (!given(i)) return std::nullopt;
        return wide(i);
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
// The UTF-16 code units of a str.
Text utf16_of(py::Borrowed text);

// Text lent to a window, NUL-terminated and read-only, for the length of a
// sent message: its procedure may read it through the pointer it gets.
class LentText {
  public:
    explicit LentText(Text text) : text_(std::move(text)) {
        text_.push_back(u'\0');
        desktop().memory().lend(reinterpret_cast<std::uintptr_t>(text_.data()), text_.size() * 2, false);
    }
    ~LentText() { desktop().memory().take_back(reinterpret_cast<std::uintptr_t>(text_.data())); }
    LentText(const LentText&) = delete;
    LentText& operator=(const LentText&) = delete;
    long long address() const { return static_cast<long long>(reinterpret_cast<std::uintptr_t>(text_.data())); }

  private:
    Text text_;
};

// --- the program's objects the desktop holds -----------------------------------

// Python objects the desktop let go of, released once a builtin returns: the
// desktop may drop one in the middle of its work, when Python code must not
// run. Never freed itself, so it outlives the interpreter and the desktop.
std::vector<PyObject*>& graveyard();
void release_graveyard();

// A window procedure of the program: a callable, or a dict of handlers by
// message (what is not in it goes to DefWindowProc), as pywin32 takes one.
class PythonProc final : public ProgramProc {
  public:
    explicit PythonProc(py::Ref target) : target_(std::move(target)) {}
    ~PythonProc() override { graveyard().push_back(target_.release()); }
    PythonProc(const PythonProc&) = delete;
    PythonProc& operator=(const PythonProc&) = delete;
    long long call(Hwnd hwnd, const Message& message) override;
    py::Borrowed target() const { return target_.get(); }

  private:
    py::Ref target_;
};

// A window procedure argument: a callable or a dict of handlers; None for none.
Procedure procedure_of(py::Borrowed proc, const char* what);

// The calling thread and process, as a window records its creator.
long long current_thread();
long long current_process();

std::uintptr_t address_of(py::Borrowed value);

// --- windows (windows.cpp) -------------------------------------------------------



// Text is drawn with the host's fonts (gdi.cpp).
void install_fonts();

// The class argument of CreateWindow: a name or an atom (class.cpp).
void class_argument(const Args& args, Py_ssize_t i, const char* function, CreateParams& params);

namespace scene {
// The window a scene call names; KeyError when there is none.
Window& known(Hwnd hwnd);
}  // namespace scene

// --- the builtins ------------------------------------------------------------

using Impl = py::Ref (*)(PyObject* const*, Py_ssize_t);

// The C boundary of every builtin: no C++ exception gets past it.
template <Impl F>
PyObject* boundary(PyObject*, PyObject* const* args, Py_ssize_t count) noexcept {
    PyObject* result = nullptr;
    try {
        result = F(args, count).release();
    } catch (const py::Error&) {
        // the Python error is already set
    } catch (const AccessViolation& e) {
        PyErr_Format(PyExc_OSError, "access violation %s 0x%016llX", e.write ? "writing" : "reading",
                     static_cast<unsigned long long>(e.address));
    } catch (const NotModelled& e) {
        PyErr_SetString(PyExc_NotImplementedError, e.what());
    } catch (const std::invalid_argument& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unexpected C++ exception in simdesk._core");
    }
    release_graveyard();
    return result;
}

template <Impl F>
PyMethodDef method(const char* name, const char* doc) {
    // The usual METH_FASTCALL cast, through void(*)() to say it is deliberate.
    return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&boundary<F>)), METH_FASTCALL, doc};
}

// Each subsystem's builtins, ending with a sentinel.
extern PyMethodDef desktop_methods[];
extern PyMethodDef class_methods[];
extern PyMethodDef windows_methods[];
extern PyMethodDef message_methods[];
extern PyMethodDef focus_methods[];
extern PyMethodDef input_methods[];
extern PyMethodDef clipboard_methods[];
extern PyMethodDef gdi_methods[];
extern PyMethodDef memory_methods[];

}  // namespace simdesk::face
