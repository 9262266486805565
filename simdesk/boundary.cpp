/*
 * Rethrows the exception being handled and picks the Python error by its type, so one catch-all
 * block at a call site is enough.
 */
#include "boundary.hpp"

#include <new>
#include <stdexcept>

#include "errors.hpp"
#include "memory.hpp"
#include "runtime/py.hpp"

namespace simdesk {

void set_python_error() noexcept {
    try {
        // With no exception being handled this rethrow would call std::terminate. Handlers are
        // tried in order, so std::exception has to stay below invalid_argument and bad_alloc,
        // which derive from it.
        throw;
    } catch (const py::Error&) {
        // the Python error is already set
    } catch (const AccessViolation& e) {
        PyErr_Format(PyExc_OSError, "exception: access violation %s 0x%016llX", e.write ? "writing" : "reading",
                     static_cast<unsigned long long>(e.address));
    } catch (const NotModelled& e) {
        PyErr_SetString(PyExc_NotImplementedError, e.what());
    } catch (const std::invalid_argument& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "unexpected C++ exception in simdesk._core");
    }
}

}  // namespace simdesk
