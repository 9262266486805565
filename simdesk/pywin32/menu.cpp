// win32gui's menu and accelerator functions over the core's (api_menu.cpp):
// arguments converted, pywintypes.error raised where pywin32 raises.
#include "face.hpp"

namespace simdesk::face {

namespace {

// A menu handle is converted by the same rules as a window handle; the name only marks which
// arguments are menus.
api::HMENU menu_arg(const Args& args, Py_ssize_t i) { return args.hwnd(i); }

// newItem: the item's text, or None (a separator, or an item keeping none).
std::optional<Text> item_text(const Args& args, Py_ssize_t i) { return args.wide_or_none(i); }

// The pointer borrows from the optional, so the text must outlive the call that uses it; callers
// keep it in a local for that. None gives a null pointer, while an empty string gives a valid
// pointer to a lone terminator, and the core can tell the two apart.
const char16_t* text_pointer(const std::optional<Text>& text) { return text ? text->c_str() : nullptr; }

// Raises when no menu could be made, so a script never gets 0 for a handle.
py::Ref CreateMenu(PyObject* const* a, Py_ssize_t n) {
    Args args("CreateMenu", a, n, 0, 0);
    return py::integer(checked("CreateMenu", [] { return api::CreateMenu(); }));
}

py::Ref CreatePopupMenu(PyObject* const* a, Py_ssize_t n) {
    Args args("CreatePopupMenu", a, n, 0, 0);
    return py::integer(checked("CreatePopupMenu", [] { return api::CreatePopupMenu(); }));
}

// Raises for a handle that cannot be destroyed and otherwise returns None, unlike
// DestroyAcceleratorTable, which returns its result.
py::Ref DestroyMenu(PyObject* const* a, Py_ssize_t n) {
    Args args("DestroyMenu", a, n, 1, 1);
    const api::HMENU menu = menu_arg(args, 0);
    checked("DestroyMenu", [&] { return api::DestroyMenu(menu); });
    return py::none();
}

// Adds an item at the end of a menu. All four arguments are required, so a separator needs an
// explicit None, or a text, as its last one.
py::Ref AppendMenu(PyObject* const* a, Py_ssize_t n) {
    Args args("AppendMenu", a, n, 4, 4);
    const api::HMENU menu = menu_arg(args, 0);
    const unsigned flags = args.dword(1);
    // Pointer-sized rather than a DWORD, because with MF_POPUP in the flags this argument is a
    // submenu's handle and not a command id.
    const auto id = static_cast<std::uintptr_t>(args.param(2));
    const auto text = item_text(args, 3);
    checked("AppendMenu", [&] { return api::AppendMenuW(menu, flags, id, text_pointer(text)); });
    return py::none();
}

// The shared body of InsertMenu and ModifyMenu, whose C functions have the same signature. The
// function to call is a template argument, and name serves both the argument errors and the call's
// own error, so the two must be given as a matching pair.
template <api::BOOL (*Call)(api::HMENU, api::UINT, api::UINT, std::uintptr_t, api::LPCWSTR)>
py::Ref edit_item(const char* name, PyObject* const* a, Py_ssize_t n) {
    Args args(name, a, n, 5, 5);
    const api::HMENU menu = menu_arg(args, 0);
    // Whether position is a command id or a place counted from 0 depends on MF_BYPOSITION in the
    // flags, so the number is passed on without a range check.
    const unsigned position = args.dword(1), flags = args.dword(2);
    const auto id = static_cast<std::uintptr_t>(args.param(3));
    const auto text = item_text(args, 4);
    checked(name, [&] { return Call(menu, position, flags, id, text_pointer(text)); });
    return py::none();
}

// The new item goes in front of the one that position names.
py::Ref InsertMenu(PyObject* const* a, Py_ssize_t n) { return edit_item<api::InsertMenuW>("InsertMenu", a, n); }
// Replaces the item as a whole, so flags, id and text must all be given again, even those meant to
// stay as they were.
py::Ref ModifyMenu(PyObject* const* a, Py_ssize_t n) { return edit_item<api::ModifyMenuW>("ModifyMenu", a, n); }

// The shared body of RemoveMenu and DeleteMenu. They take the same arguments and differ only in
// what the core does with a submenu, so the choice lies entirely in the template argument.
template <api::BOOL (*Call)(api::HMENU, api::UINT, api::UINT)>
py::Ref take_item(const char* name, PyObject* const* a, Py_ssize_t n) {
    Args args(name, a, n, 3, 3);
    const api::HMENU menu = menu_arg(args, 0);
    const unsigned position = args.dword(1), flags = args.dword(2);
    checked(name, [&] { return Call(menu, position, flags); });
    return py::none();
}

py::Ref RemoveMenu(PyObject* const* a, Py_ssize_t n) { return take_item<api::RemoveMenu>("RemoveMenu", a, n); }
py::Ref DeleteMenu(PyObject* const* a, Py_ssize_t n) { return take_item<api::DeleteMenu>("DeleteMenu", a, n); }

// The count is handed back unchecked: -1 marks a failure and 0 a menu that is empty.
py::Ref GetMenuItemCount(PyObject* const* a, Py_ssize_t n) {
    Args args("GetMenuItemCount", a, n, 1, 1);
    return py::integer(api::GetMenuItemCount(menu_arg(args, 0)));
}

// Takes a position only, never a command id. The answer for no command stays unsigned, so a script
// must compare with 0xFFFFFFFF and not with -1.
py::Ref GetMenuItemID(PyObject* const* a, Py_ssize_t n) {
    Args args("GetMenuItemID", a, n, 2, 2);
    const api::HMENU menu = menu_arg(args, 0);
    return py::integer(api::GetMenuItemID(menu, static_cast<int>(args.int32(1))));
}

// A returned 0 is not an error here: an item that opens no submenu gives it as well.
py::Ref GetSubMenu(PyObject* const* a, Py_ssize_t n) {
    Args args("GetSubMenu", a, n, 2, 2);
    const api::HMENU menu = menu_arg(args, 0);
    return py::integer(api::GetSubMenu(menu, static_cast<int>(args.int32(1))));
}

// The item calls that answer -1 (as a UINT) for no such item, as the C functions do.
template <api::UINT (*Call)(api::HMENU, api::UINT, api::UINT)>
py::Ref item_query(const char* name, PyObject* const* a, Py_ssize_t n) {
    Args args(name, a, n, 3, 3);
    const api::HMENU menu = menu_arg(args, 0);
    const unsigned which = args.dword(1), flags = args.dword(2);
    // Kept unsigned, so the C function's -1 reaches Python as 4294967295. EnableMenuItem below
    // converts its result instead.
    return py::integer(Call(menu, which, flags));
}

py::Ref GetMenuState(PyObject* const* a, Py_ssize_t n) { return item_query<api::GetMenuState>("GetMenuState", a, n); }
py::Ref CheckMenuItem(PyObject* const* a, Py_ssize_t n) { return item_query<api::CheckMenuItem>("CheckMenuItem", a, n); }
// The middle argument here is the by-position switch, not an item. It fits item_query only because
// all three C functions take a menu and two UINTs.
py::Ref GetMenuDefaultItem(PyObject* const* a, Py_ssize_t n) {
    return item_query<api::GetMenuDefaultItem>("GetMenuDefaultItem", a, n);
}

// EnableMenuItem's result is a BOOL: -1 for no such item.
py::Ref EnableMenuItem(PyObject* const* a, Py_ssize_t n) {
    Args args("EnableMenuItem", a, n, 3, 3);
    const api::HMENU menu = menu_arg(args, 0);
    const unsigned which = args.dword(1), flags = args.dword(2);
    // The cast turns an unsigned 0xFFFFFFFF into -1 and leaves the small state values as they are.
    return py::integer(static_cast<int>(api::EnableMenuItem(menu, which, flags)));
}

// Marks the item check and clears the others from first to last. The flags decide whether the
// three numbers are ids or positions, the same way for all of them.
py::Ref CheckMenuRadioItem(PyObject* const* a, Py_ssize_t n) {
    Args args("CheckMenuRadioItem", a, n, 5, 5);
    const api::HMENU menu = menu_arg(args, 0);
    const unsigned first = args.dword(1), last = args.dword(2), check = args.dword(3), flags = args.dword(4);
    checked("CheckMenuRadioItem", [&] { return api::CheckMenuRadioItem(menu, first, last, check, flags); });
    return py::none();
}

py::Ref SetMenuDefaultItem(PyObject* const* a, Py_ssize_t n) {
    Args args("SetMenuDefaultItem", a, n, 3, 3);
    const api::HMENU menu = menu_arg(args, 0);
    const unsigned which = args.dword(1);
    // Any Python value will do and is judged by its truth, then passed on as exactly 1 or 0.
    const bool by_position = args[2].truthy();
    checked("SetMenuDefaultItem", [&] { return api::SetMenuDefaultItem(menu, which, by_position ? 1 : 0); });
    return py::none();
}

// A menu handle of 0 takes the menu bar away, so 0 is passed on and not refused here.
py::Ref SetMenu(PyObject* const* a, Py_ssize_t n) {
    Args args("SetMenu", a, n, 2, 2);
    const Hwnd hwnd = args.hwnd(0);
    const api::HMENU menu = menu_arg(args, 1);
    checked("SetMenu", [&] { return api::SetMenu(hwnd, menu); });
    return py::none();
}

// A window without a menu gives 0, which is returned and not raised.
py::Ref GetMenu(PyObject* const* a, Py_ssize_t n) {
    Args args("GetMenu", a, n, 1, 1);
    return py::integer(api::GetMenu(args.hwnd(0)));
}

// Raises if the call fails; there is nothing to return otherwise.
py::Ref DrawMenuBar(PyObject* const* a, Py_ssize_t n) {
    Args args("DrawMenuBar", a, n, 1, 1);
    const Hwnd hwnd = args.hwnd(0);
    checked("DrawMenuBar", [&] { return api::DrawMenuBar(hwnd); });
    return py::none();
}

// GetMenuItemRect(hwnd, hmenu, position) -> (result, (left, top, right, bottom)).
py::Ref GetMenuItemRect(PyObject* const* a, Py_ssize_t n) {
    Args args("GetMenuItemRect", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    const api::HMENU menu = menu_arg(args, 1);
    const unsigned item = args.dword(2);
    api::RECT r;
    // checked raises on failure, so r is read only after it has been filled. For the same reason
    // the result put in the tuple is never 0, though scripts still have to unpack it.
    const api::BOOL done = checked("GetMenuItemRect", [&] { return api::GetMenuItemRect(hwnd, menu, item, &r); });
    return py::tuple({py::integer(done), rect_tuple({r.left, r.top, r.right, r.bottom})});
}

// CreateAcceleratorTable(((fVirt, key, cmd), ...)) -> handle.
py::Ref CreateAcceleratorTable(PyObject* const* a, Py_ssize_t n) {
    Args args("CreateAcceleratorTable", a, n, 1, 1);
    // Accepts any iterable, a list or generator included, and fixes its contents. items must live
    // as long as the loop, because PyTuple_GET_ITEM only borrows each entry.
    py::Ref items = py::Ref::steal(PySequence_Tuple(args[0]));
    std::vector<api::ACCEL> table;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(items.get()); ++i) {
        // An entry that is not three integers raises here, before any table has been created.
        const auto entry = int_tuple<3>("CreateAcceleratorTable", PyTuple_GET_ITEM(items.get(), i),
                                        "an (fVirt, key, cmd) tuple");
        // The casts follow the widths of ACCEL's fields and keep only the low bits: one byte of
        // flags, 16 bits each for key and command. A command of 70000 would be stored as 4464.
        table.push_back({static_cast<std::uint8_t>(entry[0]), static_cast<std::uint16_t>(entry[1]),
                         static_cast<std::uint16_t>(entry[2])});
    }
    return py::integer(checked("CreateAcceleratorTable", [&] {
        // The length is passed beside the array, as the entries have no end marker.
        return api::CreateAcceleratorTableW(table.data(), static_cast<int>(table.size()));
    }));
}

// Returns 0 for a failure where the creating call raises.
py::Ref DestroyAcceleratorTable(PyObject* const* a, Py_ssize_t n) {
    Args args("DestroyAcceleratorTable", a, n, 1, 1);
    const api::HACCEL table = args.hwnd(0);
    return py::integer(api::DestroyAcceleratorTable(table));
}

// TranslateAccelerator(hwnd, haccel, msg) -> whether the message was an accelerator's.
py::Ref TranslateAccelerator(PyObject* const* a, Py_ssize_t n) {
    Args args("TranslateAccelerator", a, n, 3, 3);
    const Hwnd hwnd = args.hwnd(0);
    const api::HACCEL table = args.hwnd(1);
    // Converted into a local MSG, which the call below receives by address, so a malformed message
    // raises before the accelerator table is consulted.
    const api::MSG m = msg_of("TranslateAccelerator", args[2]);
    return py::integer(api::TranslateAcceleratorW(hwnd, table, &m));
}

}  // namespace

namespace scene {

namespace {

// menu_items(hmenu) -> [(text, id, type, state, submenu), ...], or None for no menu.
py::Ref menu_items(PyObject* const* a, Py_ssize_t n) {
    Args args("menu_items", a, n, 1, 1);
    const Menu* menu = desktop().menus().find(args.hwnd(0));
    // None tells an unknown handle from an existing menu without items, which gives an empty list.
    if (menu == nullptr) return py::none();
    py::Ref result = py::list();
    for (const MenuItem& item : menu->items) {
        // An item that opens a submenu shows 0 as its id and the handle in the last place; a plain
        // item with id 101 shows 101 there and 0 at the end. So a script can tell them apart by
        // the last field alone.
        py::append(result, py::tuple({utf16_string(item.text), py::integer(item.submenu != 0 ? 0 : item.id),
                                      py::integer(item.type), py::integer(item.state), py::integer(item.submenu)}));
    }
    return result;
}

// menu_bar(hwnd) -> the window's menu bar, or 0.
py::Ref menu_bar(PyObject* const* a, Py_ssize_t n) {
    Args args("menu_bar", a, n, 1, 1);
    return py::integer(desktop().menus().bar(args.hwnd(0)));
}

}  // namespace

}  // namespace scene

// The test functions of scene come first, without docstrings, followed by win32gui's. Order does
// not matter to CPython, except that the all-null entry must close the table.
PyMethodDef menu_methods[] = {
    method<scene::menu_items>("menu_items", nullptr),
    method<scene::menu_bar>("menu_bar", nullptr),
    method<CreateMenu>("CreateMenu", "CreateMenu() -> hmenu of a new, empty menu bar"),
    method<CreatePopupMenu>("CreatePopupMenu", "CreatePopupMenu() -> hmenu of a new, empty pop-up menu"),
    method<DestroyMenu>("DestroyMenu", "DestroyMenu(hmenu); its submenus go too"),
    method<AppendMenu>("AppendMenu", "AppendMenu(hmenu, flags, id or submenu, text or None)"),
    method<InsertMenu>("InsertMenu", "InsertMenu(hmenu, position, flags, id or submenu, text or None)"),
    method<ModifyMenu>("ModifyMenu", "ModifyMenu(hmenu, position, flags, id or submenu, text or None)"),
    method<RemoveMenu>("RemoveMenu", "RemoveMenu(hmenu, position, flags); a submenu it opened is kept"),
    method<DeleteMenu>("DeleteMenu", "DeleteMenu(hmenu, position, flags); a submenu it opened is destroyed"),
    method<GetMenuItemCount>("GetMenuItemCount", "GetMenuItemCount(hmenu) -> count, or -1"),
    method<GetMenuItemID>("GetMenuItemID", "GetMenuItemID(hmenu, position) -> command, or 0xFFFFFFFF"),
    method<GetSubMenu>("GetSubMenu", "GetSubMenu(hmenu, position) -> submenu or 0"),
    method<GetMenuState>("GetMenuState", "GetMenuState(hmenu, id or position, flags) -> MF_ bits, or 0xFFFFFFFF"),
    method<EnableMenuItem>("EnableMenuItem", "EnableMenuItem(hmenu, id or position, flags) -> previous state, or -1"),
    method<CheckMenuItem>("CheckMenuItem", "CheckMenuItem(hmenu, id or position, flags) -> previous check, or 0xFFFFFFFF"),
    method<CheckMenuRadioItem>("CheckMenuRadioItem", "CheckMenuRadioItem(hmenu, first, last, check, flags)"),
    method<SetMenuDefaultItem>("SetMenuDefaultItem", "SetMenuDefaultItem(hmenu, id or position, by_position)"),
    method<GetMenuDefaultItem>("GetMenuDefaultItem", "GetMenuDefaultItem(hmenu, by_position, flags) -> item, or 0xFFFFFFFF"),
    method<SetMenu>("SetMenu", "SetMenu(hwnd, hmenu or 0): the window's menu bar"),
    method<GetMenu>("GetMenu", "GetMenu(hwnd) -> its menu bar (a child's id)"),
    method<DrawMenuBar>("DrawMenuBar", "DrawMenuBar(hwnd)"),
    method<GetMenuItemRect>("GetMenuItemRect", "GetMenuItemRect(hwnd, hmenu, position) -> (1, rect) of a menu bar's item"),
    method<CreateAcceleratorTable>("CreateAcceleratorTable", "CreateAcceleratorTable(((fVirt, key, cmd), ...)) -> haccel"),
    method<DestroyAcceleratorTable>("DestroyAcceleratorTable", "DestroyAcceleratorTable(haccel) -> 1, or 0"),
    method<TranslateAccelerator>("TranslateAccelerator", "TranslateAccelerator(hwnd, haccel, msg) -> 1 if it sent WM_COMMAND"),
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace simdesk::face
