// The ListBox control: strings (and a value each) added, inserted, deleted
// and found by message; single selection, multiple selection
// (LBS_MULTIPLESEL: a click or the space bar toggles an item) and extended
// selection (LBS_EXTENDEDSEL: a click selects one item, Shift a range from
// the anchor, Ctrl toggles); a click or the keys select, and with LBS_NOTIFY
// the parent hears of it (LBN_SELCHANGE, LBN_DBLCLK, LBN_SETFOCUS,
// LBN_KILLFOCUS); the wheel scrolls. The list of a combo box is one too
// (class "ComboLBox"): it tells its combo box, not its parent, what was
// chosen.
//
// Not modelled (each raises "not modelled"): the owner-drawn styles
// (LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE, LBS_NODATA: no WM_DRAWITEM or
// WM_MEASUREITEM), LBS_MULTICOLUMN, LB_DIR and LB_ADDFILE (no file system),
// LB_MULTIPLEADDSTRING. Tab stops and the horizontal extent are kept, not
// drawn; LBN_ERRSPACE is never sent.
#include <algorithm>
#include <cstring>

#include "controls.hpp"
#include "text.hpp"

namespace simdesk::controls {

using namespace win32;

namespace {

constexpr long long kWheelLines = 3;  // SPI_GETWHEELSCROLLLINES
constexpr long long kMargin = 2;
constexpr long long kLocale = 0x409;  // the user's default locale: English (United States)

struct Item {
    Text text;
    long long data = 0;  // LB_SETITEMDATA's
    bool selected = false;
};

class ListBox final : public Control {
  public:
    explicit ListBox(const Window& w)
        : multiple((w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0), extended((w.style & LBS_EXTENDEDSEL) != 0),
          no_selection((w.style & LBS_NOSEL) != 0) {}
    std::vector<Item> items;
    long long top = 0;     // the first item shown
    long long caret = -1;  // the item with the focus rectangle
    long long anchor = -1;  // where an extended selection starts
    long long height = Fonts::line_height(Fonts::kControlSize);
    long long locale = kLocale;
    long long extent = 0;  // LB_SETHORIZONTALEXTENT's
    long long storage = 0;  // LB_INITSTORAGE's items
    std::vector<int> tab_stops;
    bool multiple, extended, no_selection;
    bool pressed = false;
    Hwnd combo = 0;  // the combo box whose list this is

    long long count() const { return static_cast<long long>(items.size()); }
    bool valid(long long index) const { return index >= 0 && index < count(); }
    Item& at(long long index) { return items[static_cast<std::size_t>(index)]; }
    const Item& at(long long index) const { return items[static_cast<std::size_t>(index)]; }
    // The one selected item of a single-selection list, or LB_ERR.
    long long current() const {
        for (long long i = 0; i < count(); ++i) {
            if (at(i).selected) return i;
        }
        return LB_ERR;
    }
    void select_only(long long index) {
        for (long long i = 0; i < count(); ++i) at(i).selected = i == index;
    }

    void paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const override;
};

ListBox* list_of(Desktop& d, Hwnd hwnd) { return state_of<ListBox>(d, hwnd); }

bool in_combo(const ListBox& list) { return list.combo != 0; }

// Items compare without regard to case, as a sorted list box orders them.
bool before(const Text& a, const Text& b) {
    auto fold = [](Text t) {
        for (char16_t& c : t) {
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
        }
        return t;
    };
    return fold(a) < fold(b);
}

bool starts_with(const Text& item, const Text& prefix) {
    return item.size() >= prefix.size() && same_ignoring_case(item.substr(0, prefix.size()), prefix);
}

long long visible_rows(Desktop& d, Hwnd hwnd, const ListBox& list) {
    const Window* w = d.find(hwnd);
    return w == nullptr ? 1 : std::max(1LL, d.client_rect(*w).height() / list.height);
}

void scroll_to(Desktop& d, Hwnd hwnd, ListBox& list, long long top) {
    list.top = std::clamp(top, 0LL, std::max(0LL, list.count() - visible_rows(d, hwnd, list)));
    d.invalidate(hwnd);
}

void show_item(Desktop& d, Hwnd hwnd, ListBox& list, long long index) {
    if (index < list.top) scroll_to(d, hwnd, list, index);
    const long long rows = visible_rows(d, hwnd, list);
    if (index >= list.top + rows) scroll_to(d, hwnd, list, index - rows + 1);
    d.invalidate(hwnd);
}

// A notification for the parent with LBS_NOTIFY; a combo box's list tells its combo box.
void notify(Desktop& d, Hwnd hwnd, unsigned code) {
    const Window* w = d.find(hwnd);
    const ListBox* list = list_of(d, hwnd);
    if (w == nullptr || list == nullptr) return;
    if (in_combo(*list)) {
        combo_list_notify(d, list->combo, code);
        return;
    }
    if (w->style & LBS_NOTIFY) d.notify_parent(hwnd, code);
}

// LB_FINDSTRING and LB_FINDSTRINGEXACT: from the item after `start` (-1:
// the first), round to the one before it.
long long find(const ListBox& list, long long start, const Text& text, bool exact) {
    const long long n = list.count();
    for (long long k = 1; k <= n; ++k) {
        const long long i = ((start < 0 || start >= n ? -1 : start) + k) % n;
        const Text& item = list.at(i).text;
        if (exact ? same_ignoring_case(item, text) : starts_with(item, text)) return i;
    }
    return LB_ERR;
}

Text text_at(Desktop& d, long long address) {
    return address == 0 ? Text{} : d.memory().read_wide(static_cast<std::uintptr_t>(address));
}

long long item_at(const ListBox& list, long long y) {
    if (y < 0) return LB_ERR;
    const long long index = list.top + y / list.height;
    return list.valid(index) ? index : LB_ERR;
}

// Selects items first..last (either order) or clears them; the rest stay.
void select_range(ListBox& list, long long first, long long last, bool on) {
    if (first > last) std::swap(first, last);
    for (long long i = std::max(0LL, first); i <= std::min(last, list.count() - 1); ++i) list.at(i).selected = on;
}

// Where the user's click or key takes the selection. `toggle`: Ctrl (or a
// multiple-selection list's click); `extend`: Shift, from the anchor.
void choose(ListBox& list, long long index, bool toggle, bool extend) {
    list.caret = index;
    if (list.no_selection) return;
    if (!list.multiple) {
        list.select_only(index);
        return;
    }
    if (!list.extended) {
        if (toggle) list.at(index).selected = !list.at(index).selected;
        return;
    }
    if (extend && list.valid(list.anchor)) {
        if (!toggle) list.select_only(-1);
        select_range(list, list.anchor, index, true);
        return;
    }
    list.anchor = index;
    if (toggle) {
        list.at(index).selected = !list.at(index).selected;
    } else {
        list.select_only(index);
    }
}

long long key_down(Desktop& d, Hwnd hwnd, ListBox& list, unsigned vk) {
    const Window* w = d.find(hwnd);
    if (w == nullptr || list.count() == 0) return 0;
    // LBS_WANTKEYBOARDINPUT: the owner may handle the key (-2), take it as
    // usual (-1), or name the item to go to.
    if (w->style & LBS_WANTKEYBOARDINPUT) {
        const long long answer = as_int32(
            d.send(w->parent, {WM_VKEYTOITEM, make_long(vk, static_cast<unsigned long long>(std::max(0LL, list.caret)) & 0xFFFF), hwnd}));
        if (answer == -2) return 0;
        if (answer >= 0 && list.valid(answer)) {
            choose(list, answer, false, false);
            show_item(d, hwnd, list, answer);
            notify(d, hwnd, LBN_SELCHANGE);
            return 0;
        }
    }
    const long long rows = visible_rows(d, hwnd, list);
    const long long from = list.caret;
    long long to = from;
    switch (vk) {
        case VK_UP: to = std::max(0LL, from - 1); break;
        case VK_DOWN: to = std::min(list.count() - 1, from + 1); break;
        case VK_PRIOR: to = std::max(0LL, from - rows + 1); break;
        case VK_NEXT: to = std::min(list.count() - 1, std::max(0LL, from) + rows - 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = list.count() - 1; break;
        case VK_SPACE:
            // The space bar toggles the focused item of a multiple-selection list.
            if (list.multiple && list.valid(from)) {
                choose(list, from, true, list.extended && held(d, VK_SHIFT));
                d.invalidate(hwnd);
                notify(d, hwnd, LBN_SELCHANGE);
            }
            return 0;
        default: return 0;
    }
    if (to == from) return 0;
    if (list.multiple && !list.extended) {
        list.caret = to;  // the arrows move the focus only
    } else {
        choose(list, to, held(d, VK_CONTROL) && list.extended, held(d, VK_SHIFT));
    }
    show_item(d, hwnd, list, to);
    if (!(list.multiple && !list.extended)) notify(d, hwnd, LBN_SELCHANGE);
    return 0;
}

// A typed character goes to the next item that starts with it.
long long character(Desktop& d, Hwnd hwnd, ListBox& list, char16_t c) {
    if (c < 0x20 || list.count() == 0) return 0;
    const long long found = find(list, list.caret, Text(1, c), false);
    if (found == LB_ERR || found == list.caret) return 0;
    choose(list, found, false, false);
    show_item(d, hwnd, list, found);
    notify(d, hwnd, LBN_SELCHANGE);
    return 0;
}

void ListBox::paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const {
    canvas.fill(client, Desktop::sys_colour(COLOR_WINDOW));
    const Colour ink = text_colour(desktop, w);
    for (long long i = top; i < count() && (i - top) * height < client.height(); ++i) {
        const long long y = (i - top) * height;
        const bool is_selected = at(i).selected;
        if (is_selected) canvas.fill({0, y, client.width(), y + height}, Desktop::sys_colour(COLOR_HIGHLIGHT));
        canvas.text(desktop.fonts(), kMargin, y, at(i).text, is_selected ? Desktop::sys_colour(COLOR_HIGHLIGHTTEXT) : ink,
                    Fonts::kControlSize);
        // The focus rectangle of a multiple-selection list with the focus.
        if (i == caret && multiple && desktop.focus() == w.hwnd) canvas.frame({0, y, client.width(), y + height}, ink);
    }
}

// Insertion keeps the selection, the caret and the anchor on their items.
long long insert(Desktop& d, Hwnd hwnd, ListBox& list, long long at, Item item) {
    list.items.insert(list.items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    if (list.caret >= at) ++list.caret;
    if (list.anchor >= at) ++list.anchor;
    d.invalidate(hwnd);
    return at;
}

Answer handle(Desktop& d, Hwnd hwnd, Window& window, ListBox& state, const Message& m) {
    Window* w = &window;
    ListBox* list = &state;
    const auto index = static_cast<long long>(as_int32(m.wparam));
    switch (m.msg) {
        case WM_CREATE:
            if (w->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE | LBS_NODATA))
                not_modelled("ListBox", "an owner-drawn list box (LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE, LBS_NODATA)");
            if (w->style & LBS_MULTICOLUMN) not_modelled("ListBox", "LBS_MULTICOLUMN");
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            Item item{text_at(d, m.lparam)};
            long long at = list->count();
            if (m.msg == LB_INSERTSTRING && index != -1) {
                if (index < 0 || index > list->count()) return LB_ERR;
                at = index;
            } else if (m.msg == LB_ADDSTRING && (w->style & LBS_SORT)) {
                at = std::upper_bound(list->items.begin(), list->items.end(), item.text,
                                      [](const Text& t, const Item& i) { return before(t, i.text); }) -
                     list->items.begin();
            }
            return insert(d, hwnd, *list, at, std::move(item));
        }
        case LB_DELETESTRING:
            if (!list->valid(index)) return LB_ERR;
            list->items.erase(list->items.begin() + static_cast<std::ptrdiff_t>(index));
            if (list->caret == index) list->caret = -1;
            if (list->caret > index) --list->caret;
            if (list->anchor == index) list->anchor = -1;
            if (list->anchor > index) --list->anchor;
            scroll_to(d, hwnd, *list, list->top);
            return list->count();
        case LB_RESETCONTENT:
            list->items.clear();
            list->caret = list->anchor = -1;
            list->top = 0;
            d.invalidate(hwnd);
            return 0;
        // "If an error occurs, the return value is LB_ERR. If the wParam
        // parameter is -1, the return value is LB_ERR even though no error
        // occurred." No notification: the program made the change. Only for
        // single-selection lists.
        case LB_SETCURSEL:
            if (list->multiple) return LB_ERR;
            if (index == -1) {
                list->select_only(-1);
                d.invalidate(hwnd);
                return LB_ERR;
            }
            if (!list->valid(index)) return LB_ERR;
            list->select_only(index);
            list->caret = index;
            show_item(d, hwnd, *list, index);
            return index;
        // "In a multiple-selection list box, the return value is the
        // zero-based index of the item that has the focus rectangle."
        case LB_GETCURSEL: return list->multiple ? (list->caret < 0 ? 0 : list->caret) : list->current();
        case LB_GETSEL: return list->valid(index) ? (list->at(index).selected ? 1 : 0) : LB_ERR;
        // LB_SETSEL: multiple-selection lists; lParam -1 is every item.
        case LB_SETSEL: {
            if (!list->multiple) return LB_ERR;
            const long long item = as_int32(m.lparam);
            if (item == -1) {
                select_range(*list, 0, list->count() - 1, m.wparam != 0);
            } else {
                if (!list->valid(item)) return LB_ERR;
                list->at(item).selected = m.wparam != 0;
                list->caret = item;
                list->anchor = item;
                show_item(d, hwnd, *list, item);
            }
            d.invalidate(hwnd);
            return 0;
        }
        case LB_SELITEMRANGE:
            if (!list->multiple) return LB_ERR;
            select_range(*list, loword(m.lparam), hiword(m.lparam), m.wparam != 0);
            d.invalidate(hwnd);
            return 0;
        // "If the lParam parameter is less than wParam, the range is removed from the selection."
        case LB_SELITEMRANGEEX: {
            if (!list->multiple) return LB_ERR;
            const long long first = index, last = as_int32(m.lparam);
            select_range(*list, first, last, last >= first);
            d.invalidate(hwnd);
            return 0;
        }
        case LB_GETSELCOUNT:
            if (!list->multiple) return LB_ERR;
            return std::count_if(list->items.begin(), list->items.end(), [](const Item& i) { return i.selected; });
        // LB_GETSELITEMS: the selected items' indexes into an array of wParam ints.
        case LB_GETSELITEMS: {
            if (!list->multiple) return LB_ERR;
            std::vector<std::int32_t> chosen;
            for (long long i = 0; i < list->count() && static_cast<long long>(chosen.size()) < index; ++i) {
                if (list->at(i).selected) chosen.push_back(static_cast<std::int32_t>(i));
            }
            if (!chosen.empty()) d.memory().write(static_cast<std::uintptr_t>(m.lparam), chosen.data(), chosen.size() * 4);
            return static_cast<long long>(chosen.size());
        }
        case LB_SETANCHORINDEX:
            if (!list->valid(index)) return LB_ERR;
            list->anchor = index;
            return 0;
        case LB_GETANCHORINDEX: return list->anchor;
        case LB_SETCARETINDEX:
            if (!list->valid(index)) return LB_ERR;
            list->caret = index;
            show_item(d, hwnd, *list, index);
            return 0;
        // "If no item is selected, the caret index is 0" for a single-selection list.
        case LB_GETCARETINDEX: return list->caret < 0 ? (list->multiple ? 0 : std::max(0LL, list->current())) : list->caret;
        case LB_GETCOUNT: return list->count();
        case LB_GETTEXTLEN: return list->valid(index) ? static_cast<long long>(list->at(index).text.size()) : LB_ERR;
        // The buffer must hold the text and its NUL: nothing says how large it is.
        case LB_GETTEXT: {
            if (!list->valid(index)) return LB_ERR;
            const Text& item = list->at(index).text;
            d.memory().write(static_cast<std::uintptr_t>(m.lparam), item.c_str(), (item.size() + 1) * 2);
            return static_cast<long long>(item.size());
        }
        case LB_GETITEMDATA: return list->valid(index) ? list->at(index).data : LB_ERR;
        case LB_SETITEMDATA:
            if (!list->valid(index)) return LB_ERR;
            list->at(index).data = m.lparam;
            return 1;
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT: return find(*list, index, text_at(d, m.lparam), m.msg == LB_FINDSTRINGEXACT);
        case LB_SELECTSTRING: {
            const long long found = find(*list, index, text_at(d, m.lparam), false);
            if (found != LB_ERR) {
                if (list->multiple) {
                    list->at(found).selected = true;
                } else {
                    list->select_only(found);
                }
                list->caret = found;
                show_item(d, hwnd, *list, found);
            }
            return found;
        }
        case LB_GETTOPINDEX: return list->top;
        case LB_SETTOPINDEX:
            if (!list->valid(index)) return LB_ERR;
            scroll_to(d, hwnd, *list, index);
            return 0;
        case LB_GETITEMHEIGHT: return list->height;
        case LB_SETITEMHEIGHT: {
            const long long height = loword(m.lparam);
            if (height <= 0 || height > 255) return LB_ERR;
            list->height = height;
            d.invalidate(hwnd);
            return 0;
        }
        case LB_GETITEMRECT: {
            if (!list->valid(index)) return LB_ERR;
            const long long top = (index - list->top) * list->height;
            write_rect(d, m.lparam, {0, top, d.client_rect(*w).width(), top + list->height});
            return 1;
        }
        // The nearest item in the low word; the high word is 1 for a point outside the client area.
        case LB_ITEMFROMPOINT: {
            const long long x = static_cast<std::int16_t>(loword(m.lparam)), y = static_cast<std::int16_t>(hiword(m.lparam));
            const Rect client = d.client_rect(*w);
            const bool outside = x < 0 || y < 0 || x >= client.width() || y >= client.height();
            if (list->count() == 0) return make_long(0, 1);
            const long long row = list->top + (y < 0 ? -1 : y / list->height);
            const long long nearest = std::clamp(row, 0LL, list->count() - 1);
            return make_long(static_cast<unsigned long long>(nearest), outside || row != nearest ? 1 : 0);
        }
        case LB_GETLISTBOXINFO: return visible_rows(d, hwnd, *list);
        case LB_SETTABSTOPS: {
            list->tab_stops.clear();
            for (long long i = 0; i < index; ++i) {
                std::int32_t stop = 0;
                const auto at = static_cast<std::uintptr_t>(m.lparam + 4 * i);
                d.memory().check(at, 4, false);
                std::memcpy(&stop, reinterpret_cast<const void*>(at), 4);
                list->tab_stops.push_back(stop);
            }
            return (w->style & LBS_USETABSTOPS) ? 1 : 0;
        }
        case LB_GETHORIZONTALEXTENT: return list->extent;
        case LB_SETHORIZONTALEXTENT: list->extent = index; return 0;
        case LB_SETCOLUMNWIDTH: return (w->style & LBS_MULTICOLUMN) ? 0 : LB_ERR;
        case LB_GETLOCALE: return list->locale;
        case LB_SETLOCALE: {
            const long long previous = list->locale;
            list->locale = m.wparam & 0xFFFFFFFF;
            return previous;
        }
        // "... the total number of items for which memory has been pre-allocated."
        case LB_INITSTORAGE:
            list->storage += index;
            return list->count() + list->storage;
        // Only a list box with LBS_NODATA takes a count; another answers LB_ERR.
        case LB_SETCOUNT: return LB_ERR;
        case LB_DIR: not_modelled("ListBox", "LB_DIR");
        case LB_ADDFILE: not_modelled("ListBox", "LB_ADDFILE");
        case LB_MULTIPLEADDSTRING: not_modelled("ListBox", "LB_MULTIPLEADDSTRING");
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (!in_combo(*list)) d.set_focus(hwnd, w->thread_id);
            list = list_of(d, hwnd);
            if (list == nullptr) return 0;
            const long long at = item_at(*list, static_cast<std::int16_t>(hiword(m.lparam)));
            if (at != LB_ERR) {
                choose(*list, at, list->multiple && (!list->extended || (m.wparam & MK_CONTROL)),
                       list->extended && (m.wparam & MK_SHIFT));
                list->pressed = true;
                d.invalidate(hwnd);
            }
            if (m.msg == WM_LBUTTONDBLCLK && at != LB_ERR) notify(d, hwnd, LBN_DBLCLK);
            return 0;
        }
        // The selection made by a press is told when the button comes up.
        case WM_LBUTTONUP:
            if (list->pressed) {
                list->pressed = false;
                if (in_combo(*list)) {
                    combo_list_notify(d, list->combo, kListChosen);
                } else {
                    notify(d, hwnd, LBN_SELCHANGE);
                }
            }
            return 0;
        case WM_KEYDOWN: return key_down(d, hwnd, *list, static_cast<unsigned>(m.wparam) & 0xFF);
        case WM_CHAR: return character(d, hwnd, *list, static_cast<char16_t>(m.wparam & 0xFFFF));
        case WM_MOUSEWHEEL: {
            const long long notches = static_cast<std::int16_t>(hiword(m.wparam)) / 120;
            scroll_to(d, hwnd, *list, list->top - notches * kWheelLines);
            return 0;
        }
        case WM_VSCROLL: {
            const long long rows = visible_rows(d, hwnd, *list);
            switch (loword(m.wparam)) {
                case SB_LINEUP: scroll_to(d, hwnd, *list, list->top - 1); break;
                case SB_LINEDOWN: scroll_to(d, hwnd, *list, list->top + 1); break;
                case SB_PAGEUP: scroll_to(d, hwnd, *list, list->top - rows + 1); break;
                case SB_PAGEDOWN: scroll_to(d, hwnd, *list, list->top + rows - 1); break;
                case SB_TOP: scroll_to(d, hwnd, *list, 0); break;
                case SB_BOTTOM: scroll_to(d, hwnd, *list, list->count()); break;
                case SB_THUMBPOSITION:
                case SB_THUMBTRACK: scroll_to(d, hwnd, *list, hiword(m.wparam)); break;
                default: break;
            }
            return 0;
        }
        case WM_SETFOCUS:
            d.invalidate(hwnd);
            notify(d, hwnd, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            d.invalidate(hwnd);
            notify(d, hwnd, LBN_KILLFOCUS);
            return 0;
        default: return std::nullopt;
    }
}

}  // namespace

long long listbox_proc(Desktop& d, Hwnd hwnd, const Message& m) { return control_proc<ListBox, handle>(d, hwnd, m); }

void set_list_combo(Desktop& d, Hwnd list, Hwnd combo) {
    if (ListBox* state = list_of(d, list)) state->combo = combo;
}

}  // namespace simdesk::controls
