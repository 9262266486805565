// Window classes, creating windows and DefWindowProc (api.hpp).
#include <memory>
#include <optional>
#include <utility>

#include "api.hpp"
#include "errors.hpp"

namespace simdesk::api {

namespace {

Desktop& d() { return desktop(); }

// A class or window name: none, a NUL-terminated string, or an atom
// (MAKEINTATOM, below 0x10000) in `atom`.
Text name_of(LPCWSTR name, unsigned& atom) {
    atom = 0;
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    if (value != 0 && value < 0x10000) {
        atom = static_cast<unsigned>(value);
        return {};
    }
    return name == nullptr ? Text{} : Text(name);
}

// A window procedure the program gave as a C function (WNDPROC); it gets the
// handle as the pointer HWND is.
class CProc final : public ProgramProc {
  public:
    explicit CProc(WNDPROC proc) : proc_(proc) {}
    long long call(Hwnd hwnd, const Message& message) override {
        return proc_(reinterpret_cast<void*>(static_cast<std::uintptr_t>(hwnd)), message.msg,
                     static_cast<WPARAM>(message.wparam), static_cast<LPARAM>(message.lparam));
    }

  private:
    WNDPROC proc_;
};

}  // namespace

// The class's name, style, background and instance; the procedure as the
// face made it (a program's, or none for DefWindowProc).
ATOM register_class(const WNDCLASSW& wc, Procedure procedure) {
    WindowClass cls;
    unsigned atom = 0;
    cls.name = name_of(wc.lpszClassName, atom);
    cls.style = wc.style;
    cls.background = wc.hbrBackground;
    cls.instance = static_cast<long long>(wc.hInstance);
    cls.procedure = std::move(procedure);
    try {
        return static_cast<ATOM>(d().register_class(std::move(cls)));
    } catch (const Failure& failure) {
        set_last_error(failure.code);
        return 0;
    }
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
    if (wc == nullptr) return static_cast<ATOM>(no_access());
    Procedure procedure;
    if (wc->lpfnWndProc != nullptr) procedure.program = std::make_shared<CProc>(wc->lpfnWndProc);
    return register_class(*wc, std::move(procedure));
}

// "If the class could not be found or if a window still exists that was
// created with the class, the return value is zero."
BOOL UnregisterClassW(LPCWSTR class_name, std::uintptr_t) {
    unsigned atom = 0;
    const Text name = name_of(class_name, atom);
    try {
        d().unregister_class(name, atom);
        return 1;
    } catch (const Failure& failure) {
        set_last_error(failure.code);
        return 0;
    }
}

HWND CreateWindowExW(DWORD exstyle, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, std::uintptr_t menu, std::uintptr_t instance, void*) {
    CreateParams p;
    p.exstyle = static_cast<std::int32_t>(exstyle);
    p.class_name = name_of(class_name, p.atom);
    unsigned title_atom = 0;
    p.title = name_of(title, title_atom);
    p.style = static_cast<std::int32_t>(style);
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.parent = parent;
    p.menu = static_cast<long long>(menu);
    p.instance = static_cast<long long>(instance);
    p.thread_id = GetCurrentThreadId();
    p.process_id = GetCurrentProcessId();
    try {
        return d().create_window(p);
    } catch (const Failure& failure) {
        set_last_error(failure.code);
        return 0;
    }
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    return d().default_proc(hwnd, {msg, static_cast<long long>(wparam), static_cast<long long>(lparam)});
}

// The stock brushes; the other stock objects are not modelled (0).
HGDIOBJ GetStockObject(int index) { return Gdi::stock_object(index); }

}  // namespace simdesk::api
