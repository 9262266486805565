// Module start-up: imports, the user32 handle, the constants, then the
// definitions of every subsystem, in the order the namespace lists them.
#include "module/module.hpp"

#include "platform/environment.hpp"
#include "runtime/boundary.hpp"

namespace brelvo {
namespace {

// Comes first in start-up: `Definitions::function` and `cls` read `function_type` from the state.
// `release()` leaves the references to the state, and `clear` drops them.
void create_function_types(PyObject* module) {
    state_of(module).function_type = py::make_function_type(module).release();
    state_of(module).nested_type = py::make_nested_type(module).release();
}

// `import name`, bound under `as_name`.
py::Ref import_as(const Definitions& d, const char* name, const char* as_name) {
    py::Ref module = py::import(name);
    d.set(as_name, py::Ref::borrow(module));
    return module;
}

// `os` and `ctypes` are held twice: in the namespace, where Python code can rebind them, and as
// owned references in the state, which such a rebinding leaves alone.
void import_library_modules(const Definitions& d) {
    ModuleState& state = state_of(d.module());
    import_as(d, "time", "time");
    import_as(d, "re", "re");
    state.os = import_as(d, "os", "os").release();
    environment::capture(d.module());
    import_as(d, "random", "random");
    state.ctypes = import_as(d, "ctypes", "ctypes").release();
    py::import("ctypes.wintypes");  // binds only ctypes, already bound
    for (const char* name : {"win32gui", "win32api", "win32con", "win32ui"}) import_as(d, name, name);
}

void import_image(const Definitions& d) {
    py::Ref fromlist = py::tuple({"Image"});
    // With a non-empty fromlist the import also loads the submodule `PIL.Image` and returns the
    // package `PIL`; importing `PIL` alone would not load `Image`.
    py::Ref package = py::Ref::steal(PyImport_ImportModuleLevel("PIL", nullptr, nullptr, fromlist, 0));
    d.set("Image", package.attr("Image"));
}

void import_typing_forms(const Definitions& d) {
    py::Ref typing = py::import("typing");
    for (const char* name : {"Literal", "Optional", "Tuple", "Callable"}) d.set(name, typing.attr(name));
}

// The overlay looks up `threading`, `queue` and `sys` by these names at call time, so renaming a
// binding breaks it at run time, not at import.
void import_runtime_modules(const Definitions& d) {
    import_as(d, "sys", "sys");
    import_as(d, "tkinter", "tk");
    import_as(d, "threading", "threading");
    import_as(d, "queue", "queue");
    import_as(d, "weakref", "weakref");
}

// Reads `ctypes` from the state, so `import_library_modules` must have run.
void load_user32(const Definitions& d) {
    py::Borrowed ctypes(state_of(d.module()).ctypes);
    d.set("user32", ctypes.attr("windll").attr("user32"));
}

// The `WS_EX_` values are bits to be combined: a style of 0 with both set becomes 0x80020. The
// `SM_` values are indices for `GetSystemMetrics`, not sizes.
void define_constants(const Definitions& d) {
    static constexpr struct {
        const char* name;
        long value;
    } constants[] = {
        {"GWL_EXSTYLE", -20},        {"WS_EX_LAYERED", 0x80000},   {"WS_EX_TRANSPARENT", 0x20},
        {"SM_CXSCREEN", 0},          {"SM_CYSCREEN", 1},           {"SM_XVIRTUALSCREEN", 76},
        {"SM_YVIRTUALSCREEN", 77},   {"SM_CXVIRTUALSCREEN", 78},   {"SM_CYVIRTUALSCREEN", 79},
    };
    for (const auto& constant : constants) d.set(constant.name, py::integer(constant.value));
}

// Returns 0 on success, or -1 with a Python error set, as an exec slot must. A failing step skips
// all later ones.
int exec_module(PyObject* module) {
    const Definitions d(module);
    try {
        create_function_types(module);
        import_library_modules(d);
        import_image(d);
        import_typing_forms(d);
        import_runtime_modules(d);
        load_user32(d);
        define_constants(d);
        define_screen_functions(d);
        define_overlay(d);
        define_key_tables(d);
        define_clipboard(d);
        define_win32(d);
        define_element_geometry(d);
        return 0;
    } catch (...) {
        // The interpreter calls this through a C interface, so no C++ exception may leave it.
        py::set_error_of_cpp_exception(nullptr, "brelvo start-up");
        return -1;
    }
}

// Shows the cycle collector every reference the state owns. A new `PyObject*` field in
// `ModuleState` belongs both here and in `clear`. `Py_VISIT` skips null, so a partly started
// module can be traversed.
int traverse(PyObject* module, visitproc visit, void* arg) {
    ModuleState& state = state_of(module);
    Py_VISIT(state.function_type);
    Py_VISIT(state.nested_type);
    Py_VISIT(state.os);
    Py_VISIT(state.ctypes);
    Py_VISIT(state.environ_type);
    Py_VISIT(state.environ_get);
    Py_VISIT(state.environ_getitem);
    Py_VISIT(state.environ_parts);
    Py_VISIT(state.getenv_parts);
    Py_VISIT(state.environ_names);
    Py_VISIT(state.encodekey);
    Py_VISIT(state.getenv);
    Py_VISIT(state.encoded_names);
    return 0;
}

// `Py_CLEAR` nulls a field before dropping its reference, so code run by a destructor finds null,
// and a second call does nothing.
int clear(PyObject* module) {
    ModuleState& state = state_of(module);
    Py_CLEAR(state.function_type);
    Py_CLEAR(state.nested_type);
    Py_CLEAR(state.os);
    Py_CLEAR(state.ctypes);
    Py_CLEAR(state.environ_type);
    Py_CLEAR(state.environ_get);
    Py_CLEAR(state.environ_getitem);
    Py_CLEAR(state.environ_parts);
    Py_CLEAR(state.getenv_parts);
    Py_CLEAR(state.environ_names);
    Py_CLEAR(state.encodekey);
    Py_CLEAR(state.getenv);
    Py_CLEAR(state.encoded_names);
    return 0;
}

// A module may be freed without the collector having cleared it; if it was cleared, this repeats
// harmlessly.
void free_module(void* module) { clear(static_cast<PyObject*>(module)); }

PyModuleDef_Slot slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(exec_module)},
    // The runtime's caches (values remembered from namespaces, methods
    // remembered by type, the namespaces' watcher) are the process's and
    // point into the objects of the interpreter that filled them: only one
    // interpreter of a process may load the module.
    {Py_mod_multiple_interpreters, Py_MOD_MULTIPLE_INTERPRETERS_NOT_SUPPORTED},
    {0, nullptr},
};

// `sizeof(ModuleState)` gives each module object its own zeroed state, so its pointers are null
// until start-up fills them.
PyModuleDef definition = {
    PyModuleDef_HEAD_INIT,
    "brelvo",
    nullptr,  // the module has no docstring
    sizeof(ModuleState),
    nullptr,
    slots,
    traverse,
    clear,
    free_module,
};

}  // namespace

// `module` must have been created from `definition`, with its state already allocated, as it is
// when the exec slot runs.
ModuleState& state_of(PyObject* module) { return *static_cast<ModuleState*>(PyModule_GetState(module)); }

}  // namespace brelvo

// Returns only the definition; Python then creates the module and runs `exec_module` through its
// slot.
PyMODINIT_FUNC PyInit_brelvo() { return PyModuleDef_Init(&brelvo::definition); }
