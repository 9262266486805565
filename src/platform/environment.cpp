#include "platform/environment.hpp"

#include "module/module.hpp"

namespace brelvo::environment {
namespace {

// Whether os.environ is still of its class as it was at start-up: its
// __getitem__ and the get it inherits unchanged (any change to the class or
// a base gives it another version tag). Only then is reading its attributes
// free of side effects.
bool of_class_as_at_start_up(const ModuleState& state, py::Borrowed variables) {
    PyTypeObject* type = Py_TYPE(variables);
    return state.environ_type != nullptr && reinterpret_cast<PyObject*>(type) == state.environ_type &&
           type->tp_version_tag == state.environ_type_version;
}

// Whether `name` is known not to be in `variables` (os.environ, of its class
// as at start-up; `environ` itself is a macro of the Windows C run time), as
// the ordinary read would find: false whenever that read might do anything
// but miss. `get` is what `variables.get` finds on the type, or null.
bool known_unset(ModuleState& state, py::Borrowed variables, PyObject* get, py::Name name) {
    // No `get` of the object's own in front of the class's.
    if (get == nullptr || get != state.environ_get) return false;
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
        py::Ref environ_get = py::Ref::borrow(variables.method("get").unbound());
        py::Ref getenv = os.attr("getenv");
        if (!environ_get || !PyFunction_Check(getenv.get()) || PyFunction_GetGlobals(getenv) != PyModule_GetDict(os))
            return;
        state.encoded_names = py::dict().release();
        state.encodekey = variables.attr("encodekey").release();
        state.environ_get = environ_get.release();
        state.getenv = getenv.release();
        state.environ_type = Py_NewRef(reinterpret_cast<PyObject*>(type));
        state.environ_type_version = type->tp_version_tag;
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
    if (getenv.get() == state.getenv) {
        py::Ref variables = os.attr("environ");
        if (of_class_as_at_start_up(state, variables) &&
            known_unset(state, variables, variables.method("get").unbound(), name))
            return py::none();
    }
    return getenv({name.get()});
}

}  // namespace brelvo::environment
