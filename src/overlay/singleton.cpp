// The process-wide overlay: a weak reference behind a re-entrant lock, rebuilt
// when the overlay it names has stopped; and the way `Win32` reaches it.
#include "overlay/overlay.hpp"
#include "runtime/finally.hpp"

namespace brelvo::overlay {
namespace {

// `with lock: return body()`: the lock is released on every way out.
template <class Body>
py::Ref with_lock(py::Borrowed lock, Body&& body) {
    // Looked up before the lock is taken: if the lookup fails, nothing is held yet.
    py::Ref exit = lock.attr("__exit__");
    lock.attr("__enter__")();
    py::Ref result;
    try {
        result = body();
    } catch (const py::Error&) {
        py::Ref error = py::fetch_error();
        py::Ref traceback = py::Ref::steal_or_null(PyException_GetTraceback(error));
        py::Ref type = py::Ref::borrow(reinterpret_cast<PyObject*>(Py_TYPE(error.get())));
        // As in a Python `with` statement, a true result from `__exit__` swallows the exception
        // and the call yields None. An RLock returns None here, so errors from the body reach the
        // caller.
        if (exit({type, error, traceback ? std::move(traceback) : py::none()}).truthy()) return py::none();
        // fetch_error took the exception out of the interpreter, so it must be put back before the
        // C++ error is rethrown.
        py::restore_error(std::move(error));
        throw;
    }
    exit({Py_None, Py_None, Py_None});
    return result;
}

// The overlay `cls._instance_ref` names, or None (never set, or collected).
py::Ref referenced_instance(py::Borrowed cls) {
    // The attribute is None or a weak reference. Calling the latter gives a strong reference,
    // which keeps the overlay alive while the caller works with it.
    py::Ref ref = cls.attr("_instance_ref");
    return ref.truthy() ? ref() : py::none();
}

py::Ref get(py::Call& call) {
    py::Borrowed cls = call[0], kwargs = call[1];
    // The check and the creation happen under one lock, so two threads calling at the same time
    // cannot both build an overlay.
    return with_lock(cls.attr("_lock"), [&] {
        py::Ref instance = referenced_instance(cls);
        if (!instance.is_none() && is_running(instance)) return instance;
        py::Ref overlay_class = call.global("Overlay");
        py::Ref empty = py::tuple();
        // If construction or start fails, `_instance_ref` keeps its old value and the next call
        // tries again. What start returns is what gets remembered and handed out.
        instance = py::Ref::steal(PyObject_Call(overlay_class, empty, kwargs)).attr("start")();
        // Being weak, this reference does not keep the overlay alive; once it is collected, the
        // next get builds another.
        cls.set_attr("_instance_ref", call.global("weakref").attr("ref")({instance}));
        return instance;
    });
}

py::Ref close(py::Call& call) {
    py::Borrowed cls = call[0];
    return with_lock(cls.attr("_lock"), [&] {
        py::Ref instance = referenced_instance(cls);
        if (instance.is_none()) return py::none();
        // The reference is cleared even when closing raises, so the next get starts afresh; the
        // error still propagates.
        py::try_finally([&] { instance.attr("close")(); }, [&] { cls.set_attr("_instance_ref", Py_None); });
        return py::none();
    });
}

py::Ref get_overlay(py::Call& call) {
    py::Ref get_instance = call.global("_OverlaySingleton").attr("get");
    py::Ref empty = py::tuple();
    // The keyword dictionary is passed on whole, so options reach the Overlay constructor
    // unchanged if this call creates it.
    return py::Ref::steal(PyObject_Call(get_instance, empty, call[0]));
}

constexpr py::Kind var_keyword = py::Kind::VarKeyword;

const py::FunctionSpec get_spec{"get",
                                "获取（或创建）全局唯一 Overlay。\n"
                                "        若已有实例但已被关闭，会自动重建。\n"
                                "        kwargs 仅在创建实例时传给 Overlay(**kwargs)，之后的调用会忽略它们"
                                "（如需更改参数，请先显式 close）。\n"
                                "        ",
                                {{"cls"}, {"kwargs", nullptr, nullptr, var_keyword}},
                                get,
                                "Overlay"};

const py::FunctionSpec close_spec{"close", "关闭并清空全局实例。", {{"cls"}}, close};

const py::FunctionSpec get_overlay_spec{"get_overlay",
                                        "便捷函数：获取全局 Overlay 单例。\n"
                                        "    ov = get_overlay(click_through=True)\n"
                                        "    ",
                                        {{"kwargs", nullptr, nullptr, var_keyword}},
                                        get_overlay,
                                        "Overlay"};

// Passes no options: an existing overlay is used as it is, and one created here gets the
// constructor's defaults.
py::Ref process_overlay(py::Call& call) { return call.global("get_overlay")(); }

}  // namespace

void define_singleton(const Definitions& d) {
    py::ClassBuilder cls = d.cls("_OverlaySingleton", nullptr);
    cls.annotation("_instance_ref", "'weakref.ReferenceType[Overlay] | None'");
    // Re-entrant, so code run by get or close while holding the lock may call either again on the
    // same thread without deadlock.
    cls.value("_lock", d.get("threading").attr("RLock")());
    cls.value("_instance_ref", py::none());
    cls.classmethod(get_spec).classmethod(close_spec);
    d.set("_OverlaySingleton", cls.build(py::tuple()));
    d.function(get_overlay_spec);
}

}  // namespace brelvo::overlay

namespace brelvo::win32 {
// A namespace-level const is internal to its source file by default; the extern declaration in the
// header makes this one visible elsewhere.
const py::FunctionSpec overlay_spec{"_overlay", nullptr, {{"self"}}, overlay::process_overlay};
}  // namespace brelvo::win32
