// simdesk._core: the simulated desktop seen from Python. Its start-up adds
// every subsystem's builtins (see face.hpp).
#include "face.hpp"

namespace simdesk::face {
namespace {

// Every subsystem's builtins, in the order a reader meets the subsystems.
PyMethodDef* const subsystems[] = {
    desktop_methods, class_methods, windows_methods, message_methods, focus_methods,
    input_methods,   clipboard_methods, gdi_methods, memory_methods, dialog_methods,
    menu_methods,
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

// A thread the desktop takes as a program's tells it when it ends: its
// thread-state dict, cleared as the thread goes, holds a capsule whose
// destructor does.
void ended(PyObject* capsule) {
    auto* id = static_cast<long long*>(PyCapsule_GetPointer(capsule, "simdesk.thread"));
    if (id == nullptr) {
        PyErr_Clear();
        return;
    }
    Desktop::thread_ended(*id);
    delete id;
}

void adopt() {
    PyObject* dict = PyThreadState_GetDict();  // borrowed
    if (dict == nullptr) return;
    auto* id = new long long(current_thread());
    PyObject* capsule = PyCapsule_New(id, "simdesk.thread", ended);
    if (capsule == nullptr) {
        delete id;
        PyErr_Clear();
        return;
    }
    if (PyDict_SetItemString(dict, "simdesk.thread", capsule) < 0) PyErr_Clear();
    Py_DECREF(capsule);
}

// What the core borrows of the interpreter; the thread that imports the
// desktop is the script's.
void lend_host() {
    Host& h = host();
    h.thread_id = &current_thread;
    h.let_go = [] { return static_cast<void*>(PyEval_SaveThread()); };
    h.take_back = [](void* saved) { PyEval_RestoreThread(static_cast<PyThreadState*>(saved)); };
    h.adopt = &adopt;
    const Entered entered;
    desktop().set_script_thread(current_thread());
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
        lend_host();
        api::set_identity(current_process());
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
