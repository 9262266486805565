/*
 * Records the state of Python functions as flat tuples of owned references and later compares it,
 * by identity, with the live state. `take` flattens each function and the functions in its cells
 * into one list of parts, which `holds` checks. `take_names` starts from those same parts, watches
 * the namespaces behind them and records what each name gives there, for `names_hold` to look up
 * again. Because the tuples own what they record, a recorded object's address cannot be reused by
 * a new object and pass for the old one.
 */
#include "runtime/snapshot.hpp"

#include "runtime/namespaces.hpp"

namespace py::snapshot {
namespace {

// Tuple items must not be null, so None stands in; parts_hold maps the live values the same way
// before comparing pointers.
PyObject* or_none(PyObject* value) { return value ? value : Py_None; }

// (function, code, defaults, kwdefaults, cell contents...), then the same
// for each function a cell holds, a few levels deep.
void add_parts(PyObject* list, PyObject* function, int depth) {
    // Depths 0 to 3 are accepted. The limit also ends the walk for a function whose own cell holds
    // it, which would otherwise recurse forever.
    if (depth > 3) raise(PyExc_RecursionError, "functions nested too deeply in closures");
    PyObject* closure = PyFunction_GetClosure(function);
    Py_ssize_t cells = closure ? PyTuple_GET_SIZE(closure) : 0;
    Ref parts = Ref::steal(PyTuple_New(4 + cells));
    PyTuple_SET_ITEM(parts.get(), 0, Py_NewRef(function));
    PyTuple_SET_ITEM(parts.get(), 1, Py_NewRef(PyFunction_GetCode(function)));
    PyTuple_SET_ITEM(parts.get(), 2, Py_NewRef(or_none(PyFunction_GetDefaults(function))));
    PyTuple_SET_ITEM(parts.get(), 3, Py_NewRef(or_none(PyFunction_GetKwDefaults(function))));
    for (Py_ssize_t i = 0; i < cells; ++i)
        PyTuple_SET_ITEM(parts.get(), 4 + i, Py_NewRef(or_none(PyCell_GET(PyTuple_GET_ITEM(closure, i)))));
    append(list, parts);
    for (Py_ssize_t i = 0; i < cells; ++i)
        if (PyObject* held = PyCell_GET(PyTuple_GET_ITEM(closure, i)); held && PyFunction_Check(held))
            add_parts(list, held, depth + 1);
}

bool parts_hold(PyObject* parts) {
    PyObject* function = PyTuple_GET_ITEM(parts, 0);
    if (PyFunction_GET_CODE(function) != PyTuple_GET_ITEM(parts, 1) ||
        or_none(PyFunction_GET_DEFAULTS(function)) != PyTuple_GET_ITEM(parts, 2) ||
        or_none(PyFunction_GET_KW_DEFAULTS(function)) != PyTuple_GET_ITEM(parts, 3))
        return false;
    // The closure itself cannot be replaced; what its cells hold can.
    PyObject* closure = PyFunction_GET_CLOSURE(function);
    Py_ssize_t cells = closure ? PyTuple_GET_SIZE(closure) : 0;
    // Checked before the loop below, which reads item 4 + i for each cell: two cells need a tuple
    // of six.
    if (PyTuple_GET_SIZE(parts) != 4 + cells) return false;
    for (Py_ssize_t i = 0; i < cells; ++i)
        if (or_none(PyCell_GET(PyTuple_GET_ITEM(closure, i))) != PyTuple_GET_ITEM(parts, 4 + i)) return false;
    return true;
}

}  // namespace

Ref take(std::initializer_list<PyObject*> functions) {
    Ref list = py::list();
    for (PyObject* function : functions) {
        if (!PyFunction_Check(function)) raise(PyExc_TypeError, "a snapshot is of Python functions");
        add_parts(list, function, 0);
    }
    return Ref::steal(PyList_AsTuple(list));
}

bool holds(PyObject* parts) {
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(parts); ++i)
        if (!parts_hold(PyTuple_GET_ITEM(parts, i))) return false;
    return true;
}

Ref take_names(PyObject* parts) {
    Ref names = list();
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(parts); ++i) {
        auto* function = reinterpret_cast<PyFunctionObject*>(PyTuple_GET_ITEM(PyTuple_GET_ITEM(parts, i), 0));
        PyObject* globals = function->func_globals;
        PyObject* builtins = function->func_builtins;
        if (!PyDict_CheckExact(globals) || !PyDict_CheckExact(builtins) || !namespaces::watch(globals) ||
            !namespaces::watch(builtins))
            return Ref();
        // co_names lists attribute names as well as global ones, so a global that merely shares an
        // attribute's name is recorded too.
        Ref code_names = Borrowed(function->func_code).attr("co_names");
        for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(code_names.get()); ++k) {
            PyObject* name = PyTuple_GET_ITEM(code_names.get(), k);
            // Both namespaces are recorded even when the global hides the builtin. For `len`,
            // normally found only in the builtins, the global entry says False and None, the
            // builtin entry True and the function.
            Ref global = get_item(globals, name), builtin = get_item(builtins, name);
            // (namespace, name, found, value): found tells an absent name from one set to None.
            append(names, tuple({globals, name, static_cast<bool>(global), global ? global.get() : Py_None}));
            append(names, tuple({builtins, name, static_cast<bool>(builtin), builtin ? builtin.get() : Py_None}));
        }
    }
    return Ref::steal(PyList_AsTuple(names));
}

bool names_hold(PyObject* names) {
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(names); ++i) {
        PyObject* const* entry = &PyTuple_GET_ITEM(PyTuple_GET_ITEM(names, i), 0);
        // The names are a code object's, exact strings: the lookup runs no
        // Python code.
        PyObject* found = PyDict_GetItemWithError(entry[0], entry[1]);
        if (found == nullptr && PyErr_Occurred()) throw Error{};
        // If a global `len` is defined later, `found` is no longer null while entry[2] is still
        // False, so the names no longer hold.
        if ((found != nullptr) != (entry[2] == Py_True) || (found && found != entry[3])) return false;
    }
    return true;
}

}  // namespace py::snapshot
