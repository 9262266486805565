/*
 * Hooks an atexit callback whose flag turns on the slower check in `holds_objects()`.
 */
#include "runtime/exit.hpp"

#include "runtime/py.hpp"

namespace py {

void watch_exit() {
    // Static because the function object keeps a pointer to this definition.
    static PyMethodDef begin_exit = {
        "_begin_exit",
        [](PyObject*, PyObject*) -> PyObject* {
            exit_begun.store(true, std::memory_order_relaxed);
            return Py_NewRef(Py_None);
        },
        METH_NOARGS, nullptr};
    Ref function = Ref::steal(PyCFunction_New(&begin_exit, nullptr));
    import("atexit").attr("register")({function});
}

}  // namespace py
