// Owned and borrowed references to Python objects, and the few operations
// feature code needs to read like the Python it stands for.
//
// Error model: every operation that can fail checks the C API result and, on
// failure, throws `py::Error` with the Python error still set. The exception
// never leaves C++: the function type's vectorcall (function.cpp) and the module
// exec slot catch it and return the null/-1 the interpreter expects.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <string>
#include <unordered_map>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <type_traits>
#include <utility>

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
class Arg;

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

// Operations shared by owned and borrowed handles; each returns a new owned Ref.
template <class Self>
class Api {
  public:
    Ref attr(const char* name) const;
    Ref attr(PyObject* name) const;
    void set_attr(const char* name, PyObject* value) const;
    Ref item(PyObject* key) const;
    bool truthy() const { return check(PyObject_IsTrue(ptr())) != 0; }
    bool is_none() const { return ptr() == Py_None; }
    long long as_long() const;
    double as_double() const;
    std::string_view utf8() const;  // valid while the object lives

    // Calls the object: `f()`, `f({a, b, py::kw("name", value)})`. Arguments
    // are converted with `py::arg` rules and evaluated left to right.
    Ref operator()(std::initializer_list<Arg> args = {}) const;

    // Python's binary operators, with Python's semantics (any object types).
    // Named rather than overloaded: the implicit PyObject* conversion would make
    // `handle + 1` pointer arithmetic.
    Ref add(PyObject* other) const;
    Ref sub(PyObject* other) const;
    Ref floordiv(PyObject* other) const;
    Ref compare(PyObject* other, int op) const;  // Py_LT, Py_LE, ...

    PyObject* ptr() const { return static_cast<const Self*>(this)->get(); }
    operator PyObject*() const { return ptr(); }  // NOLINT: handles pass as PyObject*
};

// A strong reference, released when the handle goes. Move-only.
class Ref : public Api<Ref> {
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
    ~Ref() {
        // A daemon thread that waits for the interpreter lock while the
        // interpreter exits is ended by unwinding its stack (glibc), without
        // the lock: its references are left to the dying process.
        if (p_ && (!_Py_IsFinalizing() || PyGILState_Check())) Py_DECREF(p_);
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
class Borrowed : public Api<Borrowed> {
  public:
    Borrowed(PyObject* p = nullptr) : p_(p) {}  // NOLINT: implicit from the C API
    Borrowed(const Ref& r) : p_(r.get()) {}     // NOLINT
    PyObject* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    Ref ref() const { return Ref::borrow(p_); }

  private:
    PyObject* p_;
};

inline Ref none() { return Ref::borrow(Py_None); }
inline Ref boolean(bool value) { return Ref::borrow(value ? Py_True : Py_False); }
inline Ref integer(long long value) { return Ref::steal(PyLong_FromLongLong(value)); }
inline Ref floating(double value) { return Ref::steal(PyFloat_FromDouble(value)); }
inline Ref string(std::string_view text) {
    return Ref::steal(PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size())));
}
// The interned string of a name (an attribute, global, keyword or dict key),
// made on first use and then found by its text without building a new string.
// Interned strings are immortal and shared by the whole process, so this
// table owns nothing and needs no module state; the GIL guards it.
inline PyObject* name(const char* text) {
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    static std::unordered_map<std::string, PyObject*, Hash, std::equal_to<>> names;
    std::string_view key(text);
    if (auto found = names.find(key); found != names.end()) return found->second;
    PyObject* interned = check(PyUnicode_InternFromString(text));
    names.emplace(key, interned);
    return interned;
}

// dict[key], or an empty handle when absent; raises only for a failing lookup.
// The value is owned at once: the next Python code (a key's __eq__, a
// finaliser, another thread) may remove it from the dict.
inline Ref get_item(PyObject* mapping, PyObject* key) {
    PyObject* value = PyDict_GetItemWithError(mapping, key);
    if (value == nullptr && PyErr_Occurred()) throw Error{};
    return Ref::borrow(value);
}
inline Ref get_item(PyObject* mapping, const char* key) { return get_item(mapping, name(key)); }
inline Ref import(const char* module) { return Ref::steal(PyImport_ImportModule(module)); }

// Conversion of C++ values into owned Python objects, used by calls and containers.
inline Ref arg(const Ref& value) { return Ref::borrow(value.get()); }
inline Ref arg(Borrowed value) { return Ref::borrow(value.get()); }
inline Ref arg(Ref&& value) { return std::move(value); }
inline Ref arg(PyObject* value) { return Ref::borrow(value); }
inline Ref arg(bool value) { return boolean(value); }
inline Ref arg(int value) { return integer(value); }
inline Ref arg(long value) { return integer(value); }
inline Ref arg(long long value) { return integer(value); }
inline Ref arg(double value) { return floating(value); }
inline Ref arg(const char* value) { return string(value); }

// A keyword argument of a call: `f({x, py::kw("fill", "red")})`.
template <class T>
struct Keyword {
    const char* name;
    T value;
};
template <class T>
Keyword<T> kw(const char* name, T&& value) {
    return {name, std::forward<T>(value)};
}

// One item of a braced argument list. Calls and tuples take their items as
// `{a, b, c}`: C++ evaluates a braced list left to right, as Python evaluates
// a call's arguments, while a plain argument list has no order at all.
class Arg {
  public:
    template <class T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, Arg>)
    Arg(T&& value) : value_(arg(std::forward<T>(value))) {}  // NOLINT: implicit by design
    template <class T>
    Arg(Keyword<T>&& keyword) : value_(arg(std::forward<T>(keyword.value))), keyword_(keyword.name) {}  // NOLINT

    // The list hands out const items; taking the value leaves the item empty.
    Ref take() const { return std::move(value_); }
    const char* keyword() const { return keyword_; }

  private:
    mutable Ref value_;
    const char* keyword_ = nullptr;
};
using Args = std::initializer_list<Arg>;

// `(a, b, c)`
inline Ref tuple(Args items = {}) {
    Ref result = Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
    Py_ssize_t index = 0;
    for (const Arg& item : items) PyTuple_SET_ITEM(result.get(), index++, item.take().release());
    return result;
}

inline Ref dict() { return Ref::steal(PyDict_New()); }
inline void set_item(PyObject* mapping, const char* key, PyObject* value) {
    check(PyDict_SetItem(mapping, name(key), value));
}
inline Ref list() { return Ref::steal(PyList_New(0)); }
inline void append(PyObject* list, PyObject* value) { check(PyList_Append(list, value)); }

// `a, b = value`: exactly N items, with the interpreter's own error messages.
template <size_t N>
std::array<Ref, N> unpack(PyObject* value) {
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

// Calls `callable` with the `leading` positional arguments, then `args`.
inline Ref invoke(PyObject* callable, const Ref* leading, size_t leading_count, Args args) {
    constexpr size_t max_args = 16;
    if (leading_count + args.size() > max_args) raise(PyExc_SystemError, "calls take at most 16 arguments");
    PyObject* values[max_args] = {};
    Ref owned[max_args];
    PyObject* names[max_args];
    size_t count = 0, keywords = 0;
    // Positional arguments first, then keywords, each group in written order.
    for (size_t i = 0; i < leading_count; ++i) values[count++] = leading[i].get();
    for (const Arg& item : args)
        if (!item.keyword()) {
            owned[count] = item.take();
            values[count] = owned[count].get();
            ++count;
        }
    for (const Arg& item : args)
        if (item.keyword()) {
            names[keywords++] = name(item.keyword());
            owned[count] = item.take();
            values[count] = owned[count].get();
            ++count;
        }
    Ref kwnames;
    if (keywords) {
        kwnames = Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(keywords)));
        for (size_t i = 0; i < keywords; ++i) PyTuple_SET_ITEM(kwnames.get(), i, Py_NewRef(names[i]));
    }
    return Ref::steal(PyObject_Vectorcall(callable, values, count - keywords, kwnames.get()));
}

// A callee with its first arguments already read, for helpers that own the
// start of a call and leave the rest to their caller:
// `send_message(call, self, "WM_CHAR")({code, 0})`. Python reads a call's
// callee, then its arguments left to right. Both parts are braced lists, and
// C++ sequences the expression before a call's argument list, so the order
// holds by construction: `py::Partial({callee, first, second})({third})`.
class Partial {
  public:
    explicit Partial(Args callee_then_leading) {
        if (callee_then_leading.size() == 0 || callee_then_leading.size() > 1 + max_leading)
            raise(PyExc_SystemError, "a partial call takes a callee and at most 4 leading arguments");
        const Arg* item = callee_then_leading.begin();
        callee_ = item->take();
        for (++item; item != callee_then_leading.end(); ++item) leading_[count_++] = item->take();
    }
    Ref operator()(Args rest = {}) const { return invoke(callee_, leading_, count_, rest); }

  private:
    static constexpr size_t max_leading = 4;
    Ref callee_;
    Ref leading_[max_leading];
    size_t count_ = 0;
};

// --- implementation of Api -------------------------------------------------

template <class Self>
Ref Api<Self>::operator()(std::initializer_list<Arg> args) const {
    return invoke(ptr(), nullptr, 0, args);
}

template <class Self>
Ref Api<Self>::attr(const char* name) const {
    return Ref::steal(PyObject_GetAttr(ptr(), py::name(name)));
}
template <class Self>
Ref Api<Self>::attr(PyObject* name) const {
    return Ref::steal(PyObject_GetAttr(ptr(), name));
}
template <class Self>
void Api<Self>::set_attr(const char* name, PyObject* value) const {
    check(PyObject_SetAttrString(ptr(), name, value));
}
template <class Self>
Ref Api<Self>::item(PyObject* key) const {
    return Ref::steal(PyObject_GetItem(ptr(), key));
}
template <class Self>
long long Api<Self>::as_long() const {
    long long value = PyLong_AsLongLong(ptr());
    if (value == -1 && PyErr_Occurred()) throw Error{};
    return value;
}
template <class Self>
double Api<Self>::as_double() const {
    double value = PyFloat_AsDouble(ptr());
    if (value == -1.0 && PyErr_Occurred()) throw Error{};
    return value;
}
template <class Self>
std::string_view Api<Self>::utf8() const {
    Py_ssize_t size = 0;
    const char* text = PyUnicode_AsUTF8AndSize(ptr(), &size);
    if (text == nullptr) throw Error{};
    return {text, static_cast<size_t>(size)};
}
template <class Self>
Ref Api<Self>::add(PyObject* other) const {
    return Ref::steal(PyNumber_Add(ptr(), other));
}
template <class Self>
Ref Api<Self>::sub(PyObject* other) const {
    return Ref::steal(PyNumber_Subtract(ptr(), other));
}
template <class Self>
Ref Api<Self>::floordiv(PyObject* other) const {
    return Ref::steal(PyNumber_FloorDivide(ptr(), other));
}
template <class Self>
Ref Api<Self>::compare(PyObject* other, int op) const {
    return Ref::steal(PyObject_RichCompare(ptr(), other, op));
}

}  // namespace py
