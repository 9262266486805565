// Window classes: RegisterClass with a WNDCLASS, UnregisterClass, GetClassName.
#include "face.hpp"

namespace simdesk::face {

namespace {

// A class named by a str or by its atom (an int), as pywin32's PyResourceId.
struct ClassId {
    Text name;
    unsigned atom = 0;
};

ClassId class_id(const Args& args, Py_ssize_t i, const char* function) {
    if (PyUnicode_Check(args[i])) return {args.wide(i), 0};
    if (PyIndex_Check(args[i].ptr())) return {{}, static_cast<unsigned>(args.int32(i)) & 0xFFFF};
    PyErr_Format(PyExc_TypeError, "%s(): the class must be a str or an atom, not %.100s", function,
                 Py_TYPE(args[i].ptr())->tp_name);
    throw py::Error{};
}

// The class as Windows' calls take it: its name, or its atom (MAKEINTATOM).
api::LPCWSTR class_pointer(const ClassId& id) {
    return id.atom != 0 ? reinterpret_cast<api::LPCWSTR>(static_cast<std::uintptr_t>(id.atom)) : id.name.c_str();
}

// RegisterClass(wndclass): the WNDCLASS's lpszClassName, lpfnWndProc (a
// callable or a dict of handlers by message), style, hbrBackground and
// hInstance. Returns the class atom.
py::Ref RegisterClass(PyObject* const* a, Py_ssize_t n) {
    Args args("RegisterClass", a, n, 1, 1);
    py::Borrowed wc = args[0];
    py::Ref name = wc.attr("lpszClassName");
    if (!PyUnicode_Check(name)) py::raise(PyExc_TypeError, "RegisterClass(): lpszClassName must be a str");
    const Text class_name = utf16_of(name);
    api::WNDCLASSW cls;
    cls.lpszClassName = class_name.c_str();
    Procedure procedure = procedure_of(wc.attr("lpfnWndProc"), "lpfnWndProc");
    cls.style = static_cast<unsigned>(wc.attr("style").as_long());
    cls.hbrBackground = wc.attr("hbrBackground").as_long();
    cls.hInstance = static_cast<std::uintptr_t>(wc.attr("hInstance").as_long());
    return py::integer(checked("RegisterClass", [&] { return api::register_class(cls, std::move(procedure)); }));
}

py::Ref UnregisterClass(PyObject* const* a, Py_ssize_t n) {
    Args args("UnregisterClass", a, n, 2, 2);
    const ClassId id = class_id(args, 0, "UnregisterClass");
    static_cast<void>(args.hwnd(1));  // hInstance: classes are not kept apart by module here
    checked("UnregisterClass", [&] { return api::UnregisterClassW(class_pointer(id), 0); });
    return py::none();
}

py::Ref GetClassName(PyObject* const* a, Py_ssize_t n) {
    Args args("GetClassName", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    Text name(256, u'\0');  // the longest class name, and its NUL
    name.resize(static_cast<std::size_t>(
        checked("GetClassName", [&] { return api::GetClassNameW(hwnd, name.data(), static_cast<int>(name.size())); })));
    return utf16_string(name);
}

}  // namespace

// The class argument of CreateWindow.
void class_argument(const Args& args, Py_ssize_t i, const char* function, CreateParams& params) {
    const ClassId id = class_id(args, i, function);
    params.class_name = id.name;
    params.atom = id.atom;
}

PyMethodDef class_methods[] = {
    method<RegisterClass>("RegisterClass", "RegisterClass(wndclass) -> atom"),
    method<UnregisterClass>("UnregisterClass", "UnregisterClass(class_name or atom, hinstance)"),
    method<GetClassName>("GetClassName", "GetClassName(hwnd) -> class name"),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
