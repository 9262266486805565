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
#include <atomic>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/namespaces.hpp"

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

// Whether this thread may still touch objects. A daemon thread that waits
// for the interpreter lock while the interpreter exits is ended by unwinding
// its stack (glibc), without the lock: its references are left to the dying
// process. Asking the interpreter costs a call, so it is asked only once an
// interpreter has begun to exit (see `make_function_type`).
inline std::atomic<bool> exit_begun{false};
inline bool holds_objects_at_exit() { return !_Py_IsFinalizing() || PyGILState_Check(); }
inline bool holds_objects() { return !exit_begun.load(std::memory_order_relaxed) || holds_objects_at_exit(); }

class Ref;
class Borrowed;
class Method;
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

// The interned string of a name: an attribute, global, keyword or dict key.
//
// A name written as a string literal is checked at compile time and then
// found by its address alone: `call.global("win32gui")`, `self.attr("hwnd")`
// cost no hashing or comparing of text. Other text (`key.c_str()`, a table's
// `const char*`) is found through a small cache by address, confirmed by its
// content. Interned strings are immortal and shared by the whole process, so
// these tables own nothing and need no module state; the GIL guards them.
class Name {
  public:
    template <size_t N>
    consteval Name(const char (&text)[N]) : text_(text), hash_(hash_of(text) | 1) {  // NOLINT
        // Reading the text here proves it constant: only constant text may be
        // found by its address alone.
        if (text[N - 1] != '\0') throw "a name is a null-terminated string";
    }
    // Text that lives anywhere, for a time.
    template <class Text>
        requires(std::is_same_v<std::remove_cvref_t<Text>, const char*> ||
                 std::is_same_v<std::remove_cvref_t<Text>, char*>)
    Name(Text&& text) : text_(text), hash_(0) {}  // NOLINT: implicit by design

    const char* text() const { return text_; }
    PY_INLINE PyObject* get() const { return hash_ ? find_literal() : find_text(); }
    operator PyObject*() const { return get(); }  // NOLINT: a name passes as its string

  private:
    static constexpr size_t hash_of(const char* text) {
        size_t hash = 14695981039346656037ull;  // FNV-1a
        for (; *text; ++text) hash = (hash ^ static_cast<unsigned char>(*text)) * 1099511628211ull;
        return hash;
    }
    PyObject* find_literal() const;
    PyObject* add_literal() const;
    PyObject* find_text() const;

    // Two words, passed in registers: the text, and for a literal its hash
    // (odd, so never 0); 0 for other text.
    const char* text_;
    size_t hash_;
};

// Literals: an open-addressed table by address, one entry per literal, so it
// grows only with the program's text. Plain variables, not function statics:
// a lookup is a load, a mask and (mostly) one comparison.
namespace detail {
struct LiteralEntry {
    const char* text = nullptr;
    PyObject* name = nullptr;
};
inline std::unique_ptr<LiteralEntry[]> literal_table;
inline size_t literal_mask = 0;
inline size_t literal_count = 0;

inline void insert_literal(LiteralEntry* table, size_t mask, size_t hash, const LiteralEntry& entry) {
    size_t i = hash & mask;
    while (table[i].text) i = (i + 1) & mask;
    table[i] = entry;
}
}  // namespace detail

PY_INLINE PyObject* Name::find_literal() const {
    using namespace detail;
    if (LiteralEntry* table = literal_table.get())
        for (size_t i = hash_ & literal_mask; table[i].text; i = (i + 1) & literal_mask)
            if (table[i].text == text_) return table[i].name;
    return add_literal();
}

PY_RARE inline PyObject* Name::add_literal() const {
    using namespace detail;
    PyObject* interned = check(PyUnicode_InternFromString(text_));
    if (2 * (literal_count + 1) > literal_mask + 1) {
        size_t size = literal_table ? 2 * (literal_mask + 1) : 512;
        auto grown = std::make_unique<LiteralEntry[]>(size);
        for (size_t i = 0; literal_table && i <= literal_mask; ++i)
            if (literal_table[i].text)
                insert_literal(grown.get(), size - 1, hash_of(literal_table[i].text) | 1, literal_table[i]);
        literal_table = std::move(grown);
        literal_mask = size - 1;
    }
    insert_literal(literal_table.get(), literal_mask, hash_, {text_, interned});
    ++literal_count;
    return interned;
}

// Other text: its address may later hold other text, so a cached entry
// counts only when its content matches, and a miss replaces it. Two ways
// per set, the one used last first: texts used together stay found, instead
// of evicting each other by the chance of their addresses (and being
// interned again at every use). The length, given by the caller, is known at
// compile time for a literal: its content is then compared in place.
namespace detail {
struct TextEntry {
    const char* address = nullptr;
    const char* text = nullptr;  // the interned string's own, immortal
    size_t length = 0;
    PyObject* name = nullptr;
};
constexpr int text_set_bits = 8;
inline std::array<TextEntry, 2 << text_set_bits> text_entries;

PY_RARE inline PyObject* add_text(TextEntry* ways, const char* text, size_t length) {
    PyObject* interned = check(PyUnicode_InternFromString(text));
    const char* own_text = PyUnicode_AsUTF8(interned);
    if (own_text == nullptr) throw Error{};
    ways[1] = ways[0];
    ways[0] = {text, own_text, length, interned};
    return interned;
}

PY_INLINE PyObject* find_text(const char* text, size_t length) {
    TextEntry* ways = &text_entries[2 * namespaces::slot_of(text, nullptr, text_set_bits)];
    for (int way = 0; way < 2; ++way)
        if (ways[way].address == text && ways[way].length == length &&
            std::memcmp(ways[way].text, text, length) == 0) {
            if (way == 1) std::swap(ways[0], ways[1]);
            return ways[0].name;
        }
    return add_text(ways, text, length);
}
}  // namespace detail

PY_OUT_OF_LINE inline PyObject* Name::find_text() const { return detail::find_text(text_, std::strlen(text_)); }

// The interned string of a name, for code that needs the object itself.
inline PyObject* name(Name text) { return text.get(); }

// Operations shared by owned and borrowed handles; each returns a new owned Ref.
template <class Self>
class Api {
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
    PY_RARE static void release_at_exit(PyObject* p) {
        if (holds_objects_at_exit()) Py_DECREF(p);
    }
    PyObject* p_ = nullptr;
};

// A reference owned elsewhere (an argument, a dict entry) that outlives this handle.
class Borrowed : public Api<Borrowed> {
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
// The string of a literal, made once and shared, as a Python constant is.
inline Ref constant(Name text) { return Ref::borrow(text.get()); }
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
inline Ref get_item(PyObject* mapping, Name key) { return get_item(mapping, key.get()); }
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

inline Ref dict() { return Ref::steal(PyDict_New()); }

// One entry of a dict display: `{"key", value}`.
struct DictEntry {
    Name key;
    Arg value;
};

// `{"a": x, "b": y}`: values evaluated left to right, keys kept in written
// order, the table sized once for all of them.
inline Ref dict(std::initializer_list<DictEntry> entries) {
    Ref result = Ref::steal(_PyDict_NewPresized(static_cast<Py_ssize_t>(entries.size())));
    for (const DictEntry& entry : entries) check(PyDict_SetItem(result.get(), entry.key, entry.value.get()));
    return result;
}
inline void set_item(PyObject* mapping, Name key, PyObject* value) {
    check(PyDict_SetItem(mapping, key, value));
}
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

// --- implementation of Api -------------------------------------------------

template <class Self>
Ref Api<Self>::ref() const {
    return Ref::borrow(ptr());
}

template <class Self>
Ref Api<Self>::operator()(std::initializer_list<Arg> args) const {
    return invoke(ptr(), nullptr, 0, args);
}
template <class Self>
Method Api<Self>::method(Name name) const {
    return Method(ptr(), name);
}

template <class Self>
PY_INLINE Ref Api<Self>::attr(Name name) const {
    return attr(name.get());
}
template <class Self>
PY_INLINE Ref Api<Self>::attr(PyObject* name) const {
    if (PyObject* value = namespaces::find_attr(ptr(), name)) return Ref::borrow(value);
    return Ref::steal(namespaces::get_attr(ptr(), name));
}
template <class Self>
void Api<Self>::set_attr(Name name, PyObject* value) const {
    // Straight to the type's setattr, where PyObject_SetAttr ends up once it
    // has interned the name, which a Name is already.
    setattrofunc setattro = Py_TYPE(ptr())->tp_setattro;
    check(setattro ? setattro(ptr(), name, value) : PyObject_SetAttr(ptr(), name, value));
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
// Both values are exact ints of one machine word, as most coordinates are:
// the interpreter's own fast case. Everything else (floats, bools and other
// int subclasses, huge ints, objects with operators of their own) takes the
// generic protocol, with its exact results and errors.
inline bool small_ints(PyObject* a, PyObject* b, Py_ssize_t& x, Py_ssize_t& y) {
    if (!PyLong_CheckExact(a) || !PyLong_CheckExact(b)) return false;
    auto* long_a = reinterpret_cast<PyLongObject*>(a);
    auto* long_b = reinterpret_cast<PyLongObject*>(b);
    if (!PyUnstable_Long_IsCompact(long_a) || !PyUnstable_Long_IsCompact(long_b)) return false;
    // Compact values have at most 30 bits: their sums and quotients fit.
    x = PyUnstable_Long_CompactValue(long_a);
    y = PyUnstable_Long_CompactValue(long_b);
    return true;
}

inline bool compare_values(Py_ssize_t x, Py_ssize_t y, int op) {
    switch (op) {
        case Py_LT: return x < y;
        case Py_LE: return x <= y;
        case Py_EQ: return x == y;
        case Py_NE: return x != y;
        case Py_GT: return x > y;
        default: return x >= y;  // Py_GE
    }
}

template <class Self>
Ref Api<Self>::add(PyObject* other) const {
    Py_ssize_t x, y;
    if (small_ints(ptr(), other, x, y)) return integer(x + y);
    return Ref::steal(PyNumber_Add(ptr(), other));
}
template <class Self>
Ref Api<Self>::sub(PyObject* other) const {
    Py_ssize_t x, y;
    if (small_ints(ptr(), other, x, y)) return integer(x - y);
    return Ref::steal(PyNumber_Subtract(ptr(), other));
}
template <class Self>
Ref Api<Self>::floordiv(PyObject* other) const {
    Py_ssize_t x, y;
    if (small_ints(ptr(), other, x, y) && y != 0) {
        Py_ssize_t quotient = x / y;
        if (x % y != 0 && (x < 0) != (y < 0)) --quotient;  // toward minus infinity, as Python rounds
        return integer(quotient);
    }
    return Ref::steal(PyNumber_FloorDivide(ptr(), other));
}
template <class Self>
Ref Api<Self>::compare(PyObject* other, int op) const {
    Py_ssize_t x, y;
    if (small_ints(ptr(), other, x, y)) return boolean(compare_values(x, y, op));
    return Ref::steal(PyObject_RichCompare(ptr(), other, op));
}

}  // namespace py
