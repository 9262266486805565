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

// Runs `body`, then `cleanup` whether or not `body` raised. As in Python, an
// error of the cleanup replaces the body's, which becomes its __context__;
// otherwise the body's error propagates once the cleanup has run.
//
// Only errors run the cleanup: a thread ended by the interpreter at exit
// unwinds without the GIL (see function.cpp), and must not run Python code on
// its way out.
template <class Body, class Cleanup>
void try_finally(Body&& body, Cleanup&& cleanup) {
    auto clean_up_and_rethrow = [&] {
        // Set aside while the cleanup runs Python code; null for a C++ error
        // that carries no Python exception.
        Ref pending = Ref::steal_or_null(PyErr_GetRaisedException());
        try {
            cleanup();
        } catch (const Error&) {
            Ref raised = Ref::steal_or_null(PyErr_GetRaisedException());
            if (pending && raised && raised.get() != pending.get()) PyException_SetContext(raised, pending.release());
            PyErr_SetRaisedException(raised.release());
            throw;
        }
        PyErr_SetRaisedException(pending.release());
    };
    try {
        body();
    } catch (const Error&) {
        clean_up_and_rethrow();
        throw;
    } catch (const std::exception&) {
        clean_up_and_rethrow();
        throw;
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

    void run_last(size_t count) {
        if (count == 0) return;
        try_finally([&] { releases_[count - 1]->run(); }, [&] { run_last(count - 1); });
    }

    std::vector<std::unique_ptr<Base>> releases_;
};

// Runs `body(cleanups)`; whatever it registered is released when it ends,
// whether it returned or raised.
template <class Body>
void with_cleanups(Body&& body) {
    Cleanups cleanups;
    try_finally([&] { body(cleanups); }, [&] { cleanups.run_last(cleanups.releases_.size()); });
}

}  // namespace py
