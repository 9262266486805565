// Owned and borrowed references to Python objects, the error they unwind
// with, and the values and containers every other part builds on. Nothing
// here remembers anything: the caches live in the layers above
// (names.hpp, call.hpp).
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "runtime/exit.hpp"
#include "runtime/inlining.hpp"

namespace py {

// A Python exception is set; unwinds C++ frames up to the nearest C boundary.
struct Error {};

// Throws `Error` when `result` signals failure (null pointer or -1).
inline PyObject* check(PyObject* result) {
    if (result == nullptr) throw Error{};
    return result;
}
inline int check(int result) {
    if (result == -1) throw Error{};
    return result;
}

// Sets `type(message)` and unwinds.
[[noreturn]] inline void raise(PyObject* type, const char* message) {
    PyErr_SetString(type, message);
    throw Error{};
}

class Ref;
class Borrowed;
class Method;
class Arg;
class Name;

// Runs `body`; a Python exception that is an instance of `type` is discarded,
// any other propagates. Returns whether `body` completed.
template <class Body>
bool suppress(PyObject* type, Body&& body) {
    try {
        body();
        return true;
    } catch (const Error&) {
        if (!PyErr_ExceptionMatches(type)) throw;
        PyErr_Clear();
        return false;
    }
}

// The operations of every handle, owned or borrowed; each returns a new owned Ref.
// Those that read names (`attr`), call (`operator()`, `method`) or compute (`add`)
// are defined by the headers of their concern.
template <class Self>
class Operations {
  public:
    Ref attr(Name name) const;
    Ref attr(PyObject* name) const;
    void set_attr(Name name, PyObject* value) const;
    Ref item(PyObject* key) const;
    bool truthy() const {
        // The common answers without a call; the protocol for everything else.
        if (ptr() == Py_True) return true;
        if (ptr() == Py_False || ptr() == Py_None) return false;
        return check(PyObject_IsTrue(ptr())) != 0;
    }
    bool is_none() const { return ptr() == Py_None; }
    long long as_long() const;
    double as_double() const;
    std::string_view utf8() const;  // valid while the object lives

    // Calls the object: `f()`, `f({a, b, py::kw("name", value)})`. Arguments
    // are converted with `py::arg` rules and evaluated left to right.
    Ref operator()(std::initializer_list<Arg> args = {}) const;

    // `self.name` about to be called: `self.method("hover")({x, y})` is
    // `self.hover(x, y)`, looked up first as Python does, and called as the
    // interpreter calls a method: without making a bound method object.
    Method method(Name name) const;

    // Python's binary operators, with Python's semantics (any object types).
    // Named rather than overloaded: the implicit PyObject* conversion would make
    // `handle + 1` pointer arithmetic.
    Ref add(PyObject* other) const;
    Ref sub(PyObject* other) const;
    Ref floordiv(PyObject* other) const;
    Ref compare(PyObject* other, int op) const;  // Py_LT, Py_LE, ...

    Ref ref() const;  // a new strong reference to the same object
    PyObject* ptr() const { return static_cast<const Self*>(this)->get(); }
    operator PyObject*() const { return ptr(); }  // NOLINT: handles pass as PyObject*
};

// A strong reference, released when the handle goes. Move-only.
class Ref : public Operations<Ref> {
  public:
    Ref() = default;
    Ref(Ref&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Py_XDECREF(p_);
            p_ = std::exchange(other.p_, nullptr);
        }
        return *this;
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    PY_INLINE ~Ref() {
        // The common case inline, the question to the interpreter apart.
        if (p_ == nullptr) return;
        if (!exit_begun.load(std::memory_order_relaxed)) [[likely]] {
            Py_DECREF(p_);
        } else {
            release_at_exit(p_);
        }
    }

    // Takes over a new reference returned by the C API; null means a Python error.
    static Ref steal(PyObject* p) { return Ref(check(p)); }
    // Takes over a new reference that may be null without an error (e.g. PyDict_GetItem misses).
    static Ref steal_or_null(PyObject* p) { return Ref(p); }
    // Adds a strong reference to an object someone else owns.
    static Ref borrow(PyObject* p) {
        Py_XINCREF(p);
        return Ref(p);
    }

    PyObject* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Hands the reference to a caller that will own it (e.g. a C API return value).
    PyObject* release() { return std::exchange(p_, nullptr); }
    void reset() { Py_CLEAR(p_); }

  private:
    explicit Ref(PyObject* p) : p_(p) {}
    PyObject* p_ = nullptr;
};

// A reference owned elsewhere (an argument, a dict entry) that outlives this handle.
class Borrowed : public Operations<Borrowed> {
  public:
    Borrowed(PyObject* p = nullptr) : p_(p) {}  // NOLINT: implicit from the C API
    Borrowed(const Ref& r) : p_(r.get()) {}     // NOLINT
    PyObject* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    PyObject* p_;
};

inline Ref none() { return Ref::borrow(Py_None); }
inline Ref boolean(bool value) { return Ref::borrow(value ? Py_True : Py_False); }
// The interpreter's small ints, from -5 to 256, which every `0` or `1` of
// Python code is: made once by the interpreter for the whole process and
// never freed (immortal), so they are fetched once and kept here. Null for
// other values.
namespace detail {
constexpr long long first_small_int = -5, last_small_int = 256;
inline std::array<PyObject*, last_small_int - first_small_int + 1> small_ints{};
}  // namespace detail

PY_INLINE PyObject* small_int(long long value) {
    using namespace detail;
    if (value < first_small_int || value > last_small_int) return nullptr;
    PyObject*& small = small_ints[static_cast<size_t>(value - first_small_int)];
    if (small == nullptr) [[unlikely]]
        small = check(PyLong_FromLongLong(value));
    return small;
}

inline Ref integer(long long value) {
    if (PyObject* small = small_int(value)) return Ref::borrow(small);
    return Ref::steal(PyLong_FromLongLong(value));
}
inline Ref floating(double value) { return Ref::steal(PyFloat_FromDouble(value)); }
inline Ref string(std::string_view text) {
    return Ref::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}
// dict[key], or an empty handle when absent; raises only for a failing lookup.
// The value is owned at once: the next Python code (a key's __eq__, a
// finaliser, another thread) may remove it from the dict.
inline Ref get_item(PyObject* mapping, PyObject* key) {
    PyObject* value = PyDict_GetItemWithError(mapping, key);
    if (value == nullptr && PyErr_Occurred()) throw Error{};
    return Ref::borrow(value);
}
inline Ref import(const char* module) { return Ref::steal(PyImport_ImportModule(module)); }

inline Ref dict() { return Ref::steal(PyDict_New()); }
// An empty dict with room for `size` items, for a display of known size.
inline Ref dict_sized(Py_ssize_t size) { return Ref::steal(_PyDict_NewPresized(size)); }

// The error being raised, taken from the thread (none is set after it);
// empty when there is none. `restore_error` raises it again.
inline Ref fetch_error() { return Ref::steal_or_null(PyErr_GetRaisedException()); }
inline void restore_error(Ref error) { PyErr_SetRaisedException(error.release()); }
inline Ref list() { return Ref::steal(PyList_New(0)); }
inline void append(PyObject* list, PyObject* value) { check(PyList_Append(list, value)); }

// `a, b = value`: exactly N items, with the interpreter's own error messages.
template <size_t N>
std::array<Ref, N> unpack(PyObject* value) {
    // An exact tuple or list of the right length, as most are, is read in
    // place, as the interpreter reads it; anything else is iterated.
    if ((PyTuple_CheckExact(value) || PyList_CheckExact(value)) && Py_SIZE(value) == static_cast<Py_ssize_t>(N)) {
        PyObject** items = PyTuple_CheckExact(value) ? &PyTuple_GET_ITEM(value, 0) : &PyList_GET_ITEM(value, 0);
        std::array<Ref, N> result;
        for (size_t i = 0; i < N; ++i) result[i] = Ref::borrow(items[i]);
        return result;
    }
    PyObject* iterator = PyObject_GetIter(value);
    if (iterator == nullptr) {
        if (PyErr_ExceptionMatches(PyExc_TypeError) && Py_TYPE(value)->tp_iter == nullptr &&
            !PySequence_Check(value)) {
            PyErr_Format(PyExc_TypeError, "cannot unpack non-iterable %.200s object", Py_TYPE(value)->tp_name);
        }
        throw Error{};
    }
    Ref items = Ref::steal(iterator);
    std::array<Ref, N> result;
    for (size_t i = 0; i < N; ++i) {
        result[i] = Ref::steal_or_null(PyIter_Next(items.get()));
        if (!result[i]) {
            if (PyErr_Occurred()) throw Error{};
            PyErr_Format(PyExc_ValueError, "not enough values to unpack (expected %zu, got %zu)", N, i);
            throw Error{};
        }
    }
    Ref extra = Ref::steal_or_null(PyIter_Next(items.get()));
    if (extra) {
        PyErr_Format(PyExc_ValueError, "too many values to unpack (expected %zu)", N);
        throw Error{};
    }
    if (PyErr_Occurred()) throw Error{};
    return result;
}

template <class Self>
Ref Operations<Self>::ref() const {
    return Ref::borrow(ptr());
}
template <class Self>
Ref Operations<Self>::item(PyObject* key) const {
    return Ref::steal(PyObject_GetItem(ptr(), key));
}
template <class Self>
long long Operations<Self>::as_long() const {
    long long value = PyLong_AsLongLong(ptr());
    if (value == -1 && PyErr_Occurred()) throw Error{};
    return value;
}
template <class Self>
double Operations<Self>::as_double() const {
    double value = PyFloat_AsDouble(ptr());
    if (value == -1.0 && PyErr_Occurred()) throw Error{};
    return value;
}
template <class Self>
std::string_view Operations<Self>::utf8() const {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(ptr(), &size);
    if (text == nullptr) throw Error{};
    return {text, static_cast<size_t>(size)};
}

}  // namespace py
