// Menus and accelerator tables as USER keeps them: objects with handles
// from the same table as windows' (a menu is never a window), each menu a
// list of items, each window at most one menu bar. The Windows functions over
// them are in api_menu.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "types.hpp"

namespace simdesk {

using Hmenu = long long;

struct MenuItem {
    unsigned type = 0;   // MFT_ bits, MF_POPUP among them for an item that opens a submenu
    unsigned state = 0;  // MFS_ bits
    unsigned id = 0;     // the command; a popup item's is its submenu's handle, cut to 32 bits
    Hmenu submenu = 0;
    Text text;
};

struct Menu {
    bool popup = false;  // CreatePopupMenu's, not a menu bar
    std::vector<MenuItem> items;
};

// ACCEL as the headers lay it out (6 bytes).
struct Accel {
    std::uint8_t fVirt = 0;
    std::uint16_t key = 0;
    std::uint16_t cmd = 0;
};

class Menus {
  public:
    void reset() {
        menus_.clear();
        accels_.clear();
        bars_.clear();
    }

    Hmenu create(Hmenu handle, bool popup) {
        menus_[handle].popup = popup;
        return handle;
    }
    Menu* find(Hmenu handle) {
        const auto it = menus_.find(handle);
        return it == menus_.end() ? nullptr : &it->second;
    }
    // Destroys the menu and, as DestroyMenu does, the submenus its items open.
    bool destroy(Hmenu handle) {
        const auto it = menus_.find(handle);
        if (it == menus_.end()) return false;
        const std::vector<MenuItem> items = std::move(it->second.items);
        menus_.erase(it);
        for (const MenuItem& item : items) {
            if (item.submenu != 0) destroy(item.submenu);
        }
        for (auto bar = bars_.begin(); bar != bars_.end();) bar = bar->second == handle ? bars_.erase(bar) : std::next(bar);
        return true;
    }

    // The item by position, or by command: depth first into submenus, an
    // item opening a submenu matching by its id only if nothing inside does
    // (as USER searches). The menu that holds it and its position.
    std::optional<std::pair<Hmenu, std::size_t>> item(Hmenu handle, unsigned which, bool by_position, int depth = 0) {
        Menu* menu = find(handle);
        if (menu == nullptr || depth > 16) return std::nullopt;
        if (by_position) {
            if (which >= menu->items.size()) return std::nullopt;
            return std::pair{handle, static_cast<std::size_t>(which)};
        }
        std::optional<std::pair<Hmenu, std::size_t>> fallback;
        for (std::size_t i = 0; i < menu->items.size(); ++i) {
            const MenuItem& it = menu->items[i];
            if (it.submenu != 0) {
                if (auto inner = item(it.submenu, which, false, depth + 1)) return inner;
                if (it.id == which && !fallback) fallback = std::pair{handle, i};
            } else if (it.id == which) {
                return std::pair{handle, i};
            }
        }
        return fallback;
    }
    MenuItem& at(const std::pair<Hmenu, std::size_t>& where) { return menus_.at(where.first).items[where.second]; }

    void set_bar(long long hwnd, Hmenu menu) {
        if (menu == 0) {
            bars_.erase(hwnd);
        } else {
            bars_[hwnd] = menu;
        }
    }
    Hmenu bar(long long hwnd) const {
        const auto it = bars_.find(hwnd);
        return it == bars_.end() ? 0 : it->second;
    }
    // A window gone takes its menu bar with it, as DestroyWindow destroys it.
    void window_gone(long long hwnd) {
        const Hmenu menu = bar(hwnd);
        bars_.erase(hwnd);
        if (menu != 0) destroy(menu);
    }

    long long add_accelerators(long long handle, std::vector<Accel> table) {
        accels_[handle] = std::move(table);
        return handle;
    }
    const std::vector<Accel>* accelerators(long long handle) const {
        const auto it = accels_.find(handle);
        return it == accels_.end() ? nullptr : &it->second;
    }
    bool destroy_accelerators(long long handle) { return accels_.erase(handle) != 0; }

  private:
    std::map<Hmenu, Menu> menus_;
    std::map<long long, std::vector<Accel>> accels_;
    std::map<long long, Hmenu> bars_;  // window -> its menu bar
};

}  // namespace simdesk
