// Menus and accelerator tables (api.hpp, menu.hpp): creating and editing
// menus, their items' states, a window's menu bar, and TranslateAccelerator.
#include <algorithm>
#include <string>

#include "api.hpp"
#include "errors.hpp"
#include "win32.hpp"

namespace simdesk::api {

using win32::VK_CONTROL, win32::VK_MENU, win32::VK_SHIFT, win32::WM_CHAR, win32::WM_COMMAND, win32::WM_KEYDOWN,
    win32::WM_SYSCHAR, win32::WM_SYSKEYDOWN, win32::WS_CHILD;

namespace {

Desktop& d() { return desktop(); }
Menus& menus() { return d().menus(); }

constexpr UINT MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_BITMAP = 0x4, MF_CHECKED = 0x8, MF_POPUP = 0x10,
               MF_MENUBARBREAK = 0x20, MF_MENUBREAK = 0x40, MF_HILITE = 0x80, MF_OWNERDRAW = 0x100,
               MF_BYPOSITION = 0x400, MF_SEPARATOR = 0x800, MF_DEFAULT = 0x1000, MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MFT_RADIOCHECK = 0x200;
constexpr UINT GMDI_USEDISABLED = 0x1, GMDI_GOINTOPOPUPS = 0x2;
constexpr UINT kNotFound = 0xFFFFFFFF;  // what the item calls answer for no such item: -1
constexpr std::uint8_t FVIRTKEY = 0x1, FSHIFT = 0x4, FCONTROL = 0x8, FALT = 0x10;
constexpr UINT WM_INITMENU = 0x116, WM_INITMENUPOPUP = 0x117;

Menu* menu_or_error(HMENU handle) {
    Menu* menu = menus().find(handle);
    if (menu == nullptr) set_last_error(ERROR_INVALID_MENU_HANDLE);
    return menu;
}

// The item an editing call names, or the last error saying why there is none.
std::optional<std::pair<HMENU, std::size_t>> item_or_error(HMENU handle, UINT which, UINT flags) {
    if (menu_or_error(handle) == nullptr) return std::nullopt;
    auto found = menus().item(handle, which, (flags & MF_BYPOSITION) != 0);
    if (!found) set_last_error(ERROR_MENU_ITEM_NOT_FOUND);
    return found;
}

// An item as AppendMenu, InsertMenu and ModifyMenu describe it. Bitmaps and
// owner-drawn items have no text to show or read: not modelled.
MenuItem describe(UINT flags, std::uintptr_t id, LPCWSTR text) {
    if (flags & MF_BITMAP) throw NotModelled("a menu item with a bitmap (MF_BITMAP)");
    if (flags & MF_OWNERDRAW) throw NotModelled("an owner-drawn menu item (MF_OWNERDRAW)");
    MenuItem item;
    item.type = flags & (MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY | MF_POPUP);
    item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    item.id = static_cast<UINT>(id);
    if (flags & MF_POPUP) item.submenu = static_cast<HMENU>(id);
    if (!(flags & MF_SEPARATOR) && text != nullptr) item.text = Text(text);
    return item;
}

BOOL insert(HMENU handle, UINT position, UINT flags, std::uintptr_t id, LPCWSTR text) {
    Menu* menu = menu_or_error(handle);
    if (menu == nullptr) return 0;
    if ((flags & MF_POPUP) && menus().find(static_cast<HMENU>(id)) == nullptr) {
        set_last_error(ERROR_INVALID_MENU_HANDLE);
        return 0;
    }
    MenuItem item = describe(flags, id, text);
    // By command, before the item with that command, wherever it is; a
    // position past the end, or a command no item has, appends.
    HMENU into = handle;
    std::size_t at = menu->items.size();
    if (auto found = menus().item(handle, position, (flags & MF_BYPOSITION) != 0)) std::tie(into, at) = *found;
    auto& items = menus().find(into)->items;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return 1;
}

}  // namespace

HMENU CreateMenu() { return menus().create(d().new_user_handle(), false); }

HMENU CreatePopupMenu() { return menus().create(d().new_user_handle(), true); }

BOOL DestroyMenu(HMENU menu) {
    if (menus().destroy(menu)) return 1;
    set_last_error(ERROR_INVALID_MENU_HANDLE);
    return 0;
}

BOOL IsMenu(HMENU menu) { return menus().find(menu) != nullptr ? 1 : 0; }

BOOL AppendMenuW(HMENU menu, UINT flags, std::uintptr_t id, LPCWSTR text) {
    return insert(menu, kNotFound, (flags | MF_BYPOSITION), id, text);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, std::uintptr_t id, LPCWSTR text) {
    return insert(menu, position, flags, id, text);
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, std::uintptr_t id, LPCWSTR text) {
    auto found = item_or_error(menu, position, flags);
    if (!found) return 0;
    if ((flags & MF_POPUP) && menus().find(static_cast<HMENU>(id)) == nullptr) {
        set_last_error(ERROR_INVALID_MENU_HANDLE);
        return 0;
    }
    menus().at(*found) = describe(flags, id, text);
    return 1;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    auto found = item_or_error(menu, position, flags);
    if (!found) return 0;
    auto& items = menus().find(found->first)->items;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(found->second));
    return 1;
}

// RemoveMenu, and the submenu the item opened is destroyed.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    auto found = item_or_error(menu, position, flags);
    if (!found) return 0;
    const HMENU submenu = menus().at(*found).submenu;
    auto& items = menus().find(found->first)->items;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(found->second));
    if (submenu != 0) menus().destroy(submenu);
    return 1;
}

int GetMenuItemCount(HMENU menu) {
    const Menu* m = menu_or_error(menu);
    return m == nullptr ? -1 : static_cast<int>(m->items.size());
}

// A submenu's item has no command: -1, as for no item at all.
UINT GetMenuItemID(HMENU menu, int position) {
    auto found = menus().item(menu, static_cast<UINT>(position), true);
    if (!found || menus().at(*found).submenu != 0) return kNotFound;
    return menus().at(*found).id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    auto found = menus().item(menu, static_cast<UINT>(position), true);
    return found ? menus().at(*found).submenu : 0;
}

// The item's MF_ bits; for an item opening a submenu, the submenu's item
// count in the high byte of the low word and the low byte of the bits.
UINT GetMenuState(HMENU menu, UINT which, UINT flags) {
    auto found = item_or_error(menu, which, flags);
    if (!found) return kNotFound;
    const MenuItem& item = menus().at(*found);
    if (item.submenu != 0) {
        const Menu* sub = menus().find(item.submenu);
        const UINT count = sub == nullptr ? 0 : static_cast<UINT>(sub->items.size());
        return (count << 8) | ((item.type | item.state) & 0xFF);
    }
    return item.type | item.state;
}

// The previous MF_GRAYED/MF_DISABLED bits, or -1 for no such item.
UINT EnableMenuItem(HMENU menu, UINT which, UINT flags) {
    auto found = item_or_error(menu, which, flags);
    if (!found) return kNotFound;
    MenuItem& item = menus().at(*found);
    const UINT before = item.state & (MF_GRAYED | MF_DISABLED);
    item.state = (item.state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return before;
}

// The previous MF_CHECKED bit, or -1 for no such item.
UINT CheckMenuItem(HMENU menu, UINT which, UINT flags) {
    auto found = item_or_error(menu, which, flags);
    if (!found) return kNotFound;
    MenuItem& item = menus().at(*found);
    const UINT before = item.state & MF_CHECKED;
    item.state = (item.state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return before;
}

// Checks one item of the range with a radio mark and clears the others'
// checks; the range lies in the menu holding its first item.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
    auto from = item_or_error(menu, first, flags);
    if (!from) return 0;
    auto to = menus().item(menu, last, (flags & MF_BYPOSITION) != 0);
    auto checked = menus().item(menu, check, (flags & MF_BYPOSITION) != 0);
    if (!to || to->first != from->first) {
        set_last_error(ERROR_MENU_ITEM_NOT_FOUND);
        return 0;
    }
    auto& items = menus().find(from->first)->items;
    bool done = false;
    for (std::size_t i = std::min(from->second, to->second); i <= std::max(from->second, to->second); ++i) {
        if (checked && checked->first == from->first && checked->second == i) {
            items[i].type |= MFT_RADIOCHECK;
            items[i].state |= MF_CHECKED;
            done = true;
        } else {
            items[i].state &= ~MF_CHECKED;
        }
    }
    return done ? 1 : 0;
}

// The item's text: its length in UTF-16 units without a buffer, else the
// units copied (at most `size` - 1, and a NUL).
int GetMenuStringW(HMENU menu, UINT which, char16_t* buffer, int size, UINT flags) {
    auto found = item_or_error(menu, which, flags);
    if (!found) return 0;
    const Text& text = menus().at(*found).text;
    if (buffer == nullptr) return static_cast<int>(text.size());
    if (size <= 0) return 0;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = u'\0';
    return static_cast<int>(n);
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT which, UINT flags) {
    if (d().find(hwnd) == nullptr) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto found = item_or_error(menu, which, flags);
    if (!found) return 0;
    MenuItem& item = menus().at(*found);
    item.state = (item.state & ~MF_HILITE) | (flags & MF_HILITE);
    return 1;
}

// One default item per menu; -1 takes it away.
BOOL SetMenuDefaultItem(HMENU menu, UINT which, UINT by_position) {
    Menu* m = menu_or_error(menu);
    if (m == nullptr) return 0;
    std::optional<std::size_t> index;
    if (which != kNotFound) {
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            if (by_position ? i == which : (m->items[i].submenu == 0 && m->items[i].id == which)) index = i;
            if (index) break;
        }
        if (!index) {
            set_last_error(ERROR_MENU_ITEM_NOT_FOUND);
            return 0;
        }
    }
    for (MenuItem& item : m->items) item.state &= ~MF_DEFAULT;
    if (index) m->items[*index].state |= MF_DEFAULT;
    return 1;
}

namespace {

// GMDI_GOINTOPOPUPS follows default items into their submenus; a menu that
// holds itself, directly or not, ends the walk.
UINT default_item(HMENU menu, UINT by_position, UINT flags, int depth) {
    Menu* m = menu_or_error(menu);
    if (m == nullptr || depth > 16) return kNotFound;
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (!(item.state & MF_DEFAULT)) continue;
        if ((item.state & (MF_GRAYED | MF_DISABLED)) && !(flags & GMDI_USEDISABLED)) return kNotFound;
        if (item.submenu != 0 && (flags & GMDI_GOINTOPOPUPS)) {
            const UINT inner = default_item(item.submenu, by_position, flags, depth + 1);
            if (inner != kNotFound) return inner;
        }
        return by_position ? static_cast<UINT>(i) : item.id;
    }
    return kNotFound;
}

}  // namespace

UINT GetMenuDefaultItem(HMENU menu, UINT by_position, UINT flags) { return default_item(menu, by_position, flags, 0); }

// A child window has no menu bar: its "menu" is its control id.
BOOL SetMenu(HWND hwnd, HMENU menu) {
    const Window* w = d().find(hwnd);
    if (w == nullptr) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (w->style & WS_CHILD) {
        set_last_error(ERROR_CHILD_WINDOW_MENU);
        return 0;
    }
    if (menu != 0 && menus().find(menu) == nullptr) {
        set_last_error(ERROR_INVALID_MENU_HANDLE);
        return 0;
    }
    const bool changed = menus().bar(hwnd) != menu;
    menus().set_bar(hwnd, menu);
    if (changed) d().frame_changed(hwnd);
    return 1;
}

HMENU GetMenu(HWND hwnd) {
    const Window* w = d().find(hwnd);
    if (w == nullptr) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return (w->style & WS_CHILD) ? static_cast<HMENU>(w->id) : menus().bar(hwnd);
}

// Where an item of the window's menu bar is, in screen coordinates. A
// pop-up menu's items have a place only while it is open: FALSE.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, RECT* rect) {
    if (rect == nullptr) return no_access();
    const Window* w = d().find(hwnd);
    if (w == nullptr || menus().bar(hwnd) != menu) return 0;
    const std::vector<Rect> items = d().menu_bar_items(*w);
    if (item >= items.size()) return 0;
    const Rect r = d().to_process(items[item]);
    *rect = {static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right), static_cast<LONG>(r.bottom)};
    return 1;
}

BOOL DrawMenuBar(HWND hwnd) {
    if (d().find(hwnd) != nullptr) return 1;
    set_last_error(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
}

// --- accelerators ------------------------------------------------------------

HACCEL CreateAcceleratorTableW(const ACCEL* accels, int count) {
    if (accels == nullptr || count <= 0) {
        set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return menus().add_accelerators(d().new_user_handle(), std::vector<ACCEL>(accels, accels + count));
}

BOOL DestroyAcceleratorTable(HACCEL table) { return menus().destroy_accelerators(table) ? 1 : 0; }

// The entries copied, or how many there are with no buffer.
int CopyAcceleratorTableW(HACCEL table, ACCEL* accels, int count) {
    const std::vector<ACCEL>* entries = menus().accelerators(table);
    if (entries == nullptr) {
        set_last_error(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    if (accels == nullptr) return static_cast<int>(entries->size());
    const std::size_t n = std::min(entries->size(), static_cast<std::size_t>(std::max(count, 0)));
    std::copy_n(entries->begin(), n, accels);
    return static_cast<int>(n);
}

// A key-down (FVIRTKEY: the virtual key, with exactly the entry's Shift,
// Ctrl and Alt down) or a character (not FVIRTKEY: the character; FALT asks
// for Alt in the message's context bit) that an entry names becomes
// WM_COMMAND with 1 in the high word, sent to the window. When the command
// is an item of the window's menu bar, the window first gets WM_INITMENU
// (and WM_INITMENUPOPUP for the submenu holding it), as if the menu were
// opened; a disabled or grayed item, or a minimized window, then gets no
// WM_COMMAND, but the key is still taken (TRUE).
int TranslateAcceleratorW(HWND hwnd, HACCEL table, const MSG* msg) {
    if (msg == nullptr) return no_access();
    const std::vector<ACCEL>* entries = menus().accelerators(table);
    if (entries == nullptr) {
        set_last_error(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    if (d().find(hwnd) == nullptr) {
        set_last_error(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const UINT m = msg->message;
    const bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
    if (!key && m != WM_CHAR && m != WM_SYSCHAR) return 0;
    const bool alt_context = (msg->lParam & 0x20000000) != 0;
    const ACCEL* hit = nullptr;
    for (const ACCEL& a : *entries) {
        if (a.key != msg->wParam) continue;
        if (key && (a.fVirt & FVIRTKEY)) {
            std::uint8_t mask = 0;
            if (GetKeyState(VK_SHIFT) < 0) mask |= FSHIFT;
            if (GetKeyState(VK_CONTROL) < 0) mask |= FCONTROL;
            if (GetKeyState(VK_MENU) < 0) mask |= FALT;
            if (mask == (a.fVirt & (FSHIFT | FCONTROL | FALT))) hit = &a;
        } else if (!key && !(a.fVirt & FVIRTKEY)) {
            if (!(a.fVirt & FALT) || alt_context) hit = &a;
        }
        if (hit != nullptr) break;
    }
    if (hit == nullptr) return 0;
    const UINT cmd = hit->cmd;
    bool send = !IsIconic(hwnd);
    if (const HMENU bar = menus().bar(hwnd); bar != 0) {
        if (auto found = menus().item(bar, cmd, false)) {
            SendMessageW(hwnd, WM_INITMENU, static_cast<WPARAM>(bar), 0);
            if (found->first != bar) {
                LPARAM position = 0;  // of the item opening the submenu, in the bar
                const auto& items = menus().find(bar)->items;
                for (std::size_t i = 0; i < items.size(); ++i) {
                    if (items[i].submenu == found->first) position = static_cast<LPARAM>(i);
                }
                SendMessageW(hwnd, WM_INITMENUPOPUP, static_cast<WPARAM>(found->first), position);
            }
            if (auto again = menus().item(bar, cmd, false)) {
                if (menus().at(*again).state & (MF_GRAYED | MF_DISABLED)) send = false;
            }
        }
    }
    if (send) SendMessageW(hwnd, WM_COMMAND, (1u << 16) | cmd, 0);
    return 1;
}

}  // namespace simdesk::api
