// The ListBox control, single selection: strings added, inserted, deleted
// and found by message; a click or the arrow keys select, and with
// LBS_NOTIFY the parent hears of it (LBN_SELCHANGE, LBN_DBLCLK); the wheel
// scrolls.
#include <algorithm>

#include "controls.hpp"
#include "text.hpp"

namespace simdesk::controls {

using namespace win32;

namespace {

constexpr long long kWheelLines = 3;  // SPI_GETWHEELSCROLLLINES
constexpr long long kMargin = 2;

class ListBox final : public Control {
  public:
    explicit ListBox(const Window&) {}
    std::vector<Text> items;
    long long selected = -1;
    long long top = 0;  // the first item shown
    bool pressed = false;

    static long long item_height() { return Fonts::line_height(Fonts::kControlSize); }
    long long count() const { return static_cast<long long>(items.size()); }
    bool valid(long long index) const { return index >= 0 && index < count(); }

    void paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const override;
};

ListBox* list_of(Desktop& d, Hwnd hwnd) { return state_of<ListBox>(d, hwnd); }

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

long long visible_rows(Desktop& d, Hwnd hwnd) {
    const Window* w = d.find(hwnd);
    return w == nullptr ? 1 : std::max(1LL, d.client_rect(*w).height() / ListBox::item_height());
}

void scroll_to(Desktop& d, Hwnd hwnd, ListBox& list, long long top) {
    list.top = std::clamp(top, 0LL, std::max(0LL, list.count() - visible_rows(d, hwnd)));
    d.invalidate(hwnd);
}

void show_item(Desktop& d, Hwnd hwnd, ListBox& list, long long index) {
    if (index < list.top) scroll_to(d, hwnd, list, index);
    const long long rows = visible_rows(d, hwnd);
    if (index >= list.top + rows) scroll_to(d, hwnd, list, index - rows + 1);
}

void notify(Desktop& d, Hwnd hwnd, unsigned code) {
    const Window* w = d.find(hwnd);
    if (w != nullptr && (w->style & LBS_NOTIFY)) d.notify_parent(hwnd, code);
}

// LB_FINDSTRING and LB_FINDSTRINGEXACT: from the item after `start` (-1:
// the first), round to the one before it.
long long find(const ListBox& list, long long start, const Text& text, bool exact) {
    const long long n = list.count();
    for (long long k = 1; k <= n; ++k) {
        const long long i = ((start < 0 || start >= n ? -1 : start) + k) % n;
        const Text& item = list.items[static_cast<std::size_t>(i)];
        if (exact ? same_ignoring_case(item, text) : starts_with(item, text)) return i;
    }
    return LB_ERR;
}

Text text_at(Desktop& d, long long address) {
    return address == 0 ? Text{} : d.memory().read_wide(static_cast<std::uintptr_t>(address));
}

long long item_at(const ListBox& list, long long y) {
    if (y < 0) return LB_ERR;
    const long long index = list.top + y / ListBox::item_height();
    return list.valid(index) ? index : LB_ERR;
}

long long key_down(Desktop& d, Hwnd hwnd, ListBox& list, unsigned vk) {
    if (list.count() == 0) return 0;
    const long long rows = visible_rows(d, hwnd);
    long long to = list.selected;
    switch (vk) {
        case VK_UP: to = std::max(0LL, list.selected - 1); break;
        case VK_DOWN: to = std::min(list.count() - 1, list.selected + 1); break;
        case VK_PRIOR: to = std::max(0LL, list.selected - rows + 1); break;
        case VK_NEXT: to = std::min(list.count() - 1, std::max(0LL, list.selected) + rows - 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = list.count() - 1; break;
        default: return 0;
    }
    if (to == list.selected) return 0;
    list.selected = to;
    show_item(d, hwnd, list, to);
    notify(d, hwnd, LBN_SELCHANGE);
    return 0;
}

void ListBox::paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const {
    canvas.fill(client, Desktop::sys_colour(COLOR_WINDOW));
    const Colour ink = text_colour(desktop, w);
    const long long height = item_height();
    for (long long i = top; i < count() && (i - top) * height < client.height(); ++i) {
        const long long y = (i - top) * height;
        const bool is_selected = i == selected;
        if (is_selected) canvas.fill({0, y, client.width(), y + height}, Desktop::sys_colour(COLOR_HIGHLIGHT));
        canvas.text(desktop.fonts(), kMargin, y, items[static_cast<std::size_t>(i)],
                    is_selected ? Desktop::sys_colour(COLOR_HIGHLIGHTTEXT) : ink, Fonts::kControlSize);
    }
}

Answer handle(Desktop& d, Hwnd hwnd, Window& window, ListBox& state, const Message& m) {
    Window* w = &window;
    ListBox* list = &state;
    const auto index = static_cast<long long>(as_int32(m.wparam));
    switch (m.msg) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            Text item = text_at(d, m.lparam);
            long long at = list->count();
            if (m.msg == LB_INSERTSTRING && index != -1) {
                if (index < 0 || index > list->count()) return LB_ERR;
                at = index;
            } else if (m.msg == LB_ADDSTRING && (w->style & LBS_SORT)) {
                at = std::upper_bound(list->items.begin(), list->items.end(), item, before) - list->items.begin();
            }
            list->items.insert(list->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
            if (list->selected >= at) ++list->selected;
            d.invalidate(hwnd);
            return at;
        }
        case LB_DELETESTRING:
            if (!list->valid(index)) return LB_ERR;
            list->items.erase(list->items.begin() + static_cast<std::ptrdiff_t>(index));
            if (list->selected == index) {
                list->selected = -1;
            } else if (list->selected > index) {
                --list->selected;
            }
            scroll_to(d, hwnd, *list, list->top);
            return list->count();
        case LB_RESETCONTENT:
            list->items.clear();
            list->selected = -1;
            list->top = 0;
            d.invalidate(hwnd);
            return 0;
        // "If an error occurs, the return value is LB_ERR. If the wParam
        // parameter is -1, the return value is LB_ERR even though no error
        // occurred." No notification: the program made the change.
        case LB_SETCURSEL:
            if (index == -1) {
                list->selected = -1;
                d.invalidate(hwnd);
                return LB_ERR;
            }
            if (!list->valid(index)) return LB_ERR;
            list->selected = index;
            show_item(d, hwnd, *list, index);
            return index;
        case LB_GETCURSEL: return list->selected;
        case LB_GETSEL: return list->valid(index) ? (index == list->selected ? 1 : 0) : LB_ERR;
        case LB_GETCOUNT: return list->count();
        case LB_GETTEXTLEN:
            return list->valid(index) ? static_cast<long long>(list->items[static_cast<std::size_t>(index)].size()) : LB_ERR;
        // The buffer must hold the text and its NUL: nothing says how large it is.
        case LB_GETTEXT: {
            if (!list->valid(index)) return LB_ERR;
            const Text& item = list->items[static_cast<std::size_t>(index)];
            d.memory().write(static_cast<std::uintptr_t>(m.lparam), item.c_str(), (item.size() + 1) * 2);
            return static_cast<long long>(item.size());
        }
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT: return find(*list, index, text_at(d, m.lparam), m.msg == LB_FINDSTRINGEXACT);
        case LB_SELECTSTRING: {
            const long long found = find(*list, index, text_at(d, m.lparam), false);
            if (found != LB_ERR) {
                list->selected = found;
                show_item(d, hwnd, *list, found);
            }
            return found;
        }
        case LB_GETTOPINDEX: return list->top;
        case LB_SETTOPINDEX:
            if (!list->valid(index)) return LB_ERR;
            scroll_to(d, hwnd, *list, index);
            return 0;
        case LB_GETITEMHEIGHT: return ListBox::item_height();
        case LB_GETITEMRECT: {
            if (!list->valid(index)) return LB_ERR;
            const long long top = (index - list->top) * ListBox::item_height();
            const std::int32_t rect[4] = {0, static_cast<std::int32_t>(top),
                                          static_cast<std::int32_t>(d.client_rect(*w).width()),
                                          static_cast<std::int32_t>(top + ListBox::item_height())};
            d.memory().write(static_cast<std::uintptr_t>(m.lparam), rect, sizeof rect);
            return 1;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            d.set_focus(hwnd, w->thread_id);
            list = list_of(d, hwnd);
            if (list == nullptr) return 0;
            const long long at = item_at(*list, static_cast<std::int16_t>(hiword(m.lparam)));
            if (at != LB_ERR) {
                list->selected = at;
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
                notify(d, hwnd, LBN_SELCHANGE);
            }
            return 0;
        case WM_KEYDOWN: return key_down(d, hwnd, *list, static_cast<unsigned>(m.wparam) & 0xFF);
        case WM_MOUSEWHEEL: {
            const long long notches = static_cast<std::int16_t>(hiword(m.wparam)) / 120;
            scroll_to(d, hwnd, *list, list->top - notches * kWheelLines);
            return 0;
        }
        case WM_SETFOCUS: notify(d, hwnd, LBN_SETFOCUS); return 0;
        case WM_KILLFOCUS: notify(d, hwnd, LBN_KILLFOCUS); return 0;
        default: return std::nullopt;
    }
}

}  // namespace

long long listbox_proc(Desktop& d, Hwnd hwnd, const Message& m) { return control_proc<ListBox, handle>(d, hwnd, m); }

}  // namespace simdesk::controls
