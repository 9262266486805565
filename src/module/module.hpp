// What the module keeps across calls, and the helper each subsystem uses to
// add its definitions to the namespace during start-up.
#pragma once

#include "runtime/classes.hpp"

namespace brelvo {

struct ModuleState {
    PyObject* function_type;  // type of every function and method the module defines
    PyObject* nested_type;    // type of the nested functions its calls make (py::make_nested)
    PyObject* os;             // used directly, not through the namespace
    PyObject* ctypes;         // likewise
    // What an ordinary read of the environment involves, as at start-up
    // (see platform/environment.hpp); null where os had no such parts.
    PyObject* environ_type;     // type(os.environ)
    PyObject* environ_get;      // the `get` os.environ finds on it
    PyObject* environ_getitem;  // its __getitem__
    PyObject* encodekey;        // os.environ.encodekey
    PyObject* getenv;           // os.getenv
    PyObject* environ_parts;    // py::snapshot of get, __getitem__ and encodekey
    PyObject* getenv_parts;     // py::snapshot of getenv
    PyObject* environ_names;    // the names all of them read, as found (py::snapshot::take_names)
    PyObject* encoded_names;    // name -> encodekey(name), made at a name's first read
    unsigned int environ_type_version;  // the class's version tag when last found as at start-up
    uint64_t environ_checked_at;        // py::namespaces::version then
};

ModuleState& state_of(PyObject* module);

// The module being started, as the definitions of each subsystem see it.
class Definitions {
  public:
    explicit Definitions(PyObject* module) : module_(module) {}

    void set(const char* name, py::Ref value) const { py::check(PyModule_AddObjectRef(module_, name, value)); }
    void function(const py::FunctionSpec& spec) const {
        py::define_function(state_of(module_).function_type, module_, spec);
    }
    py::ClassBuilder cls(const char* name, const char* doc) const {
        return py::ClassBuilder(state_of(module_).function_type, module_, name, doc);
    }
    py::Ref get(const char* name) const { return py::Borrowed(module_).attr(name); }
    PyObject* module() const { return module_; }

  private:
    PyObject* module_;
};

// Start-up steps of the subsystems, in the order the import runs them.
void define_screen_functions(const Definitions& d);
void define_overlay(const Definitions& d);
void define_key_tables(const Definitions& d);
void define_clipboard(const Definitions& d);
void define_win32(const Definitions& d);
void define_element_geometry(const Definitions& d);

}  // namespace brelvo
