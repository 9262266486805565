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
#include <cstring>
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
    // The deleted copy constructor suppresses the implicit default one, and the static in procs()
    // needs it.
    Procs() = default;
    Procs(const Procs&) = delete;
    Procs& operator=(const Procs&) = delete;
    ~Procs() {
        // release() gives up the pointer without dropping the reference, so destroying the map
        // afterwards touches no Python object.
        for (auto& entry : map_) static_cast<void>(entry.second.release());
    }

    // Returns a reference of the caller's own, so the callable survives even if its map entry is
    // erased during the call. No entry gives an empty Ref, which deliver() takes as "no
    // procedure".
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
            // Moved out before the erase, so that erasing destroys an empty Ref and no Python code
            // can run while the map is half changed.
            previous = std::move(it->second);
            map_.erase(it);
        }
        // An empty `proc` stores nothing, so a window without a procedure has no entry at all. The
        // old entry is gone by now, so emplace cannot run into an existing key and silently keep
        // the old value.
        if (proc) map_.emplace(hwnd, std::move(proc));
        return previous;
    }
    // The member is already empty when the caller starts dropping the returned references, so
    // Python code run by those drops meets a consistent map.
    std::map<Hwnd, py::Ref> take_all() { return std::exchange(map_, {}); }

  private:
    // Holds entries only for windows that have a procedure; set() never stores an empty Ref.
    std::map<Hwnd, py::Ref> map_;
};

// One map per process, built on first use. Its entries must follow the desktop's windows by hand:
// create_window, destroy_window, set_wndproc and reset each update both sides.
Procs& procs() {
    static Procs instance;
    return instance;
}

// --- errors ------------------------------------------------------------------

// What the Windows modules raise for a failed call: pywintypes.error(code, function, text).
[[noreturn]] void raise_win_error(int code, const char* function, const char* text) {
    // Looked up at the moment of the failure, so importing simdesk._core does not itself need
    // pywintypes.
    py::Ref error = py::import("pywintypes").attr("error");
    // Given a tuple as the value, Python builds the exception with its items as separate
    // arguments: error(code, function, text).
    PyErr_SetObject(error, py::tuple({code, function, text}).get());
    // The C++ exception carries no details, because the Python error is already set. boundary()
    // catches it and returns null to the interpreter.
    throw py::Error{};
}

// ... for a handle that names no window.
[[noreturn]] void raise_invalid_handle(const char* function) {
    raise_win_error(1400, function, "Invalid window handle.");
}

// Scene calls name the window they did not find.
[[noreturn]] void raise_no_window(Hwnd hwnd) {
    char text[64];
    // Handles print in hexadecimal, but a negative number would come out as a long run of f
    // digits, so it prints in decimal: 31 gives 0x1f, -1 gives -1. The longest text, 42 characters
    // and the NUL, fits the buffer.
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
    // Sets the TypeError and throws, so the code after each `fail()` can rely on the condition
    // just tested.
    auto fail = [&] {
        PyErr_Format(PyExc_TypeError, "%s(): expected %s, got %R", function, what, object.ptr());
        throw py::Error{};
    };
    // A str is a sequence too; without the second test "ab" would count as a pair and fail later
    // on its characters, with a less useful message.
    if (!PySequence_Check(object) || PyUnicode_Check(object)) fail();
    // Works on a tuple snapshot. An item's __index__ may run Python code that changes the caller's
    // list, and the length checked next has to hold for the whole loop.
    py::Ref items = py::Ref::steal(PySequence_Tuple(object));
    if (PyTuple_GET_SIZE(items.get()) != static_cast<Py_ssize_t>(N)) fail();
    std::array<long long, N> values{};
    for (std::size_t k = 0; k < N; ++k) {
        const long long v = py::Borrowed(PyTuple_GET_ITEM(items.get(), static_cast<Py_ssize_t>(k))).as_long();
        // Keeps each value within 32 bits: 2147483647 passes and 2147483648 raises OverflowError.
        // Callers depend on it when they add two values, as set_monitors does, since such a sum
        // cannot overflow a long long.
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
    // Checks the count once, so positions below `min` can be read without a further test.
    // Positions from `min` on may be absent and need given() first; param(), hwnd() and
    // text_or_none() ask it themselves.
    Args(const char* function, PyObject* const* args, Py_ssize_t count, Py_ssize_t min, Py_ssize_t max)
        : function_(function), args_(args), count_(count) {
        if (count >= min && count <= max) return;
        // A fixed count and a range get different messages. SendMessage takes 2 to 4, so one
        // argument reports "takes from 2 to 4 positional arguments but 1 were given".
        if (min == max) {
            PyErr_Format(PyExc_TypeError, "%s() takes %zd positional argument(s) but %zd were given",
                         function, min, count);
        } else {
            PyErr_Format(PyExc_TypeError, "%s() takes from %zd to %zd positional arguments but %zd were given",
                         function, min, max, count);
        }
        throw py::Error{};
    }

    // Unchecked: `i` must be below the number of arguments passed.
    py::Borrowed operator[](Py_ssize_t i) const { return args_[i]; }
    // The count is tested first, so the array is not read past its end. An explicit None is the
    // same as leaving the argument out.
    bool given(Py_ssize_t i) const { return i < count_ && args_[i] != Py_None; }

    // A signed 32-bit quantity: coordinate, size, index, command.
    long long int32(Py_ssize_t i) const { return in_range(py::Borrowed(args_[i]).as_long(), i, INT32_MIN, INT32_MAX); }
    // A DWORD: message number or flags; negative values are taken as their bit pattern.
    unsigned dword(Py_ssize_t i) const {
        // The range spans both the signed and the unsigned reading of 32 bits: -1 becomes
        // 0xFFFFFFFF, 4294967295 gives the same, and 4294967296 raises OverflowError.
        return static_cast<std::uint32_t>(in_range(py::Borrowed(args_[i]).as_long(), i, INT32_MIN, UINT32_MAX));
    }
    // WPARAM/LPARAM: optional (None and missing are 0), any int kept modulo 2**64, as C would.
    long long param(Py_ssize_t i) const {
        if (!given(i)) return 0;
        // The mask drops the bits above 64 instead of raising: 2**64 + 5 becomes 5, and 2**64 - 1
        // comes out as -1.
        const unsigned long long bits = PyLong_AsUnsignedLongLongMask(args_[i]);
        // All bits set is both a legitimate value and the error marker, so only a pending Python
        // error tells them apart.
        if (bits == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw py::Error{};
        return static_cast<long long>(bits);
    }
    // A window handle; None is the null handle.
    Hwnd hwnd(Py_ssize_t i) const { return given(i) ? py::Borrowed(args_[i]).as_long() : 0; }

    // Both coordinates are limited to 32 bits by int_tuple(), so adding or subtracting a window's
    // origin afterwards stays in range.
    Point point(Py_ssize_t i) const {
        const auto xy = ints<2>(i, "an (x, y) pair");
        return {xy[0], xy[1]};
    }
    template <std::size_t N>
    std::array<long long, N> ints(Py_ssize_t i, const char* what) const {
        return int_tuple<N>(function_, args_[i], what);
    }

    std::string text(Py_ssize_t i) const {
        // Tested here so that the message can name the function and the argument's position, which
        // is counted from 1 for the reader while `i` starts at 0.
        if (!PyUnicode_Check(args_[i])) {
            PyErr_Format(PyExc_TypeError, "%s(): argument %zd must be str, not %.100s", function_, i + 1,
                         Py_TYPE(args_[i])->tp_name);
            throw py::Error{};
        }
        // Copied, so the result does not depend on the Python object's lifetime.
        return std::string(py::Borrowed(args_[i]).utf8());
    }
    std::optional<std::string> text_or_none(Py_ssize_t i) const {
        // None and a missing argument give nullopt; any other value that is not a str still raises
        // TypeError from text().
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

    // Neither pointer is owned. The name comes from a string literal, and the argument array
    // belongs to the interpreter for the duration of the call, so an Args must not outlive the
    // builtin that made it.
    const char* function_;
    PyObject* const* args_;
    Py_ssize_t count_;
};

// A message parameter as the Windows modules take one: None or an int; a str, passed as
// a NUL-terminated UTF-16 copy; or a buffer (bytearray, array, ctypes array,
// memoryview), passed as its address. Either is lent to the window for the
// length of a sent message, so its procedure can read and write it through
// read_memory/write_memory, and no further.
class MessageParam {
  public:
    MessageParam(const Args& args, Py_ssize_t i) {
        // Numbers are tried first, so an object that offers both __index__ and a buffer counts as
        // a number. Nothing is lent on this path, and the destructor then has nothing to undo.
        if (!args.given(i) || PyIndex_Check(args[i].ptr())) {
            value_ = args.param(i);
            return;
        }
        py::Borrowed object = args[i];
        if (PyUnicode_Check(object)) {
            // "surrogatepass" lets a str with lone surrogates through, where the strict encoder
            // would raise.
            py::Ref bytes = py::Ref::steal(PyUnicode_AsEncodedString(object, "utf-16-le", "surrogatepass"));
            // Two bytes a unit, and one unit more for the terminator, which resize() sets to zero:
            // "ab" encodes to 4 bytes and takes 3 units.
            text_.resize(static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.get())) / 2 + 1);
            // Copies everything but the terminator: for "ab", 3 * 2 - 2 = 4 bytes.
            std::memcpy(text_.data(), PyBytes_AS_STRING(bytes.get()), text_.size() * 2 - 2);
            // The length lent includes the NUL, so a reader can find the end within the block.
            // From here on text_ must not change, as its address has been given out.
            lend(text_.data(), text_.size() * 2, false);
            return;
        }
        // Asks for a writable view first, so that a procedure can fill a bytearray. While the view
        // is held, Python refuses to resize that bytearray, which keeps the lent address valid.
        if (PyObject_GetBuffer(object, &view_, PyBUF_WRITABLE) == 0) {
            lend(view_.buf, static_cast<std::size_t>(view_.len), true);
        } else if (PyErr_Clear(); PyObject_GetBuffer(object, &view_, PyBUF_SIMPLE) == 0) {
            // Read-only objects such as bytes end up here. The error left by the first request has
            // to be cleared before the second, or it would stay pending after a success.
            lend(view_.buf, static_cast<std::size_t>(view_.len), false);
        } else {
            // Replaces the error of the failed second request with one that lists what a message
            // parameter may be.
            PyErr_Format(PyExc_TypeError, "a message parameter must be None, an int, a str or a buffer, not %.100s",
                         Py_TYPE(object.ptr())->tp_name);
            throw py::Error{};
        }
        // Set only once a view is held, since the destructor must not release a view that was not
        // obtained.
        viewing_ = true;
    }
    ~MessageParam() {
        // The loan ends before the buffer is released; the other way round, the desktop would
        // briefly list memory whose owner is free to move it.
        if (lent_) desktop().memory().take_back(static_cast<std::uintptr_t>(value_));
        if (viewing_) PyBuffer_Release(&view_);
    }
    // No copies: value_ may point into text_, whose short strings live inside the object itself,
    // and a second destructor would end the same loan and release the same view again.
    MessageParam(const MessageParam&) = delete;
    MessageParam& operator=(const MessageParam&) = delete;

    long long value() const { return value_; }
    // True for a str or a buffer, false for a plain number even if that number happens to be an
    // address. PostMessage decides by it what may be queued.
    bool is_pointer() const { return lent_; }

  private:
    // Records the address as the parameter's value and registers the same range with the desktop's
    // memory, which is what check_access() consults.
    void lend(const void* data, std::size_t bytes, bool writable) {
        value_ = static_cast<long long>(reinterpret_cast<std::uintptr_t>(data));
        desktop().memory().lend(reinterpret_cast<std::uintptr_t>(data), bytes, writable);
        lent_ = true;
    }

    // The number itself, or the address of text_ or of the view's data when lent_ is set.
    long long value_ = 0;
    std::u16string text_;
    Py_buffer view_{};
    bool viewing_ = false;
    bool lent_ = false;
};

py::Ref rect_tuple(const Rect& r) { return py::tuple({r.left, r.top, r.right, r.bottom}); }
py::Ref point_tuple(Point p) { return py::tuple({p.x, p.y}); }
// An int, not a bool, as the Windows modules answer; the scene calls use py::boolean instead.
py::Ref flag(bool value) { return py::integer(value ? 1 : 0); }

// --- memory seen through pointers --------------------------------------------
// What a window procedure does with a pointer it was given: reads or writes
// through it, within a lent buffer or a global block, or meets an access
// violation (OSError).

void check_access(std::uintptr_t address, std::size_t bytes, bool write) {
    // Asks the desktop's own record of memory instead of touching the address, so a bad pointer
    // becomes a Python exception and not a crash of the process.
    if (desktop().memory().accessible(address, bytes, write)) return;
    PyErr_Format(PyExc_OSError, "access violation %s 0x%016llX", write ? "writing" : "reading",
                 static_cast<unsigned long long>(address));
    throw py::Error{};
}

std::uintptr_t address_of(py::Borrowed value) {
    // Keeps the low 64 bits, so an address handed to a procedure as a negative LPARAM converts
    // back to the same pointer.
    const auto address = static_cast<std::uintptr_t>(PyLong_AsUnsignedLongLongMask(value));
    if (PyErr_Occurred()) throw py::Error{};
    return address;
}

void write_bytes(std::uintptr_t address, const void* data, std::size_t bytes) {
    // The whole range is checked before the first byte is copied, so a refused write leaves the
    // target unchanged.
    check_access(address, bytes, true);
    std::memcpy(reinterpret_cast<void*>(address), data, bytes);
}

// The NUL-terminated UTF-16 string at an address.
std::u16string read_wide(std::uintptr_t address) {
    // With a size of 0 this asks about the address alone, before room() is asked how much follows
    // it.
    check_access(address, 0, false);
    // Whole units only: 7 remaining bytes hold 3 units, and the odd byte is not read.
    const std::size_t room = desktop().memory().room(address) / 2;
    std::u16string units;
    for (std::size_t i = 0;; ++i) {
        // Reached when each unit in the room was non-zero. Asking for one unit more than fits
        // raises the error before the memcpy below can read past the block: with 7 bytes, i is 3
        // and 8 bytes are requested.
        if (i == room) check_access(address, (i + 1) * 2, false);  // ran off the end: no NUL
        char16_t unit = 0;
        // Copied bytewise because the address may be odd, and reading a char16_t through a
        // misaligned pointer is undefined.
        std::memcpy(&unit, reinterpret_cast<const char*>(address) + 2 * i, 2);
        if (unit == 0) return units;
        units.push_back(unit);
    }
}

// A str of UTF-16 code units (lone surrogates kept, as Windows keeps them).
py::Ref utf16_string(const std::u16string& units, const char* errors = "surrogatepass") {
    // The decoder takes a length in bytes, hence the doubling. `errors` is a parameter because
    // default_proc() needs "replace" for a title.
    return py::Ref::steal(PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(units.data()),
                                                static_cast<Py_ssize_t>(units.size() * 2), errors, nullptr));
}

std::u16string utf16_of(std::string_view utf8) {
    // Goes through a Python str so that Python's codecs do both conversions. No terminator is
    // added, so size() of the result is the text's length in UTF-16 units.
    py::Ref bytes = py::Ref::steal(PyUnicode_AsEncodedString(py::string(utf8), "utf-16-le", "surrogatepass"));
    std::u16string units(static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.get())) / 2, u'\0');
    std::memcpy(units.data(), PyBytes_AS_STRING(bytes.get()), units.size() * 2);
    return units;
}

// --- delivery ----------------------------------------------------------------

// DefWindowProc: what every window answers by itself, its text (the title).
long long default_proc(Hwnd hwnd, const Message& message) {
    // Reached in two ways: from deliver() for a window without a Python procedure, and from
    // DefWindowProc when a procedure passes a message on. It does not log, so a message passed on
    // is not recorded twice.
    Window* w = desktop().find(hwnd);
    if (w == nullptr) return 0;
    switch (message.msg) {
        case win32::WM_SETTEXT: {
            const auto address = static_cast<std::uintptr_t>(message.lparam);
            // A null pointer empties the title. Titles are kept as UTF-8, which cannot hold a lone
            // surrogate, so "replace" substitutes those before the conversion.
            w->title = std::string(utf16_string(address == 0 ? std::u16string{} : read_wide(address), "replace").utf8());
            return 1;
        }
        // Counts UTF-16 units without the terminator, so a character outside the basic plane
        // counts as 2.
        case win32::WM_GETTEXTLENGTH: return static_cast<long long>(utf16_of(w->title).size());
        case win32::WM_GETTEXT: {
            // wParam is the buffer's size in units, the NUL included; with no room even for that,
            // nothing is written.
            if (message.wparam <= 0) return 0;
            std::u16string text = utf16_of(w->title);
            // One unit is kept back for the NUL. "Notepad" with a wParam of 5 is cut to 4 units;
            // with the NUL 10 bytes are written and the answer is 4.
            text.resize(std::min(text.size(), static_cast<std::size_t>(message.wparam - 1)));
            text.push_back(u'\0');
            // Raises OSError when lParam does not point to writable memory of at least this size,
            // so a caller's wrong pointer is reported here.
            write_bytes(static_cast<std::uintptr_t>(message.lparam), text.data(), text.size() * 2);
            return static_cast<long long>(text.size()) - 1;
        }
        default: return 0;
    }
}

// Logs `message` as delivered to `hwnd` and runs the window's procedure, on
// this thread. Returns the procedure's result (None counts as 0), 0 without one.
long long deliver(Hwnd hwnd, const Message& message, const std::optional<KeyState>& keys = std::nullopt) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) return 0;
    // Logged before anything runs, so messages() shows it even if the procedure raises. `w` must
    // not be used after the procedure has run, since the window may be gone by then.
    w->log.push_back(message);
    // Our own reference: the procedure may destroy its window while it runs.
    py::Ref proc = procs().get(hwnd);
    // The default answer runs without enter_procedure() or begin_input(), since no application
    // code is involved.
    if (!proc) return default_proc(hwnd, message);
    // The procedure acts as its window's application (the clipboard's holder).
    struct Running {
        // Enter and leave are tied to a scope because the procedure may raise: the call below then
        // throws, and leave_procedure() still has to run.
        explicit Running(Hwnd h) { desktop().enter_procedure(h); }
        ~Running() { desktop().leave_procedure(); }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(hwnd);
    // Real input is handled with the key state of its moment.
    struct Handling {
        // Called for sent messages too, with no key state, so that each end_input() has its
        // begin_input(). Only pump() passes the keys recorded with queued input.
        explicit Handling(const std::optional<KeyState>& keys) { desktop().begin_input(keys); }
        ~Handling() { desktop().end_input(); }
        Handling(const Handling&) = delete;
        Handling& operator=(const Handling&) = delete;
    } handling(keys);
    // Called as wndproc(hwnd, msg, wparam, lparam), with the parameters as plain ints. A str or
    // buffer arrives as an address, to be read with read_wide_string or read_memory.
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
    // An unknown handle answers 0 and does not raise, unlike SetWindowPos below.
    return flag(w != nullptr && desktop().show_window(*w, cmd));
}

py::Ref SetWindowPos(PyObject* const* a, Py_ssize_t n) {
    Args args("SetWindowPos", a, n, 7, 7);
    const Hwnd hwnd = args.hwnd(0);
    // Read as a handle, so the special negative values such as HWND_TOPMOST (-1) pass through
    // unchanged.
    const Hwnd insert_after = args.hwnd(1);
    const long long x = args.int32(2), y = args.int32(3), cx = args.int32(4), cy = args.int32(5);
    const unsigned flags = args.dword(6);
    Window* w = desktop().find(hwnd);
    // Looked up only now, after all conversions. An unknown window and a refused move raise the
    // same error.
    if (w == nullptr || !desktop().set_window_pos(*w, insert_after, x, y, cx, cy, flags))
        raise_invalid_handle("SetWindowPos");
    return py::none();
}

// The window for a call that fails on an unknown handle.
const Window& existing(Hwnd hwnd, const char* function) {
    // The reference is good only until the desktop changes, so callers fetch it after converting
    // their arguments and use it at once.
    const Window* w = desktop().find(hwnd);
    if (w == nullptr) raise_invalid_handle(function);
    return *w;
}

py::Ref ScreenToClient(PyObject* const* a, Py_ssize_t n) {
    Args args("ScreenToClient", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const Point p = args.point(1);
    // The client area is brought into the process's own coordinates first, since the caller's
    // point is in those.
    const Rect client = desktop().to_process(desktop().client_rect(existing(hwnd, "ScreenToClient")));
    // With the client origin at (108, 131), the screen point (150, 200) becomes (42, 69).
    return point_tuple({p.x - client.left, p.y - client.top});
}

py::Ref ClientToScreen(PyObject* const* a, Py_ssize_t n) {
    Args args("ClientToScreen", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const Point p = args.point(1);
    const Rect client = desktop().to_process(desktop().client_rect(existing(hwnd, "ClientToScreen")));
    // The reverse of ScreenToClient: with the client origin at (108, 131), (42, 69) becomes (150,
    // 200).
    return point_tuple({p.x + client.left, p.y + client.top});
}

py::Ref GetWindowRect(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowRect", a, n, 1, 1);
    return rect_tuple(desktop().to_process(desktop().window_rect(existing(args.hwnd(0), "GetWindowRect"))));
}

py::Ref GetClientRect(PyObject* const* a, Py_ssize_t n) {
    Args args("GetClientRect", a, n, 1, 1);
    // Converted to the process's coordinates before the size is taken, so width and height match
    // what GetWindowRect reports to the same caller.
    const Rect client = desktop().to_process(desktop().client_rect(existing(args.hwnd(0), "GetClientRect")));
    return rect_tuple({0, 0, client.width(), client.height()});
}

py::Ref WindowFromPoint(PyObject* const* a, Py_ssize_t n) {
    Args args("WindowFromPoint", a, n, 1, 1);
    // The point comes from the caller, so it is converted the other way, to physical coordinates,
    // before the search.
    return py::integer(desktop().window_from_point(desktop().to_physical(args.point(0))));
}

// A message handled while the caller waits: its text or buffer parameters
// are lent to the window for the time `handle` takes.
template <class Handle>
py::Ref handle_now(const Args& args, Handle&& handle) {
    const Hwnd hwnd = args.hwnd(0);
    const unsigned msg = args.dword(1);
    // Both parameters are converted before `handle` looks up the window. Their destructors end the
    // loans when this function is left, by an exception too, so the memory stays readable for
    // exactly as long as the message is handled.
    const MessageParam wparam(args, 2);
    const MessageParam lparam(args, 3);
    return py::integer(handle(hwnd, {msg, wparam.value(), lparam.value()}));
}

py::Ref SendMessage(PyObject* const* a, Py_ssize_t n) {
    // The temporary Args lives until the whole expression is done, so handle_now() can use it
    // throughout.
    return handle_now(Args("SendMessage", a, n, 2, 4),
                      [](Hwnd hwnd, const Message& message) { return deliver(hwnd, message); });
}

py::Ref PostMessage(PyObject* const* a, Py_ssize_t n) {
    Args args("PostMessage", a, n, 2, 4);
    const Hwnd hwnd = args.hwnd(0);
    const unsigned msg = args.dword(1);
    long long params[2] = {};
    for (Py_ssize_t i : {2, 3}) {
        // The loan ends with each turn of the loop. WM_SETTEXT with a bytearray is refused, while
        // WM_USER + 1 with one queues its address. A str is refused for any message, because the
        // address would be that of a copy destroyed at the end of the turn.
        const MessageParam param(args, i);
        // A pointer would outlive what it points to, in the queue: Windows
        // refuses its own messages that carry one; an application's own
        // messages get the bare address.
        if (param.is_pointer() && (msg < win32::WM_USER || PyUnicode_Check(args[i])))
            raise_win_error(1159, "PostMessage", "The message can be used only with synchronous operations.");
        // Arguments 2 and 3 fill params[0] and params[1], wParam and lParam.
        params[i - 2] = param.value();
    }
    // post() refuses only an unknown window. Nothing has been queued if an argument was refused
    // before.
    if (!desktop().post(hwnd, {msg, params[0], params[1]})) raise_invalid_handle("PostMessage");
    return py::none();
}

// The window a query names, or null: queries answer 0 for unknown handles.
const Window* queried(const char* function, PyObject* const* a, Py_ssize_t n) {
    // A wrong argument count or type still raises; only an unknown handle turns into null.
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

py::Ref DefWindowProc(PyObject* const* a, Py_ssize_t n) {
    // Calls default_proc() and not deliver(), so a Python procedure that passes its message on
    // does not get called again with it.
    return handle_now(Args("DefWindowProc", a, n, 4, 4), default_proc);
}

py::Ref SetForegroundWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("SetForegroundWindow", a, n, 1, 1);
    if (!desktop().set_foreground(args.hwnd(0))) raise_invalid_handle("SetForegroundWindow");
    return py::none();
}

py::Ref keybd_event(PyObject* const* a, Py_ssize_t n) {
    Args args("keybd_event", a, n, 2, 4);
    // BYTEs in the C signature: only the low 8 bits count.
    const unsigned vk = args.dword(0) & 0xFF;
    const unsigned scan = args.dword(1) & 0xFF;
    const unsigned flags = args.given(2) ? args.dword(2) : 0;
    // Converted although the value is dropped, so that an argument of the wrong type raises as the
    // others do.
    if (args.given(3)) static_cast<void>(args.param(3));  // dwExtraInfo: accepted, unused
    desktop().keybd_event(vk, scan, flags);
    return py::none();
}

// --- device contexts and bitmaps (win32gui's calls, and win32ui's under its objects)

py::Ref GetWindowDC(PyObject* const* a, Py_ssize_t n) {
    Args args("GetWindowDC", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    // Handle 0 is let through, as it asks for the whole screen; any other handle that names no
    // window answers 0.
    if (hwnd != 0 && desktop().find(hwnd) == nullptr) return py::integer(0);
    return py::integer(desktop().gdi().window_dc(hwnd));
}

py::Ref ReleaseDC(PyObject* const* a, Py_ssize_t n) {
    Args args("ReleaseDC", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    // GDI handles are read by hwnd() too: any int that fits, with None as 0.
    const GdiHandle hdc = args.hwnd(1);
    return flag(desktop().gdi().release_dc(hwnd, hdc));
}

py::Ref DeleteObject(PyObject* const* a, Py_ssize_t n) {
    Args args("DeleteObject", a, n, 1, 1);
    // Raises on failure, where ReleaseDC and DeleteDC answer 0.
    if (!desktop().gdi().delete_object(args.hwnd(0))) raise_win_error(6, "DeleteObject", "The handle is invalid.");
    return py::none();
}

py::Ref CreateCompatibleDC(PyObject* const* a, Py_ssize_t n) {
    Args args("CreateCompatibleDC", a, n, 1, 1);
    return py::integer(desktop().gdi().compatible_dc(args.hwnd(0)));
}

py::Ref DeleteDC(PyObject* const* a, Py_ssize_t n) {
    Args args("DeleteDC", a, n, 1, 1);
    return flag(desktop().gdi().delete_dc(args.hwnd(0)));
}

py::Ref CreateCompatibleBitmap(PyObject* const* a, Py_ssize_t n) {
    Args args("CreateCompatibleBitmap", a, n, 3, 3);
    const GdiHandle hdc = args.hwnd(0);
    const long long width = args.int32(1), height = args.int32(2);
    return py::integer(desktop().gdi().compatible_bitmap(hdc, width, height));
}

py::Ref SelectObject(PyObject* const* a, Py_ssize_t n) {
    Args args("SelectObject", a, n, 2, 2);
    const GdiHandle hdc = args.hwnd(0);
    const GdiHandle object = args.hwnd(1);
    return py::integer(desktop().gdi().select(hdc, object));
}

const Bitmap& existing_bitmap(GdiHandle handle, const char* function) {
    // An unknown bitmap is a ValueError here, not a pywintypes.error.
    const Bitmap* b = desktop().gdi().bitmap(handle);
    if (b == nullptr) {
        PyErr_Format(PyExc_ValueError, "%s(): no bitmap with handle %lld", function, handle);
        throw py::Error{};
    }
    return *b;
}

// The bitmap's bits as GetBitmapBits returns them.
py::Ref GetBitmapBits(PyObject* const* a, Py_ssize_t n) {
    Args args("GetBitmapBits", a, n, 1, 1);
    const std::string bits = desktop().gdi().bits(existing_bitmap(args.hwnd(0), "GetBitmapBits"));
    // Built with an explicit length, because pixel data contains zero bytes.
    return py::Ref::steal(PyBytes_FromStringAndSize(bits.data(), static_cast<Py_ssize_t>(bits.size())));
}

// The BITMAP structure, as win32ui's GetInfo gives it.
py::Ref GetObject(PyObject* const* a, Py_ssize_t n) {
    Args args("GetObject", a, n, 1, 1);
    const Bitmap& b = existing_bitmap(args.hwnd(0), "GetObject");
    py::Ref info = py::dict();
    // bmType here and bmPlanes below are the same for each bitmap; the other fields come from the
    // bitmap itself.
    py::set_item(info, "bmType", py::integer(0));
    py::set_item(info, "bmWidth", py::integer(b.width));
    py::set_item(info, "bmHeight", py::integer(b.height));
    py::set_item(info, "bmWidthBytes", py::integer(Gdi::width_bytes(b)));
    py::set_item(info, "bmPlanes", py::integer(1));
    py::set_item(info, "bmBitsPixel", py::integer(b.bits));
    return info;
}

py::Ref PrintWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("PrintWindow", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    const GdiHandle hdc = args.hwnd(1);
    const unsigned flags = args.dword(2);
    return flag(desktop().print_window(hwnd, hdc, flags));
}

py::Ref GetKeyState(PyObject* const* a, Py_ssize_t n) {
    Args args("GetKeyState", a, n, 1, 1);
    return py::integer(desktop().key_state(static_cast<int>(args.int32(0))));
}

py::Ref GetAsyncKeyState(PyObject* const* a, Py_ssize_t n) {
    Args args("GetAsyncKeyState", a, n, 1, 1);
    return py::integer(desktop().async_key_state(static_cast<int>(args.int32(0))));
}

py::Ref FindWindow(PyObject* const* a, Py_ssize_t n) {
    Args args("FindWindow", a, n, 2, 2);
    const auto class_name = args.text_or_none(0);
    const auto title = args.text_or_none(1);
    return py::integer(desktop().find_window(class_name, title));
}

py::Ref GetParent(PyObject* const* a, Py_ssize_t n) {
    Args args("GetParent", a, n, 1, 1);
    // Converted only so that a bad argument raises; the answer does not depend on the handle.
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
    // Accepts a style in either reading and stores the signed one: 0x80000000 and -2147483648 are
    // the same value here.
    const long long value = static_cast<std::int32_t>(args.dword(2));
    Window* w = desktop().find(hwnd);
    return py::integer(w == nullptr ? 0 : desktop().set_window_long(*w, index, value));
}

py::Ref MAKELONG(PyObject* const* a, Py_ssize_t n) {
    Args args("MAKELONG", a, n, 2, 2);
    const auto low = static_cast<unsigned long long>(args.param(0));
    const auto high = static_cast<unsigned long long>(args.param(1));
    // Only the low 16 bits of each half count, and the result is signed: (1, 2) gives 131073, (0,
    // 0x8000) gives -2147483648 and (-1, -1) gives -1.
    return py::integer(make_long(low, high));
}

py::Ref HIWORD(PyObject* const* a, Py_ssize_t n) {
    Args args("HIWORD", a, n, 1, 1);
    // Shifted as unsigned, so the answer lies in 0..65535 even for a negative value. A wheel step
    // of -120 in the high word reads as 65416, and the caller has to restore the sign.
    return py::integer(static_cast<long long>((static_cast<unsigned long long>(args.param(0)) >> 16) & 0xFFFF));
}

py::Ref LOWORD(PyObject* const* a, Py_ssize_t n) {
    Args args("LOWORD", a, n, 1, 1);
    return py::integer(static_cast<long long>(static_cast<unsigned long long>(args.param(0)) & 0xFFFF));
}

py::Ref SetCursorPos(PyObject* const* a, Py_ssize_t n) {
    Args args("SetCursorPos", a, n, 1, 1);
    // SetCursorPos converts from the process's coordinates and GetCursorPos converts back, while
    // the desktop keeps the physical position.
    desktop().set_cursor(desktop().to_physical(args.point(0)));
    return py::none();
}

py::Ref GetCursorPos(PyObject* const* a, Py_ssize_t n) {
    Args args("GetCursorPos", a, n, 0, 0);
    return point_tuple(desktop().to_process(desktop().cursor()));
}

py::Ref mouse_event(PyObject* const* a, Py_ssize_t n) {
    Args args("mouse_event", a, n, 3, 5);
    const unsigned flags = args.dword(0);
    // DWORDs in the C signature; a relative move is their signed reading.
    const long long dx = static_cast<std::int32_t>(args.dword(1));
    // Both -1 and 4294967295 mean one pixel up in a relative move.
    const long long dy = static_cast<std::int32_t>(args.dword(2));
    // Given as -120 or as 4294967176, a wheel step comes out as -120; left out, it is 0.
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

// The scene calls' counterpart of face::existing(): it raises KeyError and returns a window that
// may be changed. The reference must not be kept across a change of the desktop.
Window& known(Hwnd hwnd) {
    Window* w = desktop().find(hwnd);
    if (w == nullptr) raise_no_window(hwnd);
    return *w;
}

py::Ref proc_argument(py::Borrowed proc) {
    // None becomes an empty Ref, which Procs::set() takes as "no procedure".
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
    // A snapshot, since converting an entry may run Python code that changes the caller's list.
    py::Ref items = py::Ref::steal(PySequence_Tuple(args[0]));
    std::vector<Rect> monitors;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i) {
        const auto m = int_tuple<4>("set_monitors", PyTuple_GET_ITEM(items.get(), i), "an (x, y, w, h) tuple");
        // Turns position and size into edges: (1920, 0, 1280, 1024) becomes left 1920, top 0,
        // right 3200, bottom 1024.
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
    // Checked before the cast to Show below, and window_info() later indexes a table of three
    // names by this value. A bad argument raises before any window exists.
    if (state < 0 || state > 2) py::raise(PyExc_ValueError, "state must be 0 (normal), 1 (minimized) or 2 (maximized)");
    const Hwnd hwnd = desktop().create(std::move(title), std::move(class_name), {r[0], r[1], r[2], r[3]},
                                       {c[0], c[1], c[2], c[3]}, static_cast<Show>(state), topmost, visible);
    // Can only follow create(), which hands out the handle the procedure is stored under.
    procs().set(hwnd, std::move(proc));
    return py::integer(hwnd);
}

py::Ref destroy_window(PyObject* const* a, Py_ssize_t n) {
    Args args("destroy_window", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    if (!desktop().destroy(hwnd)) raise_no_window(hwnd);
    // Taken out after the window is gone and released when the function returns, so Python code
    // run by that release finds neither the window nor its procedure.
    py::Ref dropped = procs().set(hwnd, {});
    return py::none();
}

py::Ref set_wndproc(PyObject* const* a, Py_ssize_t n) {
    Args args("set_wndproc", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    py::Ref proc = proc_argument(args[1]);
    // Called for its exception alone: without it a procedure could be stored under a handle that
    // names no window.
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
    // These rectangles are not passed through to_process(), so they may differ from what
    // GetWindowRect tells a process that is not DPI-aware.
    py::set_item(info, "rect", rect_tuple(desktop().window_rect(w)));
    py::set_item(info, "client_rect", rect_tuple(desktop().client_rect(w)));
    py::set_item(info, "normal_rect", rect_tuple(w.normal));
    // The order of kStates has to follow the values of Show: 0 normal, 1 minimized, 2 maximized.
    py::set_item(info, "state", py::string(kStates[static_cast<int>(w.show)]));
    py::set_item(info, "visible", py::boolean(w.visible));
    py::set_item(info, "topmost", py::boolean(w.topmost));
    // Taken through window_long(), as GetWindowLong does, so both report the same styles.
    py::set_item(info, "style", py::integer(desktop().window_long(w, win32::GWL_STYLE)));
    py::set_item(info, "exstyle", py::integer(desktop().window_long(w, win32::GWL_EXSTYLE)));
    return info;
}

py::Ref messages(PyObject* const* a, Py_ssize_t n) {
    Args args("messages", a, n, 1, 1);
    const Window& w = known(args.hwnd(0));
    py::Ref result = py::list();
    for (const Message& m : w.log) {
        // A parameter that was a str or a buffer appears as the address it had; once the send has
        // returned, that address is no longer lent.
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
    // Takes one message at a time, so what a procedure posts during the pump is delivered by the
    // same call. If a procedure raises, its message is already off the queue and the rest wait for
    // the next pump.
    while (std::optional<Queued> next = desktop().take_queued()) {
        if (desktop().find(next->hwnd) == nullptr) continue;  // destroyed since it was queued
        // The key state stored with queued input goes along, so GetKeyState inside the procedure
        // can answer for the moment of that input.
        deliver(next->hwnd, next->message, next->keys);
        // Messages skipped because their window is gone are not counted.
        ++delivered;
    }
    return py::integer(delivered);
}

py::Ref cursor(PyObject* const* a, Py_ssize_t n) {
    Args args("cursor", a, n, 0, 0);
    // The physical position, without the to_process() conversion that GetCursorPos applies.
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
    // NaN would slip through both comparisons, so isfinite() comes first. The upper limit keeps
    // the conversion to clock ticks in range: 1e6 seconds are 1e15 nanoseconds, far below the
    // 64-bit limit.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e6)
        py::raise(PyExc_ValueError, "the clock only moves forward, by at most 1e6 seconds");
    desktop().advance_clock(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds)));
    return py::none();
}

py::Ref read_memory(PyObject* const* a, Py_ssize_t n) {
    Args args("read_memory", a, n, 2, 2);
    const std::uintptr_t address = address_of(args[0]);
    const long long size = args[1].as_long();
    // Refused before the cast to size_t, which would turn -1 into the largest size there is.
    if (size < 0) py::raise(PyExc_ValueError, "the size must not be negative");
    check_access(address, static_cast<std::size_t>(size), false);
    // The bytes are a copy, so they stay valid after the memory's loan has ended.
    return py::Ref::steal(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(address), size));
}

py::Ref write_memory(PyObject* const* a, Py_ssize_t n) {
    Args args("write_memory", a, n, 2, 2);
    const std::uintptr_t address = address_of(args[0]);
    // Only bytes are accepted, not a bytearray, because the macros below read a bytes object
    // directly.
    if (!PyBytes_Check(args[1])) py::raise(PyExc_TypeError, "write_memory() takes the data as bytes");
    write_bytes(address, PyBytes_AS_STRING(args[1].ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(args[1].ptr())));
    return py::none();
}

py::Ref read_wide_string(PyObject* const* a, Py_ssize_t n) {
    Args args("read_wide_string", a, n, 1, 1);
    // Keeps lone surrogates in the result, where the title set by WM_SETTEXT has them replaced.
    return utf16_string(read_wide(address_of(args[0])));
}

// An application paints its client area: RGB bytes, `width` pixels a row.
py::Ref paint(PyObject* const* a, Py_ssize_t n) {
    Args args("paint", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    const long long width = args.int32(1);
    if (!PyBytes_Check(args[2])) py::raise(PyExc_TypeError, "paint() takes the pixels as bytes");
    const auto size = PyBytes_GET_SIZE(args[2].ptr());
    // The width is tested first, since the remainder would otherwise divide by zero. With a width
    // of 2 a row takes 6 bytes: 18 bytes make 3 rows, and 20 are refused.
    if (width <= 0 || size % (3 * width) != 0) py::raise(PyExc_ValueError, "paint() takes whole rows of RGB pixels");
    Window& w = known(hwnd);
    const auto* rgb = reinterpret_cast<const unsigned char*>(PyBytes_AS_STRING(args[2].ptr()));
    w.surface.resize(static_cast<std::size_t>(size / 3));
    // Packs each pixel as 0xRRGGBB: the bytes 255, 128, 0 become 0xFF8000.
    for (std::size_t i = 0; i < w.surface.size(); ++i)
        w.surface[i] = static_cast<std::uint32_t>(rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2]);
    // Belongs with the pixels just stored: the surface has no height of its own, so the two must
    // change together.
    w.surface_width = width;
    return py::none();
}

// What PrintWindow would draw: (width, height, RGB bytes).
py::Ref surface(PyObject* const* a, Py_ssize_t n) {
    Args args("surface", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const bool client_only = args[1].truthy();
    const Window& w = known(hwnd);
    const Rect area = client_only ? desktop().client_rect(w) : desktop().window_rect(w);
    // The sides are tested before the area, so the product is formed only from values already
    // within the limit. This comes before render(), which would otherwise have to build the
    // oversized picture.
    if (area.width() > Gdi::kLargestSide || area.height() > Gdi::kLargestSide ||
        area.width() * area.height() > Gdi::kLargestArea)
        py::raise(PyExc_ValueError, "the window is larger than any bitmap that could show it");
    // Filled in by render(), and returned as the picture's size.
    long long width = 0, height = 0;
    const std::vector<std::uint32_t> pixels =
        desktop().render(w, client_only, Gdi::kLargestSide, Gdi::kLargestSide, width, height);
    // Undoes paint()'s packing: each 0xRRGGBB value gives three bytes, and the casts to char keep
    // the low 8 bits of each shift, so 0xFF8000 becomes 255, 128, 0.
    std::string rgb(pixels.size() * 3, '\0');
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        rgb[3 * i] = static_cast<char>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<char>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<char>(pixels[i]);
    }
    return py::tuple({width, height, py::Ref::steal(PyBytes_FromStringAndSize(rgb.data(), static_cast<Py_ssize_t>(rgb.size())))});
}

py::Ref set_color_depth(PyObject* const* a, Py_ssize_t n) {
    Args args("set_color_depth", a, n, 1, 1);
    const long long bits = args.int32(0);
    // Checked here because bitmaps report this depth as their bits per pixel.
    if (bits != 16 && bits != 24 && bits != 32) py::raise(PyExc_ValueError, "the colour depth must be 16, 24 or 32");
    desktop().gdi().set_screen_bits(static_cast<int>(bits));
    return py::none();
}

py::Ref gdi_objects(PyObject* const* a, Py_ssize_t n) {
    Args args("gdi_objects", a, n, 0, 0);
    const Gdi& gdi = desktop().gdi();
    return py::tuple({static_cast<long long>(gdi.dc_count()), static_cast<long long>(gdi.bitmap_count())});
}

py::Ref key_state(PyObject* const* a, Py_ssize_t n) {
    Args args("key_state", a, n, 1, 1);
    // The mask keeps the index within 0..255 for any int: 0x141 reads the entry of 0x41, and -1
    // that of 0xFF.
    const auto vk = static_cast<unsigned>(args.int32(0)) & 0xFF;
    return py::integer(desktop().keys()[vk]);
}

py::Ref clipboard_text(PyObject* const* a, Py_ssize_t n) {
    Args args("clipboard_text", a, n, 0, 0);
    const auto text = desktop().clipboard().text(desktop().memory());
    // No text on the clipboard gives None.
    return text ? utf16_string(*text) : py::none();
}

py::Ref clipboard_formats(PyObject* const* a, Py_ssize_t n) {
    Args args("clipboard_formats", a, n, 0, 0);
    py::Ref result = py::list();
    for (unsigned format : desktop().clipboard().formats()) py::append(result, py::integer(format));
    return result;
}

py::Ref clipboard_holder(PyObject* const* a, Py_ssize_t n) {
    Args args("clipboard_holder", a, n, 0, 0);
    const auto holder = desktop().clipboard().holder();
    // None means that nobody holds the clipboard; 0 is a possible holder, so the two have to stay
    // apart.
    return holder ? py::integer(*holder) : py::none();
}

py::Ref clipboard_owner(PyObject* const* a, Py_ssize_t n) {
    Args args("clipboard_owner", a, n, 0, 0);
    return py::integer(desktop().clipboard().owner());
}

py::Ref hold_clipboard(PyObject* const* a, Py_ssize_t n) {
    Args args("hold_clipboard", a, n, 1, 1);
    const Task task = args.hwnd(0);
    // A positive task is a window's handle and is also passed as the window that opens the
    // clipboard; zero or a negative one stands for no window. The answer says whether the
    // clipboard could be opened.
    return py::boolean(desktop().clipboard().open(task, task > 0 ? task : 0));
}

py::Ref release_clipboard(PyObject* const* a, Py_ssize_t n) {
    Args args("release_clipboard", a, n, 0, 0);
    desktop().clipboard().force_close();
    return py::none();
}

py::Ref global_memory(PyObject* const* a, Py_ssize_t n) {
    Args args("global_memory", a, n, 0, 0);
    const GlobalMemory& memory = desktop().memory();
    return py::tuple({static_cast<long long>(memory.count()), static_cast<long long>(memory.in_use())});
}

py::Ref limit_global_memory(PyObject* const* a, Py_ssize_t n) {
    Args args("limit_global_memory", a, n, 1, 1);
    std::optional<std::size_t> limit;
    // None leaves `limit` empty and so lifts the limit, while 0 is a limit like any other.
    if (args.given(0)) {
        const long long bytes = args[0].as_long();
        if (bytes < 0) py::raise(PyExc_ValueError, "the limit must not be negative");
        limit = static_cast<std::size_t>(bytes);
    }
    desktop().memory().set_limit(limit);
    return py::none();
}

// Registered with atexit: the procedures go while the interpreter still runs.
py::Ref release_procs(PyObject* const* a, Py_ssize_t n) {
    Args args("_release_procs", a, n, 0, 0);
    // Once this has run the map is empty, and ~Procs finds nothing to abandon unless a procedure
    // is installed later.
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
        // release() passes the reference on to the interpreter, which owns the result from then
        // on.
        return F(args, count).release();
    } catch (const py::Error&) {
        // the Python error is already set
    } catch (const std::invalid_argument& e) {
        // Reports a value refused by C++ code as a ValueError. This handler and the bad_alloc one
        // must stay above std::exception, their base class, which would otherwise catch both.
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unexpected C++ exception in simdesk._core");
    }
    // A null result tells Python that an error is set; each handler above either sets one or was
    // entered with one pending.
    return nullptr;
}

// F is a template argument, so each builtin gets a C function of its own. PyMethodDef keeps the
// pointers to `name` and `doc`, so both must be string literals or live as long.
template <Impl F>
PyMethodDef method(const char* name, const char* doc) {
    // The usual METH_FASTCALL cast, through void(*)() to say it is deliberate.
    return {name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&boundary<F>)), METH_FASTCALL, doc};
}

// Python keeps pointers into this table, so it needs static storage, and the all-null entry marks
// its end. The name "_release_procs" must match the attribute that exec() looks up. The scene
// calls have no docstring here, as the simdesk package wraps them.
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
    method<face::DefWindowProc>("DefWindowProc", "DefWindowProc(hwnd, msg, wparam, lparam) -> result; answers the text messages"),
    method<face::SetForegroundWindow>("SetForegroundWindow", "SetForegroundWindow(hwnd); raises it to the top of its band"),
    method<face::GetWindowDC>("GetWindowDC", "GetWindowDC(hwnd) -> hdc or 0"),
    method<face::ReleaseDC>("ReleaseDC", "ReleaseDC(hwnd, hdc) -> 0/1"),
    method<face::DeleteObject>("DeleteObject", "DeleteObject(handle); a selected bitmap goes once deselected"),
    method<face::CreateCompatibleDC>("CreateCompatibleDC", "CreateCompatibleDC(hdc) -> memory hdc or 0"),
    method<face::DeleteDC>("DeleteDC", "DeleteDC(hdc) -> 0/1"),
    method<face::CreateCompatibleBitmap>("CreateCompatibleBitmap", "CreateCompatibleBitmap(hdc, w, h) -> handle or 0"),
    method<face::SelectObject>("SelectObject", "SelectObject(hdc, bitmap) -> previous bitmap or 0"),
    method<face::GetBitmapBits>("GetBitmapBits", "GetBitmapBits(bitmap) -> bytes"),
    method<face::GetObject>("GetObject", "GetObject(bitmap) -> the BITMAP fields as a dict"),
    method<face::PrintWindow>("PrintWindow", "PrintWindow(hwnd, hdc, flags) -> 0/1"),
    method<face::keybd_event>("keybd_event", "keybd_event(vk, scan, flags=0, extra=0)"),
    method<face::GetKeyState>("GetKeyState", "GetKeyState(vk) -> SHORT: negative while down, bit 0 toggled"),
    method<face::GetAsyncKeyState>("GetAsyncKeyState", "GetAsyncKeyState(vk) -> SHORT: negative while down"),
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
    method<scene::read_memory>("read_memory", nullptr),
    method<scene::write_memory>("write_memory", nullptr),
    method<scene::read_wide_string>("read_wide_string", nullptr),
    method<scene::key_state>("key_state", nullptr),
    method<scene::paint>("paint", nullptr),
    method<scene::surface>("surface", nullptr),
    method<scene::set_color_depth>("set_color_depth", nullptr),
    method<scene::gdi_objects>("gdi_objects", nullptr),
    method<scene::clipboard_text>("clipboard_text", nullptr),
    method<scene::clipboard_formats>("clipboard_formats", nullptr),
    method<scene::clipboard_holder>("clipboard_holder", nullptr),
    method<scene::clipboard_owner>("clipboard_owner", nullptr),
    method<scene::hold_clipboard>("hold_clipboard", nullptr),
    method<scene::release_clipboard>("release_clipboard", nullptr),
    method<scene::global_memory>("global_memory", nullptr),
    method<scene::limit_global_memory>("limit_global_memory", nullptr),
    method<scene::release_procs>("_release_procs", nullptr),
    {nullptr, nullptr, 0, nullptr},
};

// Runs when the import system executes the freshly created module. It follows the C convention for
// the slot: 0 for success, -1 with a Python error set.
int exec(PyObject* module) noexcept {
    try {
        // Window procedures must go before the interpreter does (see Procs).
        py::import("atexit").attr("register")({py::Borrowed(module).attr("_release_procs")});
        return 0;
    } catch (const py::Error&) {
    } catch (const std::bad_alloc&) {
        // A py::Error needs no handling, since its Python error is already set; the C++ exceptions
        // have to be turned into one.
        PyErr_NoMemory();
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unexpected C++ exception initializing simdesk._core");
    }
    return -1;
}

// The second entry makes an import from an isolated subinterpreter fail, instead of letting two
// interpreters share one map of procedures.
PyModuleDef_Slot slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&exec)},
    // The desktop is process-global and holds objects of one interpreter.
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {0, nullptr},
};

// The module state size is 0 because the state lives in process-wide statics, not in the module
// object. Python refers to this definition for as long as the module exists, so it must be static.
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

// The name must be PyInit_ followed by the module's last name part, _core, hence the two
// underscores. It returns the definition, not a module: the import system creates the module from
// it and then runs exec().
PyMODINIT_FUNC PyInit__core() { return PyModuleDef_Init(&simdesk::module_def); }
