// Python's `try ... finally` and a small `contextlib.ExitStack`, for C++ code
// that holds what Python cannot release for it: a pressed key, an open
// clipboard, a device context.
#pragma once

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/py.hpp"

namespace py {

// The last exception of `exception`'s context chain, or null when the chain
// reaches `stop` or loops (user code can make it loop). Borrowed: the chain holds it.
inline PyObject* oldest_context(PyObject* exception, PyObject* stop) {
    PyObject* slow = exception;
    for (size_t step = 1;; ++step) {
        Ref context = Ref::steal_or_null(PyException_GetContext(exception));
        if (!context) return exception;
        if (context.get() == stop) return nullptr;
        exception = context.get();
        if (exception == slow) return nullptr;
        if (step % 2 == 0) slow = Ref::steal_or_null(PyException_GetContext(slow)).get();
    }
}

// An error raised while `pending` propagates, chained as Python chains it: the
// first exception the cleanup raised (the oldest of `raised`'s context chain)
// gets `pending` as its __context__. Takes `pending`.
inline void chain_context(PyObject* raised, Ref pending) {
    if (!pending || raised == pending.get()) return;
    PyObject* oldest = oldest_context(raised, pending);
    // Python cuts a link that would make the chain loop; here it is left unmade.
    if (oldest && oldest_context(pending, oldest) != nullptr) PyException_SetContext(oldest, pending.release());
}

// Runs `cleanup` while an error of the caller is set aside: an error of the
// cleanup replaces it and takes it as context; otherwise it is raised again.
// A C++ error of the cleanup propagates as it is.
template <class Cleanup>
[[noreturn]] void clean_up_and_rethrow(Cleanup& cleanup) {
    // Null for a C++ error that carries no Python exception.
    Ref pending = Ref::steal_or_null(PyErr_GetRaisedException());
    try {
        cleanup();
    } catch (const Error&) {
        Ref raised = Ref::steal_or_null(PyErr_GetRaisedException());
        if (raised) chain_context(raised, std::move(pending));
        PyErr_SetRaisedException(raised.release());
        throw;
    }
    PyErr_SetRaisedException(pending.release());
    throw;
}

// Runs `body`, then `cleanup` whether or not `body` raised. As in Python, an
// error of the cleanup replaces the body's, which becomes its __context__;
// otherwise the body's error propagates once the cleanup has run.
//
// Only errors run the cleanup: a thread ended by the interpreter at exit
// unwinds without the GIL (see exit.hpp), and must not run Python code on
// its way out.
template <class Body, class Cleanup>
void try_finally(Body&& body, Cleanup&& cleanup) {
    try {
        body();
    } catch (const Error&) {
        clean_up_and_rethrow(cleanup);
    } catch (const std::exception&) {
        clean_up_and_rethrow(cleanup);
    }
    cleanup();
}

// Releases registered as things are acquired, run last first. Every one runs,
// even after another has raised, so one failing release leaves nothing else held.
class Cleanups {
  public:
    template <class Release>
    void push(Release release) {
        releases_.push_back(std::make_unique<Step<Release>>(std::move(release)));
    }

  private:
    template <class Body>
    friend void with_cleanups(Body&& body);

    struct Base {
        virtual ~Base() = default;
        virtual void run() = 0;
    };
    template <class Release>
    struct Step final : Base {
        explicit Step(Release action) : release(std::move(action)) {}
        void run() override { release(); }
        Release release;
    };

    // Nested `finally` blocks, one per release, written as a loop so that any
    // number of them runs in constant stack: the error that propagates is the
    // last one raised, with the earlier ones as its context chain.
    void run_all() {
        Ref pending;                    // the Python error propagating so far
        std::exception_ptr propagating;  // what to raise once all have run
        for (size_t i = releases_.size(); i-- > 0;) {
            try {
                releases_[i]->run();
            } catch (const Error&) {
                Ref raised = Ref::steal_or_null(PyErr_GetRaisedException());
                if (raised) chain_context(raised, std::move(pending));
                pending = std::move(raised);
                propagating = std::current_exception();
            } catch (const std::exception&) {
                pending.reset();  // a C++ error replaces it, as the nested form does
                propagating = std::current_exception();
            }
        }
        if (!propagating) return;
        PyErr_SetRaisedException(pending.release());
        std::rethrow_exception(propagating);
    }

    std::vector<std::unique_ptr<Base>> releases_;
};

// Runs `body(cleanups)`; whatever it registered is released when it ends,
// whether it returned or raised.
template <class Body>
void with_cleanups(Body&& body) {
    Cleanups cleanups;
    try_finally([&] { body(cleanups); }, [&] { cleanups.run_all(); });
}

}  // namespace py
