// The function type. Entry points, in the order a call meets them:
//   call_function   the vectorcall of every function: holds the function,
//                   guards the recursion, picks a binding;
//   run_plain       the lean binding, for functions of positional parameters
//                   only, given no more than they take;
//   bind_and_run    every other call: keywords, *args, **kwargs, and the
//                   TypeErrors a def raises;
//   make_function_type, make_function, make_closure
//                   what start-up and the classes call to make them.
// The object layout and what the two function types share are in
// function_object.hpp; nested functions in nested.cpp.
#include "runtime/function.hpp"

#include <structmember.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <vector>

#include "runtime/function_object.hpp"

namespace py {
namespace {

// --- argument binding, after CPython's own for Python functions -------------

ParamLayout layout_of(const FunctionSpec& spec) {
    ParamLayout layout;
    int index = 0;
    for (const Param& param : spec.params) {
        switch (param.kind) {
            case Kind::PositionalOrKeyword: ++layout.positional; break;
            case Kind::VarPositional: layout.varargs = index; break;
            case Kind::VarKeyword: layout.varkw = index; break;
            case Kind::KeywordOnly: layout.keyword_only = true; break;
        }
        ++index;
    }
    return layout;
}

const Param& param_at(const FunctionSpec& spec, size_t index) { return spec.params.begin()[index]; }

// "'a'", "'a' and 'b'", "'a', 'b', and 'c'", as CPython lists missing names.
Ref join_names(const std::vector<const char*>& names) {
    Ref text = string("");
    for (size_t i = 0; i < names.size(); ++i) {
        const char* separator = i == 0                     ? ""
                                : names.size() == 2        ? " and "
                                : i + 1 == names.size()    ? ", and "
                                                           : ", ";
        text = Ref::steal(PyUnicode_FromFormat("%U%s'%s'", text.get(), separator, names[i]));
    }
    return text;
}

[[noreturn]] void missing(const FunctionObject* fn, const char* kind, const std::vector<const char*>& names) {
    Ref listed = join_names(names);
    PyErr_Format(PyExc_TypeError, "%U() missing %zd required %s argument%s: %U", fn->qualname,
                 static_cast<Py_ssize_t>(names.size()), kind, names.size() == 1 ? "" : "s", listed.get());
    throw Error{};
}

[[noreturn]] void too_many_positional(const FunctionObject* fn, Py_ssize_t given, Py_ssize_t keyword_only_given) {
    Py_ssize_t takes = static_cast<Py_ssize_t>(fn->layout.positional);
    Py_ssize_t with_default = fn->defaults ? PyTuple_GET_SIZE(fn->defaults) : 0;
    Ref range = with_default ? Ref::steal(PyUnicode_FromFormat("from %zd to %zd", takes - with_default, takes))
                             : Ref::steal(PyUnicode_FromFormat("%zd", takes));
    bool plural = with_default || takes != 1;
    Ref keyword_only = keyword_only_given
                           ? Ref::steal(PyUnicode_FromFormat(" positional argument%s (and %zd keyword-only argument%s)",
                                                             given != 1 ? "s" : "", keyword_only_given,
                                                             keyword_only_given != 1 ? "s" : ""))
                           : string("");
    PyErr_Format(PyExc_TypeError, "%U() takes %U positional argument%s but %zd%U %s given", fn->qualname,
                 range.get(), plural ? "s" : "", given, keyword_only.get(),
                 given == 1 && !keyword_only_given ? "was" : "were");
    throw Error{};
}

bool named(const Param& param) { return param.kind == Kind::PositionalOrKeyword || param.kind == Kind::KeywordOnly; }

int find_keyword(const FunctionObject* fn, PyObject* keyword) {
    // Keywords written in a call are interned, as the parameter names are: the
    // same string, found by identity; any other string, by its text.
    const FunctionSpec& spec = *fn->spec;
    for (size_t i = 0; i < spec.params.size(); ++i)
        if (fn->param_names[i] == keyword && named(param_at(spec, i))) return static_cast<int>(i);
    for (size_t i = 0; i < spec.params.size(); ++i)
        if (named(param_at(spec, i)) && PyUnicode_CompareWithASCIIString(keyword, param_at(spec, i).name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Out of line: a recursion through the module then keeps no stack of its own for it.
PY_OUT_OF_LINE void bind(const FunctionObject* fn, Ref* slots, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames) {
    const FunctionSpec& spec = *fn->spec;
    const ParamLayout& layout = fn->layout;
    const Py_ssize_t positional = static_cast<Py_ssize_t>(layout.positional);

    for (Py_ssize_t i = 0; i < nargs && i < positional; ++i) slots[i] = Ref::borrow(args[i]);
    if (layout.varargs >= 0) {
        Py_ssize_t extra = nargs > positional ? nargs - positional : 0;
        slots[layout.varargs] = Ref::steal(PyTuple_New(extra));
        for (Py_ssize_t i = 0; i < extra; ++i)
            PyTuple_SET_ITEM(slots[layout.varargs].get(), i, Py_NewRef(args[positional + i]));
    }
    if (layout.varkw >= 0) slots[layout.varkw] = dict();

    Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t k = 0; k < keywords; ++k) {
        PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
        PyObject* value = args[nargs + k];
        int index = find_keyword(fn, keyword);
        if (index < 0) {
            if (layout.varkw < 0) {
                // str() of the keyword may run Python code that renames the function.
                Ref qualname = Ref::borrow(fn->qualname);
                PyErr_Format(PyExc_TypeError, "%U() got an unexpected keyword argument '%S'", qualname.get(), keyword);
                throw Error{};
            }
            check(PyDict_SetItem(slots[layout.varkw].get(), keyword, value));
            continue;
        }
        if (slots[index]) {
            Ref qualname = Ref::borrow(fn->qualname);
            PyErr_Format(PyExc_TypeError, "%U() got multiple values for argument '%S'", qualname.get(), keyword);
            throw Error{};
        }
        slots[index] = Ref::borrow(value);
    }

    if (nargs > positional && layout.varargs < 0) {
        Py_ssize_t keyword_only_given = 0;
        for (size_t i = 0; i < spec.params.size(); ++i)
            if (param_at(spec, i).kind == Kind::KeywordOnly && slots[i]) ++keyword_only_given;
        too_many_positional(fn, nargs, keyword_only_given);
    }

    // Positional defaults cover the last parameters; the rest are required.
    // The defaults are held while in use, like every field read across Python
    // code (here the kwdefaults lookups, which may run a key's __eq__).
    const Ref defaults = Ref::borrow(fn->defaults);
    Py_ssize_t with_default = defaults ? PyTuple_GET_SIZE(defaults.get()) : 0;
    std::vector<const char*> absent;
    for (Py_ssize_t i = nargs; i < positional; ++i) {
        if (slots[i]) continue;
        Py_ssize_t default_index = i - (positional - with_default);
        if (default_index >= 0)
            slots[i] = Ref::borrow(PyTuple_GET_ITEM(defaults.get(), default_index));
        else
            absent.push_back(param_at(spec, static_cast<size_t>(i)).name);
    }
    if (!absent.empty()) missing(fn, "positional", absent);
    if (!layout.keyword_only) return;

    const Ref kwdefaults = Ref::borrow(fn->kwdefaults);
    for (size_t i = 0; i < spec.params.size(); ++i) {
        const Param& param = param_at(spec, i);
        if (param.kind != Kind::KeywordOnly || slots[i]) continue;
        Ref value = kwdefaults ? get_item(kwdefaults, param.name) : Ref();
        if (value)
            slots[i] = std::move(value);
        else
            absent.push_back(param.name);
    }
    if (!absent.empty()) missing(fn, "keyword-only", absent);
}

}  // namespace

namespace {

// Any call: keywords, *args, **kwargs, and every error a def reports.
Ref bind_and_run(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    Ref slots[max_params];
    bind(as_function(self), slots, args, nargs, kwnames);
    PyObject* values[max_params];
    for (size_t i = 0; i < max_params; ++i) values[i] = slots[i].get();
    return CallAccess::run(self, values);
}

// The bound values of a call, each held until the call returns, as the
// interpreter holds a def's arguments in its frame: the caller's array may be
// borrowed from an object that Python code run by the call lets go of
// (`functools.partial.__setstate__` replaces the arguments it passes).
class Held {
  public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        for (size_t i = 0; i < count_; ++i) Ref::steal_or_null(values_[i]);
    }
    PY_INLINE void hold(PyObject* value) { values_[count_++] = Py_NewRef(value); }
    PyObject* const* values() const { return values_; }

  private:
    PyObject* values_[max_params];
    size_t count_ = 0;
};

// A function of positional-or-keyword parameters alone, as most are, called
// as most calls are: the bound values are the positional arguments, then the
// values of keywords written as the parameters' names (found by identity),
// then the defaults, in parameter order. Anything else, and every error,
// binds as any call does.
Ref run_plain(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
    FunctionObject* fn = as_function(self);
    const Py_ssize_t positional = static_cast<Py_ssize_t>(fn->layout.positional);
    if (nargs > positional) return bind_and_run(self, args, nargs, kwnames);
    Held held;
    if (nargs == positional && kwnames == nullptr) {
        for (Py_ssize_t i = 0; i < nargs; ++i) held.hold(args[i]);
        return CallAccess::run(self, held.values());
    }
    PyObject* values[max_params];
    for (Py_ssize_t i = 0; i < nargs; ++i) values[i] = args[i];
    for (Py_ssize_t i = nargs; i < positional; ++i) values[i] = nullptr;
    Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t k = 0; k < keywords; ++k) {
        PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
        Py_ssize_t index = 0;
        while (index < positional && fn->param_names[index] != keyword) ++index;
        if (index == positional || values[index]) return bind_and_run(self, args, nargs, kwnames);
        values[index] = args[nargs + k];
    }
    // The defaults are read once, before any Python code runs.
    PyObject* defaults = fn->defaults;
    Py_ssize_t first_default = positional - (defaults ? PyTuple_GET_SIZE(defaults) : 0);
    for (Py_ssize_t i = nargs; i < positional; ++i) {
        if (values[i]) continue;
        if (i < first_default) return bind_and_run(self, args, nargs, kwnames);
        values[i] = PyTuple_GET_ITEM(defaults, i - first_default);
    }
    for (Py_ssize_t i = 0; i < positional; ++i) held.hold(values[i]);
    return CallAccess::run(self, held.values());
}

PyObject* call_function(PyObject* self, PyObject* const* args, size_t nargsf, PyObject* kwnames) {
    FunctionObject* fn = as_function(self);
    // Held until the call returns, as the interpreter holds a def it calls:
    // the caller's may be the only reference, and Python code run by the
    // call may drop it.
    const Ref function = Ref::borrow(self);
    return entry(fn->qualname, [&] {
        if (fn->globals == nullptr) raise_cleared(*fn->spec);
        RecursionGuard guard;
        Py_ssize_t nargs = PyVectorcall_NARGS(nargsf);
        if (fn->layout.plain()) return run_plain(self, args, nargs, kwnames);
        return bind_and_run(self, args, nargs, kwnames);
    });
}

// --- the type's slots --------------------------------------------------------

int traverse(PyObject* self, visitproc visit, void* arg) {
    FunctionObject* fn = as_function(self);
    Py_VISIT(Py_TYPE(self));
    Py_VISIT(fn->module);
    Py_VISIT(fn->globals);
    Py_VISIT(fn->builtins);
    Py_VISIT(fn->name);
    Py_VISIT(fn->qualname);
    Py_VISIT(fn->module_name);
    Py_VISIT(fn->doc);
    Py_VISIT(fn->annotations);
    Py_VISIT(fn->defaults);
    Py_VISIT(fn->kwdefaults);
    Py_VISIT(fn->dict);
    Py_VISIT(fn->signature);
    Py_VISIT(fn->captures);
    return 0;
}

// Finalisers and weakref callbacks may still reach a cleared function. As the
// interpreter's own functions, it keeps its names as empty strings (set
// first: releasing a field may run such code) and its other fields read as
// None; a call raises.
int clear(PyObject* self) {
    FunctionObject* fn = as_function(self);
    Py_SETREF(fn->name, PyUnicode_New(0, 0));
    Py_SETREF(fn->qualname, PyUnicode_New(0, 0));
    Py_CLEAR(fn->module);
    Py_CLEAR(fn->globals);
    Py_CLEAR(fn->builtins);
    Py_CLEAR(fn->module_name);
    Py_CLEAR(fn->doc);
    Py_CLEAR(fn->annotations);
    Py_CLEAR(fn->defaults);
    Py_CLEAR(fn->kwdefaults);
    Py_CLEAR(fn->dict);
    Py_CLEAR(fn->signature);
    Py_CLEAR(fn->captures);
    return 0;
}

void dealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    PyObject_GC_UnTrack(self);
    if (as_function(self)->weakrefs) PyObject_ClearWeakRefs(self);
    clear(self);
    Py_CLEAR(as_function(self)->name);
    Py_CLEAR(as_function(self)->qualname);
    type->tp_free(self);
    Py_DECREF(type);
}

// Binds like a Python function: a method when reached through an instance.
PyObject* descr_get(PyObject* self, PyObject* instance, PyObject*) {
    if (instance == nullptr || instance == Py_None) return Py_NewRef(self);
    return PyMethod_New(self, instance);
}

PyObject* repr(PyObject* self) { return function_repr(self, as_function(self)->qualname); }

int replace(PyObject** field, PyObject* value) {
    Py_XSETREF(*field, Py_XNewRef(value));
    return 0;
}

int set_string(PyObject* value, PyObject** field, const char* what) {
    if (value == nullptr || !PyUnicode_Check(value)) {
        PyErr_Format(PyExc_TypeError, "%s must be set to a string object", what);
        return -1;
    }
    return replace(field, value);
}

PyObject* get_name(PyObject* self, void*) { return Py_NewRef(as_function(self)->name); }
int set_name(PyObject* self, PyObject* value, void*) {
    return set_string(value, &as_function(self)->name, "__name__");
}
PyObject* get_qualname(PyObject* self, void*) { return Py_NewRef(as_function(self)->qualname); }
int set_qualname(PyObject* self, PyObject* value, void*) {
    return set_string(value, &as_function(self)->qualname, "__qualname__");
}

PyObject* get_annotations(PyObject* self, void*) {
    FunctionObject* fn = as_function(self);
    if (fn->annotations == nullptr && (fn->annotations = PyDict_New()) == nullptr) return nullptr;
    return Py_NewRef(fn->annotations);
}
int set_annotations(PyObject* self, PyObject* value, void*) {
    if (value == Py_None) value = nullptr;
    if (value != nullptr && !PyDict_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "__annotations__ must be set to a dict object");
        return -1;
    }
    return replace(&as_function(self)->annotations, value);
}

PyObject* get_defaults(PyObject* self, void*) {
    PyObject* value = as_function(self)->defaults;
    return Py_NewRef(value ? value : Py_None);
}
int set_defaults(PyObject* self, PyObject* value, void*) {
    if (value == Py_None) value = nullptr;
    if (value != nullptr && !PyTuple_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "__defaults__ must be set to a tuple object");
        return -1;
    }
    return replace(&as_function(self)->defaults, value);
}

PyObject* get_kwdefaults(PyObject* self, void*) {
    PyObject* value = as_function(self)->kwdefaults;
    return Py_NewRef(value ? value : Py_None);
}
int set_kwdefaults(PyObject* self, PyObject* value, void*) {
    if (value == Py_None) value = nullptr;
    if (value != nullptr && !PyDict_Check(value)) {
        PyErr_SetString(PyExc_TypeError, "__kwdefaults__ must be set to a dict object");
        return -1;
    }
    return replace(&as_function(self)->kwdefaults, value);
}

PyObject* get_globals(PyObject* self, void*) {
    PyObject* globals = as_function(self)->globals;
    return Py_NewRef(globals ? globals : Py_None);
}

// inspect.Signature of the declared parameters with the defaults and
// annotations as they stand when asked, as inspect builds a def's.
Ref build_signature(FunctionObject* fn) {
    // Held from the start: building runs Python code (inspect, a key's __eq__,
    // another thread) that may replace or change these fields.
    const Ref defaults = Ref::borrow(fn->defaults);
    const Ref kwdefaults = Ref::borrow(fn->kwdefaults);
    const Ref annotations = Ref::borrow(fn->annotations);
    Ref inspect = import("inspect");
    Ref parameter = inspect.attr("Parameter");
    Ref empty = parameter.attr("empty");
    Ref parameters = list();
    Py_ssize_t positional = static_cast<Py_ssize_t>(fn->layout.positional);
    Py_ssize_t first_default = positional - (defaults ? PyTuple_GET_SIZE(defaults.get()) : 0);
    Py_ssize_t index = 0;
    for (const Param& param : fn->spec->params) {
        static constexpr const char* kind_names[] = {"POSITIONAL_OR_KEYWORD", "VAR_POSITIONAL", "KEYWORD_ONLY",
                                                     "VAR_KEYWORD"};
        Ref kind = parameter.attr(kind_names[static_cast<int>(param.kind)]);
        Ref default_value;
        if (param.kind == Kind::PositionalOrKeyword && index >= first_default && index < positional)
            default_value = Ref::borrow(PyTuple_GET_ITEM(defaults.get(), index - first_default));
        if (param.kind == Kind::KeywordOnly && kwdefaults) default_value = get_item(kwdefaults, param.name);
        Ref annotation = annotations ? get_item(annotations, param.name) : Ref();
        append(parameters, parameter({param.name, std::move(kind),
                                      kw("default", default_value ? default_value.get() : empty.get()),
                                      kw("annotation", annotation ? annotation.get() : empty.get())}));
        ++index;
    }
    Ref returns = annotations ? get_item(annotations, "return") : Ref();
    Ref signature_type = inspect.attr("Signature");
    Ref no_return = signature_type.attr("empty");
    return signature_type({std::move(parameters), kw("return_annotation", returns ? returns.get() : no_return.get())});
}

PyObject* get_signature(PyObject* self, void*) {
    FunctionObject* fn = as_function(self);
    if (fn->signature) return Py_NewRef(fn->signature);
    try {
        return build_signature(fn).release();
    } catch (const Error&) {
        return nullptr;
    }
}
int set_signature(PyObject* self, PyObject* value, void*) { return replace(&as_function(self)->signature, value); }

// Copies and pickles as a def does: by its qualified name in its module.
PyObject* reduce(PyObject* self, PyObject*) { return Py_NewRef(as_function(self)->qualname); }

PyMethodDef methods[] = {
    {"__reduce__", reduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyGetSetDef getset[] = {
    {"__name__", get_name, set_name, nullptr, nullptr},
    {"__qualname__", get_qualname, set_qualname, nullptr, nullptr},
    {"__annotations__", get_annotations, set_annotations, nullptr, nullptr},
    {"__defaults__", get_defaults, set_defaults, nullptr, nullptr},
    {"__kwdefaults__", get_kwdefaults, set_kwdefaults, nullptr, nullptr},
    {"__globals__", get_globals, nullptr, nullptr, nullptr},
    {"__signature__", get_signature, set_signature, nullptr, nullptr},
    {"__dict__", PyObject_GenericGetDict, PyObject_GenericSetDict, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMemberDef members[] = {
    {"__vectorcalloffset__", T_PYSSIZET, offsetof(FunctionObject, vectorcall), READONLY, nullptr},
    {"__dictoffset__", T_PYSSIZET, offsetof(FunctionObject, dict), READONLY, nullptr},
    {"__weaklistoffset__", T_PYSSIZET, offsetof(FunctionObject, weakrefs), READONLY, nullptr},
    {"__module__", T_OBJECT, offsetof(FunctionObject, module_name), 0, nullptr},
    {"__doc__", T_OBJECT, offsetof(FunctionObject, doc), 0, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyType_Slot slots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},
    {Py_tp_traverse, reinterpret_cast<void*>(traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(clear)},
    {Py_tp_call, reinterpret_cast<void*>(PyVectorcall_Call)},
    {Py_tp_descr_get, reinterpret_cast<void*>(descr_get)},
    {Py_tp_repr, reinterpret_cast<void*>(repr)},
    {Py_tp_getset, getset},
    {Py_tp_methods, methods},
    {Py_tp_members, members},
    {0, nullptr},
};

PyType_Spec spec = {
    "brelvo.function",
    sizeof(FunctionObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_HAVE_GC | Py_TPFLAGS_HAVE_VECTORCALL | Py_TPFLAGS_METHOD_DESCRIPTOR |
        Py_TPFLAGS_IMMUTABLETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    slots,
};

}  // namespace

Ref evaluate(PyObject* module, const char* expression) {
    PyObject* globals = PyModule_GetDict(module);
    return Ref::steal(PyRun_String(expression, Py_eval_input, globals, globals));
}

// The interpreter's NameError, with `.name` set so tracebacks can suggest a name.
[[noreturn]] void raise_name_error(PyObject* key) {
    PyErr_Format(PyExc_NameError, "name '%U' is not defined", key);
    PyObject* error = PyErr_GetRaisedException();
    if (PyObject_SetAttrString(error, "name", key) < 0) PyErr_Clear();
    PyErr_SetRaisedException(error);
    throw Error{};
}

Ref Call::find_global(PyObject* key) const {
    FunctionObject* fn = as_function(function_);
    // Each namespace is held while searched: a key's __eq__ may clear the
    // function. Names found in the module's namespace are remembered; names
    // found in the builtins are not.
    const uint64_t since = namespaces::version;
    if (const Ref globals = Ref::borrow(fn->globals))
        if (Ref value = get_item(globals, key)) {
            if (fn->globals_watched) namespaces::remember(since, globals, key, value);
            return value;
        }
    if (const Ref builtins = Ref::borrow(fn->builtins))
        if (Ref value = get_item(builtins, key)) return value;
    raise_name_error(key);
}

PyObject* Call::module() const {
    FunctionObject* fn = as_function(function_);
    if (fn->module == nullptr) raise_cleared(*fn->spec);
    return fn->module;
}

Ref state_value(PyObject* value) {
    if (value == nullptr) raise(PyExc_RuntimeError, "the module was cleared by the garbage collector");
    return Ref::borrow(value);
}

Ref make_function_type(PyObject* module) {
    watch_exit();
    return Ref::steal(PyType_FromModuleAndSpec(module, &spec, nullptr));
}

Ref make_closure(PyObject* function_type, PyObject* module, const FunctionSpec& fspec, const char* qualname,
                 Ref captures) {
    if (fspec.params.size() > max_params) raise(PyExc_SystemError, "too many parameters");
    // Defaults first, then annotations, in declaration order: the order a def
    // evaluates them. Nested functions are made at every call of their
    // parent, so what a declaration lacks is not made at all: no defaults are
    // None, and the annotations dict waits until someone asks for it.
    Ref defaults;
    Ref kwdefaults;
    for (const Param& param : fspec.params) {
        if (param.default_value == nullptr) continue;
        Ref value = evaluate(module, param.default_value);
        if (param.kind == Kind::KeywordOnly) {
            if (!kwdefaults) kwdefaults = dict();
            set_item(kwdefaults, param.name, value);
        } else {
            if (!defaults) defaults = list();
            append(defaults, value);
        }
    }
    Ref annotations;
    auto annotate = [&](const char* key, const char* expression) {
        if (!annotations) annotations = dict();
        set_item(annotations, key, evaluate(module, expression));
    };
    for (const Param& param : fspec.params)
        if (param.annotation) annotate(param.name, param.annotation);
    if (fspec.returns) annotate("return", fspec.returns);

    auto* type = reinterpret_cast<PyTypeObject*>(function_type);
    Ref object = Ref::steal(type->tp_alloc(type, 0));
    FunctionObject* fn = as_function(object);
    fn->vectorcall = call_function;
    fn->spec = &fspec;
    fn->module = Py_NewRef(module);
    fn->globals = Py_NewRef(PyModule_GetDict(module));
    fn->globals_watched = namespaces::watch(fn->globals);
    fn->builtins = Py_NewRef(PyEval_GetBuiltins());
    // Names are interned, as a def's come from its code object: shared by
    // every function made from the same declaration.
    fn->name = Py_NewRef(name(fspec.name));
    fn->qualname = Py_NewRef(name(qualname ? qualname : fspec.name));
    fn->module_name = PyModule_GetNameObject(module);
    fn->doc = fspec.doc ? PyUnicode_FromString(fspec.doc) : Py_NewRef(Py_None);
    fn->annotations = annotations.release();
    fn->defaults = defaults ? PyList_AsTuple(defaults) : nullptr;
    fn->kwdefaults = kwdefaults.release();
    fn->captures = captures.release();
    fn->layout = layout_of(fspec);
    for (size_t i = 0; i < fspec.params.size(); ++i) fn->param_names[i] = name(param_at(fspec, i).name);
    if (!fn->name || !fn->qualname || !fn->module_name || !fn->doc || PyErr_Occurred()) throw Error{};
    return object;
}

Ref make_function(PyObject* function_type, PyObject* module, const FunctionSpec& fspec, const char* qualname) {
    return make_closure(function_type, module, fspec, qualname, Ref());
}

bool is_function_of(PyObject* callable, const FunctionSpec& spec, const Call& caller) {
    if (callable == nullptr || PyVectorcall_Function(callable) != call_function) return false;
    const FunctionObject* fn = as_function(callable);
    return fn->spec == &spec && fn->globals != nullptr && fn->globals == *CallAccess::globals(caller);
}

Ref defaults_of(PyObject* function) {
    if (PyVectorcall_Function(function) != call_function) raise(PyExc_SystemError, "not a function of the module");
    return Ref::borrow(as_function(function)->defaults);
}

}  // namespace py
