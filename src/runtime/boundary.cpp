#include "runtime/boundary.hpp"

// A thread that glibc ends (see ~Ref) unwinds as abi::__forced_unwind, a type
// only libstdc++ names; no Windows thread is ended by unwinding its stack.
#if !defined(_WIN32) && __has_include(<cxxabi.h>)
#include <cxxabi.h>
#if defined(__GLIBCXX__)
#define BRELVO_FORCED_UNWIND 1
#endif
#endif

#include <exception>
#include <new>

namespace py {

void set_error_of_cpp_exception(PyObject* qualname, const char* what) {
    try {
        throw;
    } catch (const Error&) {
        // The Python error is set already.
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& error) {
        if (qualname)
            PyErr_Format(PyExc_SystemError, "%U() failed in C++: %s", qualname, error.what());
        else
            PyErr_Format(PyExc_SystemError, "%s failed in C++: %s", what, error.what());
#ifdef BRELVO_FORCED_UNWIND
    } catch (abi::__forced_unwind&) {
        throw;  // the thread is being ended (see exit.hpp): it must go on unwinding
#endif
    } catch (...) {
        if (qualname)
            PyErr_Format(PyExc_SystemError, "%U() failed in C++", qualname);
        else
            PyErr_Format(PyExc_SystemError, "%s failed in C++", what);
    }
}

}  // namespace py
