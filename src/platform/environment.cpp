#include "platform/environment.hpp"

#include "module/module.hpp"
#include "runtime/snapshot.hpp"

namespace brelvo::environment {
namespace {

// Checks again, after a change to os.environ's class or to a watched
// namespace, that the class's __getitem__ and get are still the functions of
// start-up and that the names they read still find what they found; then
// takes the class's new version tag. Undoing a change (a test's patch) so
// finds the read as it was at start-up again. The keys encoded so far stand:
// each was encoded while everything the encoding runs was as at start-up.
PY_OUT_OF_LINE bool check_again(ModuleState& state, PyTypeObject* type) {
    const uint64_t since = py::namespaces::version;
    py::Borrowed cls(reinterpret_cast<PyObject*>(type));
    const py::Ref names = py::Ref::borrow(state.environ_names);
    if (!names || cls.attr("__getitem__").get() != state.environ_getitem ||
        cls.attr("get").get() != state.environ_get || !py::snapshot::names_hold(names) ||
        !PyUnstable_Type_AssignVersionTag(type) || since != py::namespaces::version)
        return false;
    state.environ_type_version = type->tp_version_tag;
    state.environ_checked_at = py::namespaces::version;
    return true;
}

// Whether os.environ is of its class as at start-up, whose __getitem__ and
// the get it inherits are unchanged (any change to the class or a base gives
// it another version tag) and read the same names as at start-up. Only then
// is reading its attributes free of side effects.
bool of_class_as_at_start_up(ModuleState& state, py::Borrowed variables) {
    PyTypeObject* type = Py_TYPE(variables);
    if (state.environ_type == nullptr || reinterpret_cast<PyObject*>(type) != state.environ_type) return false;
    if (type->tp_version_tag == state.environ_type_version && state.environ_checked_at == py::namespaces::version)
        return true;
    return check_again(state, type);
}

// Whether `name` is known not to be in `variables` (os.environ, of its class
// as at start-up; `environ` itself is a macro of the Windows C run time), as
// the ordinary read would find: false whenever that read might do anything
// but miss. `get` is what `variables.get` finds on the type, or null.
bool known_unset(ModuleState& state, py::Borrowed variables, PyObject* get, py::Name name) {
    // No `get` of the object's own in front of the class's, and the functions
    // the read runs (get, __getitem__, the key encoding) with their code,
    // defaults and closures as at start-up.
    if (get == nullptr || get != state.environ_get || !py::snapshot::holds(state.environ_parts)) return false;
    // `self._data[self.encodekey(key)]`, the read __getitem__ makes, with the
    // same encoding function: its result for each name is kept. The state's
    // values are held across the Python code an encoding runs.
    const py::Ref encodekey = py::Ref::borrow(state.encodekey), encoded = py::Ref::borrow(state.encoded_names);
    py::Ref data = variables.attr("_data");
    if (!encodekey || !encoded || !PyDict_CheckExact(data.get()) ||
        variables.attr("encodekey").get() != encodekey.get())
        return false;
    py::Ref key = py::get_item(encoded, name);
    if (!key) {
        key = encodekey({name.get()});
        // Only keys whose comparisons run no Python code are kept.
        if (!PyUnicode_CheckExact(key.get()) && !PyBytes_CheckExact(key.get())) return false;
        py::set_item(encoded, name, key);
    }
    return !py::get_item(data, key.get());
}

}  // namespace

void capture(PyObject* module) {
    ModuleState& state = state_of(module);
    try {
        py::Borrowed os(state.os);
        py::Ref variables = os.attr("environ");
        PyTypeObject* type = Py_TYPE(variables);
        if (reinterpret_cast<PyObject*>(type) != os.attr("_Environ").get() || !PyUnstable_Type_AssignVersionTag(type))
            return;
        py::Borrowed cls(reinterpret_cast<PyObject*>(type));
        py::Ref environ_get = py::Ref::borrow(variables.method("get").unbound());
        py::Ref getitem = cls.attr("__getitem__");
        py::Ref encodekey = variables.attr("encodekey");
        py::Ref getenv = os.attr("getenv");
        for (PyObject* function : {environ_get.get(), getitem.get(), encodekey.get(), getenv.get()})
            if (function == nullptr || !PyFunction_Check(function)) return;
        if (PyFunction_GetGlobals(getenv) != PyModule_GetDict(os)) return;
        py::Ref environ_parts = py::snapshot::take({environ_get, getitem, encodekey});
        py::Ref getenv_parts = py::snapshot::take({getenv});
        py::Ref all_parts = py::Ref::steal(PySequence_Concat(environ_parts, getenv_parts));
        py::Ref names = py::snapshot::take_names(all_parts);
        if (!names) return;
        state.encoded_names = py::dict().release();
        state.encodekey = encodekey.release();
        state.environ_get = environ_get.release();
        state.environ_getitem = getitem.release();
        state.getenv = getenv.release();
        state.environ_parts = environ_parts.release();
        state.getenv_parts = getenv_parts.release();
        state.environ_names = names.release();
        state.environ_type = Py_NewRef(reinterpret_cast<PyObject*>(type));
        state.environ_type_version = type->tp_version_tag;
        state.environ_checked_at = py::namespaces::version;
    } catch (const py::Error&) {
        PyErr_Clear();  // an os without them: every read is an ordinary one
    }
}

py::Ref get(py::Call& call, py::Name name) {
    ModuleState& state = state_of(call.module());
    py::Ref variables = py::state_value(state.os).attr("environ");
    py::Method get = variables.method("get");  // first, as Python looks it up
    if (of_class_as_at_start_up(state, variables) && known_unset(state, variables, get.unbound(), name))
        return py::none();
    return get({name.get()});
}

py::Ref getenv(py::Call& call, py::Name name) {
    ModuleState& state = state_of(call.module());
    py::Ref os = py::state_value(state.os);
    py::Ref getenv = os.attr("getenv");
    // os's own getenv is `environ.get(key, default)`, `environ` being os's.
    if (getenv.get() == state.getenv && py::snapshot::holds(state.getenv_parts)) {
        py::Ref variables = os.attr("environ");
        if (of_class_as_at_start_up(state, variables) &&
            known_unset(state, variables, variables.method("get").unbound(), name))
            return py::none();
    }
    return getenv({name.get()});
}

}  // namespace brelvo::environment
