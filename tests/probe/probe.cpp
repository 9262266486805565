// A test-only module: functions of every parameter kind, built with the
// runtime, so the tests can bind calls against Python's own `def`s.
#include <new>

#include "runtime/classes.hpp"
#include "runtime/finally.hpp"

namespace {

// Per-module state, zeroed by the interpreter before exec_probe fills it. The pointer owns one
// reference, which clear() gives up.
struct ProbeState {
    PyObject* function_type;
};

ProbeState& state_of(PyObject* module) { return *static_cast<ProbeState*>(PyModule_GetState(module)); }

// Returns the bound values as a tuple, in parameter order.
template <size_t N>
py::Ref bound(py::Call& call) {
    // A new tuple's slots start out null and PyTuple_SET_ITEM steals a reference, so each value is
    // released into its slot. N must equal the number of parameters in the spec that uses this
    // body.
    py::Ref values = py::Ref::steal(PyTuple_New(N));
    for (size_t i = 0; i < N; ++i) PyTuple_SET_ITEM(values.get(), static_cast<Py_ssize_t>(i), call[i].ref().release());
    return values;
}

const py::FunctionSpec everything_spec{
    "everything",
    "Binds every kind of parameter.",
    {{"a", "int"},
     {"b", nullptr, "2"},
     {"args", "str", nullptr, py::Kind::VarPositional},
     {"c", nullptr, nullptr, py::Kind::KeywordOnly},
     {"d", "float", "4", py::Kind::KeywordOnly},
     {"kwargs", nullptr, nullptr, py::Kind::VarKeyword}},
    bound<6>,
    "tuple",
};

const py::FunctionSpec keyword_only_spec{
    "keyword_only",
    nullptr,
    {{"a"}, {"b", nullptr, nullptr, py::Kind::KeywordOnly}, {"c", nullptr, "3", py::Kind::KeywordOnly}},
    bound<3>,
};

// Index 0 is the single element of the captures tuple that make_nested passes to make_closure.
py::Ref first_captured(py::Call& call) { return call.captured(0).ref(); }

const py::FunctionSpec nested_spec{"nested", nullptr, {}, first_captured};

// make_closure(value): a nested function that returns `value`.
py::Ref make_nested(py::Call& call) {
    py::Ref function_type = py::state_value(state_of(call.module()).function_type);
    return py::make_closure(function_type, call.module(), nested_spec,
                            "make_nested.<locals>.nested", py::tuple({call[0]}));
}

const py::FunctionSpec make_nested_spec{"make_nested", nullptr, {{"value"}}, make_nested};

// Runs `body`: a callable, or "bad_alloc" for a C++ error without a Python one.
void run_body(py::Borrowed body) {
    // The string check comes first, so a callable's own `__eq__` is not run by the comparison.
    if (PyUnicode_Check(body.get()) && body.compare(py::name("bad_alloc"), Py_EQ).truthy()) throw std::bad_alloc();
    body();
}

// with_cleanups(releases, body): registers each release (run as a body is) in order, then runs the body.
py::Ref run_with_cleanups(py::Call& call) {
    py::Borrowed releases = call[0], body = call[1];
    py::with_cleanups([&](py::Cleanups& cleanups) {
        // A list or tuple comes back as itself, another iterable as a new list. Items are borrowed
        // from it, and `items` dies with this lambda, so each cleanup holds its own reference to
        // the release it will run.
        py::Ref items = py::Ref::steal(PySequence_Fast(releases, "releases must be a sequence"));
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.get()); ++i)
            cleanups.push([release = py::Ref::borrow(PySequence_Fast_GET_ITEM(items.get(), i))] { run_body(release); });
        run_body(body);
    });
    return py::none();
}

const py::FunctionSpec with_cleanups_spec{"with_cleanups", nullptr, {{"releases"}, {"body"}}, run_with_cleanups};

// try_finally(body, cleanup)
py::Ref run_try_finally(py::Call& call) {
    py::Borrowed body = call[0], cleanup = call[1];
    // Only the body goes through run_body; the cleanup is called directly, so the string
    // "bad_alloc" has no special meaning there.
    py::try_finally([&] { run_body(body); }, [&] { cleanup(); });
    return py::none();
}

const py::FunctionSpec try_finally_spec{"try_finally", nullptr, {{"body"}, {"cleanup"}}, run_try_finally};

int exec_probe(PyObject* module) {
    try {
        // This must precede the loop, which reads the type from the state. release() hands the
        // reference over to the state.
        state_of(module).function_type = py::make_function_type(module).release();
        for (const py::FunctionSpec* spec : {&everything_spec, &keyword_only_spec, &make_nested_spec, &with_cleanups_spec, &try_finally_spec})
            py::define_function(state_of(module).function_type, module, *spec);
        return 0;
    } catch (const py::Error&) {
        return -1;
    }
}

int traverse(PyObject* module, visitproc visit, void* arg) {
    Py_VISIT(state_of(module).function_type);
    return 0;
}

int clear(PyObject* module) {
    // Py_CLEAR nulls the field before dropping the reference, so a second call, from free_probe
    // after a garbage collection, does nothing.
    Py_CLEAR(state_of(module).function_type);
    return 0;
}

void free_probe(void* module) { clear(static_cast<PyObject*>(module)); }

PyModuleDef_Slot slots[] = {{Py_mod_exec, reinterpret_cast<void*>(exec_probe)}, {0, nullptr}};

PyModuleDef definition = {
    PyModuleDef_HEAD_INIT, "_brelvo_probe", nullptr, sizeof(ProbeState), nullptr, slots, traverse, clear,
    free_probe,
};

}  // namespace

// Returns the definition, not a finished module: with multi-phase initialization the import system
// creates the module and then runs exec_probe from the slots.
PyMODINIT_FUNC PyInit__brelvo_probe() { return PyModuleDef_Init(&definition); }
