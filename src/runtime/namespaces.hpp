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

namespace py::namespaces {

struct Entry {
    PyObject* dict = nullptr;
    PyObject* key = nullptr;
    PyObject* value = nullptr;      // borrowed from `dict`, valid while `version` is current
    PyTypeObject* type = nullptr;   // for an attribute: the type of the object it was read from
    unsigned int type_version = 0;  // that type's version tag then, which any change of the type resets
    uint64_t version = 0;
};

// Plain variables, as the names' table is: a lookup is a few loads and compares.
inline std::array<Entry, 1024> entries;
inline uint64_t version = 1;

inline Entry& entry_for(PyObject* dict, PyObject* key) {
    return entries[((reinterpret_cast<size_t>(dict) ^ reinterpret_cast<size_t>(key)) >> 4) % entries.size()];
}

// Watches `dict` for the current interpreter; false when the interpreter has
// no watcher to spare (its values are then never remembered).
bool watch(PyObject* dict);

// dict[key] as last found there, or null when not remembered.
inline PyObject* find(PyObject* dict, PyObject* key) {
    const Entry& entry = entry_for(dict, key);
    return entry.dict == dict && entry.key == key && entry.version == version ? entry.value : nullptr;
}

// Remembers what a lookup of a watched dict begun at `since` found, unless a
// namespace changed meanwhile (the lookup may run a key's __eq__).
inline void remember(uint64_t since, PyObject* dict, PyObject* key, PyObject* value) {
    if (since == version) entry_for(dict, key) = {dict, key, value, nullptr, 0, version};
}

// `object.name` as last read, or null when not remembered. Only namespaces
// whose attributes are their dict's items are remembered (see `get_attr`):
// for them the dict at the type's dict offset and the type's version say
// whether the read would still find the same value.
inline PyObject* find_attr(PyObject* object, PyObject* name) {
    PyTypeObject* type = Py_TYPE(object);
    if (type->tp_dictoffset <= 0) return nullptr;
    PyObject* dict = *reinterpret_cast<PyObject**>(reinterpret_cast<char*>(object) + type->tp_dictoffset);
    const Entry& entry = entry_for(dict, name);
    bool current = entry.dict == dict && entry.key == name && entry.type == type &&
                   entry.type_version == type->tp_version_tag && entry.version == version;
    return current ? entry.value : nullptr;
}

// `object.name` read as PyObject_GetAttr reads it (a new reference, or null
// with the error set), and remembered when `object` is an exact module or of
// an immutable type with the generic getattr and an instance dict, and the
// name is no dunder and is found on no class of its type.
PyObject* get_attr(PyObject* object, PyObject* name);

}  // namespace py::namespaces
