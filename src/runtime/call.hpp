// The call idiom: braced argument lists evaluated left to right, as Python
// evaluates a call's arguments, calls straight to the callee's vectorcall, and
// methods looked up as the interpreter looks up a method it is about to call.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "runtime/names.hpp"

namespace py {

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
    Name name;
    T value;
};
template <class T>
Keyword<T> kw(Name name, T&& value) {
    return {name, std::forward<T>(value)};
}

// One item of a braced argument list. Calls and tuples take their items as
// `{a, b, c}`: C++ evaluates a braced list left to right, as Python evaluates
// a call's arguments, while a plain argument list has no order at all.
class Arg {
  public:
    template <class T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, Arg> && !std::is_array_v<std::remove_reference_t<T>>)
    Arg(T&& value) : value_(arg(std::forward<T>(value)).release()), owned_(true) {}  // NOLINT: implicit by design
    // Immortal values (small ints, True and False, the interned string of a
    // literal) need no reference of their own, as the interpreter's constants
    // need none.
    Arg(int value) : Arg(static_cast<long long>(value)) {}   // NOLINT
    Arg(long value) : Arg(static_cast<long long>(value)) {}  // NOLINT
    Arg(long long value) : value_(small_int(value)), owned_(value_ == nullptr) {  // NOLINT
        if (owned_) value_ = check(PyLong_FromLongLong(value));
    }
    Arg(bool value) : value_(value ? Py_True : Py_False), owned_(false) {}  // NOLINT
    // Constant text (a literal) is one string object, made once, as a Python
    // constant is; other text (`const char*`, a char buffer) makes a new
    // string each time.
    template <size_t N>
    Arg(const char (&text)[N]) : value_(detail::find_text(text, std::strlen(text))), owned_(false) {}  // NOLINT
    template <size_t N>
    Arg(char (&text)[N]) : value_(string(text).release()), owned_(true) {}  // NOLINT
    template <class T>
    Arg(Keyword<T>&& keyword) : Arg(std::forward<T>(keyword.value)) {  // NOLINT
        keyword_ = keyword.name.get();
    }
    Arg(const Arg&) = delete;
    Arg& operator=(const Arg&) = delete;
    ~Arg() {
        if (owned_) Ref::steal_or_null(value_);
    }

    // The list hands out const items; taking the value leaves the item empty.
    Ref take() const {
        PyObject* value = std::exchange(value_, nullptr);
        return owned_ ? Ref::steal_or_null(value) : Ref::borrow(value);
    }
    // The value, still held by the item: the list lives until the end of
    // the full expression that wrote it, which includes the call.
    PyObject* get() const { return value_; }
    PyObject* keyword() const { return keyword_; }

  private:
    mutable PyObject* value_;
    bool owned_;
    PyObject* keyword_ = nullptr;  // interned: immortal
};
using Args = std::initializer_list<Arg>;

// `(a, b, c)`
inline Ref tuple(Args items = {}) {
    Ref result = Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(items.size())));
    Py_ssize_t index = 0;
    for (const Arg& item : items) PyTuple_SET_ITEM(result.get(), index++, item.take().release());
    return result;
}

// One entry of a dict display: `{"key", value}`.
struct DictEntry {
    Name key;
    Arg value;
};

// `{"a": x, "b": y}`: values evaluated left to right, keys kept in written
// order, the table sized once for all of them.
inline Ref dict(std::initializer_list<DictEntry> entries) {
    Ref result = dict_sized(static_cast<Py_ssize_t>(entries.size()));
    for (const DictEntry& entry : entries) check(PyDict_SetItem(result.get(), entry.key, entry.value.get()));
    return result;
}

// Calls `callable` with the `leading` positional arguments, then `args`.
inline Ref invoke(PyObject* callable, PyObject* const* leading, size_t leading_count, Args args) {
    constexpr size_t max_args = 16;
    if (leading_count + args.size() > max_args) raise(PyExc_SystemError, "calls take at most 16 arguments");
    // values[0] is free for the callee: a bound method puts its self there
    // instead of copying the arguments (PY_VECTORCALL_ARGUMENTS_OFFSET).
    PyObject* values[1 + max_args];
    size_t count = 0, keywords = 0;
    PyObject** next = values + 1;
    // Positional arguments first, then keywords, each group in written order.
    // The names go straight into the call's tuple: a recursion through the
    // module nests this frame, so it keeps no array of them.
    for (size_t i = 0; i < leading_count; ++i) next[count++] = leading[i];
    for (const Arg& item : args) {
        if (item.keyword())
            ++keywords;
        else
            next[count++] = item.get();
    }
    Ref kwnames;
    if (keywords) {
        kwnames = Ref::steal(PyTuple_New(static_cast<Py_ssize_t>(keywords)));
        Py_ssize_t name = 0;
        for (const Arg& item : args)
            if (item.keyword()) {
                PyTuple_SET_ITEM(kwnames.get(), name++, Py_NewRef(item.keyword()));
                next[count++] = item.get();
            }
    }
    size_t positional = (count - keywords) | PY_VECTORCALL_ARGUMENTS_OFFSET;
    // Straight to the callee's vectorcall where it has one, as the
    // interpreter's own calls go; the rest through the tp_call protocol.
    vectorcallfunc vectorcall = PyVectorcall_Function(callable);
    return Ref::steal(vectorcall ? vectorcall(callable, next, positional, kwnames.get())
                                 : PyObject_Vectorcall(callable, next, positional, kwnames.get()));
}

// A method of an object, looked up as the interpreter looks up a method it is
// about to call: a function found on the type comes back unbound, with the
// object to pass as its first argument, so no bound method is made.
class Method {
  public:
    Method(PyObject* self, PyObject* name) {
        // A function of a module or plain namespace object is an item of its
        // dict: remembered as the object's other attributes are.
        if (PyObject* remembered = namespaces::find_attr(self, name)) {
            callable_ = Ref::borrow(remembered);
            return;
        }
        // A method of an object without an instance dict (`text.lower`) is
        // remembered by its type.
        if (PyObject* remembered = namespaces::find_method(self, name)) {
            callable_ = Ref::borrow(remembered);
            self_ = Ref::borrow(self);
            return;
        }
        const uint64_t since = namespaces::version;
        PyObject* found = nullptr;
        bool unbound = _PyObject_GetMethod(self, name, &found) == 1;
        callable_ = Ref::steal(found);
        if (unbound) {
            self_ = Ref::borrow(self);
            namespaces::remember_method(self, name, found);
        } else {
            namespaces::remember_attr(since, self, name, found);
        }
    }
    Ref operator()(Args args = {}) const {
        PyObject* self = self_.get();
        return self ? invoke(callable_, &self, 1, args) : invoke(callable_, nullptr, 0, args);
    }
    // The function found on the type, to be called with the object first;
    // null when the attribute was found anywhere else.
    PyObject* unbound() const { return self_ ? callable_.get() : nullptr; }

  private:
    Ref callable_;
    Ref self_;
};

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
    Ref operator()(Args rest = {}) const {
        PyObject* leading[max_leading];
        for (size_t i = 0; i < count_; ++i) leading[i] = leading_[i].get();
        return invoke(callee_, leading, count_, rest);
    }

  private:
    static constexpr size_t max_leading = 4;
    Ref callee_;
    Ref leading_[max_leading];
    size_t count_ = 0;
};

template <class Self>
Ref Operations<Self>::operator()(std::initializer_list<Arg> args) const {
    return invoke(ptr(), nullptr, 0, args);
}
template <class Self>
Method Operations<Self>::method(Name name) const {
    return Method(ptr(), name);
}

}  // namespace py
