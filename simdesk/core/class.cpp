// Window classes: the program's, registered by name, and the system's own
// (the standard controls), found without regard to case.
#include <stdexcept>

#include "desktop.hpp"
#include "text.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

namespace {

// Atoms of registered classes, as RegisterClass numbers them.
constexpr unsigned kFirstAtom = 0xC000;

}  // namespace

unsigned Desktop::register_class(WindowClass cls) {
    if (cls.name.empty()) throw Failure(ERROR_INVALID_PARAMETER);
    if (find_class(cls.name, 0) != nullptr) throw Failure(ERROR_CLASS_ALREADY_EXISTS);
    if (next_atom_ == 0) next_atom_ = kFirstAtom;
    cls.atom = next_atom_++;
    const unsigned atom = cls.atom;
    classes_.emplace(atom, std::move(cls));
    return atom;
}

// UnregisterClass: "If the class could not be found or if a window still
// exists that was created with the class, the return value is zero."
void Desktop::unregister_class(const Text& name, unsigned atom) {
    const WindowClass* cls = find_class(name, atom);
    if (cls == nullptr || cls->system) throw Failure(ERROR_CLASS_DOES_NOT_EXIST);
    for (const auto& [hwnd, w] : windows_) {
        if (w.atom == cls->atom) throw Failure(ERROR_CLASS_HAS_WINDOWS);
    }
    classes_.erase(cls->atom);
}

const WindowClass* Desktop::find_class(const Text& name, unsigned atom) const {
    if (atom != 0) {
        auto it = classes_.find(atom);
        return it == classes_.end() ? nullptr : &it->second;
    }
    for (const auto& [key, cls] : classes_) {
        if (same_ignoring_case(cls.name, name)) return &cls;
    }
    return nullptr;
}

}  // namespace simdesk
