// Values found in namespaces, remembered until a watched namespace changes:
// a function's module-level names, and attributes read from modules and
// from plain namespace objects (`win32gui.ShowWindow`, `ctypes.windll`).
//
// The interpreter notifies a dict's watchers before each change (and before
// the dict goes), and every notification makes all remembered values stale,
// so a remembered value is never used after its namespace let it go:
// replacing `brelvo.win32gui`, or `win32gui.ShowWindow`, takes effect at the
// next read, as it does for a def.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "runtime/inlining.hpp"

namespace py::namespaces {

struct Entry {
    PyObject* dict = nullptr;
    PyObject* key = nullptr;
    PyObject* value = nullptr;      // borrowed from `dict`, valid while `version` is current
    PyTypeObject* type = nullptr;   // for an attribute: the type of the object it was read from
    unsigned int type_version = 0;  // that type's version tag then, which any change of the type resets
    uint64_t version = 0;
};

// The slot of a table of 2**bits for an address (or two combined):
// multiplied by the golden ratio and cut to its top bits, so that aligned,
// nearby addresses spread over the whole table.
PY_INLINE size_t slot_of(const void* first, const void* second, int bits) {
    size_t key = reinterpret_cast<size_t>(first) ^ reinterpret_cast<size_t>(second);
    return (key * 0x9E3779B97F4A7C15ull) >> (8 * sizeof(size_t) - bits);
}

// Two ways per set, so that two values in use together whose keys hash
// alike do not keep evicting each other. Plain variables, as the names'
// table is: a lookup is a few loads and compares.
inline std::array<Entry, 2048> entries;
inline uint64_t version = 1;

PY_INLINE Entry* set_for(PyObject* dict, PyObject* key) {
    constexpr int set_bits = 10;  // entries.size() / 2 sets
    return &entries[slot_of(dict, key, set_bits) * 2];
}

// Where a value found now goes: the way that holds this key already, else
// one that holds nothing current, else the second way.
inline Entry& way_for(PyObject* dict, PyObject* key) {
    Entry* set = set_for(dict, key);
    for (int way = 0; way < 2; ++way)
        if ((set[way].dict == dict && set[way].key == key) || set[way].version != version) return set[way];
    return set[1];
}

// Watches `dict` for the current interpreter; false when the interpreter has
// no watcher to spare (its values are then never remembered).
bool watch(PyObject* dict);

// dict[key] as last found there, or null when not remembered.
PY_INLINE PyObject* find(PyObject* dict, PyObject* key) {
    const Entry* set = set_for(dict, key);
    for (int way = 0; way < 2; ++way)
        if (set[way].dict == dict && set[way].key == key && set[way].version == version) return set[way].value;
    return nullptr;
}

// Remembers what a lookup of a watched dict begun at `since` found, unless a
// namespace changed meanwhile (the lookup may run a key's __eq__).
inline void remember(uint64_t since, PyObject* dict, PyObject* key, PyObject* value) {
    if (since == version) way_for(dict, key) = {dict, key, value, nullptr, 0, version};
}

// `object.name` as last read, or null when not remembered. Only namespaces
// whose attributes are their dict's items are remembered (see `get_attr`):
// for them the dict at the type's dict offset and the type's version say
// whether the read would still find the same value.
PY_INLINE PyObject* find_attr(PyObject* object, PyObject* name) {
    PyTypeObject* type = Py_TYPE(object);
    if (type->tp_dictoffset <= 0) return nullptr;
    PyObject* dict = *reinterpret_cast<PyObject**>(reinterpret_cast<char*>(object) + type->tp_dictoffset);
    const Entry* set = set_for(dict, name);
    for (int way = 0; way < 2; ++way) {
        const Entry& entry = set[way];
        if (entry.dict == dict && entry.key == name && entry.type == type &&
            entry.type_version == type->tp_version_tag && entry.version == version)
            return entry.value;
    }
    return nullptr;
}

// Remembers `value`, just read as `object.name` by a read begun at `since`,
// when the read will find it in the object's dict for as long as neither the
// dict nor the type changes: when `object` is an exact module or of an
// immutable type with the generic getattr and an instance dict, and the
// name is no dunder and is found on no class of its type.
void remember_dict_attr(uint64_t since, PyObject* object, PyObject* name, PyObject* value);
inline void remember_attr(uint64_t since, PyObject* object, PyObject* name, PyObject* value) {
    // Most objects read have no instance dict at a fixed offset (instances of
    // Python classes keep theirs apart): nothing to remember.
    if (Py_TYPE(object)->tp_dictoffset > 0) remember_dict_attr(since, object, name, value);
}

// Methods of objects that have no instance dict (str, dict, list...): what
// the interpreter's own method lookup finds on the type, remembered by type
// and name for as long as the type's version tag stands, which any change of
// the type or of a base resets. Without an instance dict nothing can shadow
// the type's attribute, so the lookup finds the same unbound method again.
struct MethodEntry {
    PyTypeObject* type = nullptr;
    PyObject* name = nullptr;
    PyObject* method = nullptr;  // borrowed from the type's dict, valid while the version stands
    unsigned int type_version = 0;
};
inline std::array<MethodEntry, 256> method_entries;

PY_INLINE MethodEntry& method_entry(PyTypeObject* type, PyObject* name) {
    constexpr int bits = 8;  // method_entries.size()
    return method_entries[slot_of(type, name, bits)];
}

inline bool has_no_instance_dict(PyTypeObject* type) {
    return type->tp_dictoffset == 0 && !PyType_HasFeature(type, Py_TPFLAGS_MANAGED_DICT);
}

// The unbound method `object.name` found last time, or null when not remembered.
PY_INLINE PyObject* find_method(PyObject* object, PyObject* name) {
    PyTypeObject* type = Py_TYPE(object);
    const MethodEntry& entry = method_entry(type, name);
    if (entry.type == type && entry.name == name && entry.type_version == type->tp_version_tag &&
        has_no_instance_dict(type))
        return entry.method;
    return nullptr;
}

// Remembers `method`, just found unbound on the type of `object` by the
// interpreter's method lookup, when that lookup is the generic one and the
// object can have no instance dict.
void remember_method_of_type(PyObject* object, PyObject* name, PyObject* method);
inline void remember_method(PyObject* object, PyObject* name, PyObject* method) {
    if (has_no_instance_dict(Py_TYPE(object))) remember_method_of_type(object, name, method);
}

// `object.name` read as PyObject_GetAttr reads it (a new reference, or null
// with the error set), and remembered where it can be.
PyObject* get_attr(PyObject* object, PyObject* name);

}  // namespace py::namespaces
