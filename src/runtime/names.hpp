// The interned string of every name the module reads (attributes, globals,
// keywords, dict keys), found without hashing its text, and attribute access
// by name, through the namespaces' cache (namespaces.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "runtime/handles.hpp"
#include "runtime/namespaces.hpp"

namespace py {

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
// The string of a literal, made once and shared, as a Python constant is.
inline Ref constant(Name text) { return Ref::borrow(text.get()); }
inline Ref get_item(PyObject* mapping, Name key) { return get_item(mapping, key.get()); }
inline void set_item(PyObject* mapping, Name key, PyObject* value) {
    check(PyDict_SetItem(mapping, key, value));
}

template <class Self>
PY_INLINE Ref Operations<Self>::attr(Name name) const {
    return attr(name.get());
}
template <class Self>
PY_INLINE Ref Operations<Self>::attr(PyObject* name) const {
    if (PyObject* value = namespaces::find_attr(ptr(), name)) return Ref::borrow(value);
    return Ref::steal(namespaces::get_attr(ptr(), name));
}
template <class Self>
void Operations<Self>::set_attr(Name name, PyObject* value) const {
    // Straight to the type's setattr, where PyObject_SetAttr ends up once it
    // has interned the name, which a Name is already.
    setattrofunc setattro = Py_TYPE(ptr())->tp_setattro;
    check(setattro ? setattro(ptr(), name, value) : PyObject_SetAttr(ptr(), name, value));
}

}  // namespace py
