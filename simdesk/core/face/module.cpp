// simdesk._core: the simulated desktop seen from Python. Its start-up adds
// every subsystem's builtins (see face.hpp).
#include "face.hpp"

namespace simdesk::face {
namespace {

// Every subsystem's builtins, in the order a reader meets the subsystems.
PyMethodDef* const subsystems[] = {
    desktop_methods, class_methods, windows_methods, message_methods, focus_methods,
    input_methods,   clipboard_methods, gdi_methods, memory_methods,
};

int add_builtins(PyObject* module) {
    for (PyMethodDef* methods : subsystems) {
        if (PyModule_AddFunctions(module, methods) < 0) return -1;
    }
    return 0;
}

// Window procedures must go before the interpreter does (see Procs).
int release_procs_at_exit(PyObject* module) {
    py::import("atexit").attr("register")({py::Borrowed(module).attr("_release_procs")});
    return 0;
}

// The desktop is process-global and holds objects of one interpreter, which
// also releases it at its exit: a second interpreter is refused, even one made
// with the legacy settings that let it load modules that do not support it.
bool refuse_subinterpreter() {
    if (PyInterpreterState_Get() == PyInterpreterState_Main()) return false;
    PyErr_SetString(PyExc_ImportError,
                    "simdesk._core cannot be imported in a subinterpreter: the simulated desktop is the whole "
                    "process's, and belongs to the main interpreter");
    return true;
}

int exec(PyObject* module) noexcept {
    try {
        if (refuse_subinterpreter()) return -1;
        if (add_builtins(module) < 0) return -1;
        install_fonts();
        return release_procs_at_exit(module);
    } catch (const py::Error&) {
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unexpected C++ exception initializing simdesk._core");
    }
    return -1;
}

PyModuleDef_Slot slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(&exec)},
    // The desktop is process-global and holds objects of one interpreter.
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "simdesk._core",
    "The simulated desktop's core: Windows-module calls and the scene calls.",
    0,
    nullptr,
    slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace simdesk::face

PyMODINIT_FUNC PyInit__core() { return PyModuleDef_Init(&simdesk::face::module_def); }
