#include "runtime/namespaces.hpp"

#include <utility>
#include <vector>

namespace py::namespaces {
namespace {

int changed(PyDict_WatchEvent, PyObject*, PyObject*, PyObject*) {
    ++version;
    return 0;
}

// One watcher per interpreter, by its id (never reused, unlike its address).
int watcher_id() {
    static std::vector<std::pair<int64_t, int>> watchers;
    int64_t interpreter = PyInterpreterState_GetID(PyInterpreterState_Get());
    for (const auto& [owner, id] : watchers)
        if (owner == interpreter) return id;
    int id = PyDict_AddWatcher(changed);
    if (id >= 0) watchers.push_back({interpreter, id});
    return id;
}

// Objects whose attributes, for a name no class of their type has, are the
// items of their instance dict and nothing else: exact modules (a module's
// __getattr__ runs only for names its dict lacks), and instances of types
// that use the generic getattr and cannot be given class attributes.
bool attributes_are_items(PyTypeObject* type) {
    if (type == &PyModule_Type) return true;
    return PyType_HasFeature(type, Py_TPFLAGS_IMMUTABLETYPE) && type->tp_getattro == PyObject_GenericGetAttr &&
           type->tp_dictoffset > 0;
}

// An exact str that is interned, and so never freed: entries are found by
// the address of their name.
bool interned(PyObject* name) { return PyUnicode_CheckExact(name) && PyUnicode_CHECK_INTERNED(name); }

// `__name__`: special names are left to the type's rules.
bool dunder(PyObject* name) {
    Py_ssize_t length = PyUnicode_GET_LENGTH(name);
    auto at = [&](Py_ssize_t i) { return PyUnicode_READ_CHAR(name, i); };
    return length >= 4 && at(0) == '_' && at(1) == '_' && at(length - 2) == '_' && at(length - 1) == '_';
}

// Whether a class of `type`'s MRO has `name`; errors count as found.
bool on_type(PyTypeObject* type, PyObject* name) {
    PyObject* mro = type->tp_mro;
    if (mro == nullptr) return true;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(mro); ++i) {
        PyObject* dict = PyType_GetDict(reinterpret_cast<PyTypeObject*>(PyTuple_GET_ITEM(mro, i)));
        int found = dict ? PyDict_Contains(dict, name) : -1;
        Py_XDECREF(dict);
        if (found != 0) {
            if (found < 0) PyErr_Clear();
            return true;
        }
    }
    return false;
}

// What PyObject_GetAttr adds to an AttributeError that does not say yet
// which attribute of which object was missing: its `name` and `obj`, which
// tracebacks use to suggest a name.
PY_RARE void name_attribute_error(PyObject* object, PyObject* name) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return;
    PyObject* error = PyErr_GetRaisedException();
    auto unset = [&](const char* attribute) {
        PyObject* value = PyObject_GetAttrString(error, attribute);
        bool result = value == Py_None;
        Py_XDECREF(value);
        return result;
    };
    if (PyErr_GivenExceptionMatches(error, PyExc_AttributeError) && unset("name") && unset("obj")) {
        if (PyObject_SetAttrString(error, "name", name) < 0 || PyObject_SetAttrString(error, "obj", object) < 0) {
            Py_DECREF(error);
            return;
        }
    }
    PyErr_Clear();
    PyErr_SetRaisedException(error);
}

}  // namespace

bool watch(PyObject* dict) {
    int id = watcher_id();
    if (id < 0 || PyDict_Watch(id, dict) < 0) {
        PyErr_Clear();
        return false;
    }
    return true;
}

void remember_dict_attr(uint64_t since, PyObject* object, PyObject* name, PyObject* value) {
    PyTypeObject* type = Py_TYPE(object);
    if (!attributes_are_items(type) || !interned(name) || dunder(name)) return;
    PyObject* dict = *reinterpret_cast<PyObject**>(reinterpret_cast<char*>(object) + type->tp_dictoffset);
    unsigned int type_version = type->tp_version_tag;
    if (dict == nullptr || type_version == 0 || !watch(dict) || on_type(type, name)) return;
    PyObject* found = PyDict_GetItemWithError(dict, name);
    if (found == nullptr) PyErr_Clear();
    // Either lookup may have run Python code (a key's __eq__).
    if (found != value || since != version || type->tp_version_tag != type_version) return;
    way_for(dict, name) = {dict, name, value, type, type_version, version};
}

void remember_method_of_type(PyObject* object, PyObject* name, PyObject* method) {
    PyTypeObject* type = Py_TYPE(object);
    // Version 0 is no version: the type is not tagged (yet, or any more).
    if (type->tp_getattro != PyObject_GenericGetAttr || type->tp_version_tag == 0 || !interned(name) ||
        !PyType_HasFeature(Py_TYPE(method), Py_TPFLAGS_METHOD_DESCRIPTOR))
        return;
    method_entry(type, name) = {type, name, method, type->tp_version_tag};
}

PyObject* get_attr(PyObject* object, PyObject* name) {
    // Straight to the type's getattr, where PyObject_GetAttr would end up.
    getattrofunc getattro = Py_TYPE(object)->tp_getattro;
    if (getattro == nullptr || !PyUnicode_Check(name)) return PyObject_GetAttr(object, name);
    const uint64_t since = version;
    PyObject* value = getattro(object, name);
    if (value == nullptr) {
        name_attribute_error(object, name);
        return nullptr;
    }
    remember_attr(since, object, name, value);
    return value;
}

}  // namespace py::namespaces
