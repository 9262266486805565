// The ComboBox control: a selection field over a list. CBS_SIMPLE shows an
// edit (a child "Edit", id 1001) over a list that is always there (a child
// "ComboLBox", id 1000); CBS_DROPDOWN an edit and a button that drops the
// list, a top-level "ComboLBox" below the combo box; CBS_DROPDOWNLIST a
// field showing the selected item, the whole of it dropping the list. The
// CB_ messages go to the list and the edit as their LB_ and EM_ twins; the
// parent hears CBN_ codes. The list drops and closes by a click on the
// button (anywhere on a drop-down list), F4, Alt+Down and Alt+Up, or Down
// with the extended interface; while dropped the arrows move through it,
// Enter or a click on an item takes the selection (CBN_SELENDOK), Esc or the
// focus leaving gives up (CBN_SELENDCANCEL); closed, the arrows select.
//
// Not modelled (each raises "not modelled"): the owner-drawn styles
// (CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE), CB_DIR (no file system),
// CB_MULTIPLEADDSTRING. The dropped list is drawn by no animation; a click
// outside a dropped list closes it only when it moves the focus (there is no
// mouse capture), and the list carries WS_EX_NOACTIVATE where Windows'
// answers WM_MOUSEACTIVATE with MA_NOACTIVATE.
#include <algorithm>
#include <cstring>

#include "controls.hpp"
#include "text.hpp"

namespace simdesk::controls {

using namespace win32;

namespace {

constexpr long long kField = 24;     // the selection field's height
constexpr long long kButton = 17;    // the drop-down button's width
constexpr long long kMinVisible = 30;  // CB_SETMINVISIBLE's default
constexpr long long kEditId = 1001;
constexpr long long kListId = 1000;
constexpr Colour kEdge = 0x7A7A7A;
constexpr Colour kButtonFace = 0xE1E1E1;

class ComboBox final : public Control {
  public:
    explicit ComboBox(const Window& w) : kind(w.style & 0x3) {}
    long long kind;
    Hwnd edit = 0;
    Hwnd list = 0;
    bool dropped = false;
    bool extended_ui = false;
    bool focused = false;
    long long shown = -1;  // the selection the field shows, told by CBN_SELCHANGE when it changes
    long long field = kField;
    long long dropped_width = 0;  // 0: the combo box's width
    long long min_visible = kMinVisible;
    Text cue;

    bool simple() const { return kind == CBS_SIMPLE; }
    bool drop_list() const { return kind == CBS_DROPDOWNLIST; }

    void paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const override;
};

ComboBox* combo_of(Desktop& d, Hwnd hwnd) { return state_of<ComboBox>(d, hwnd); }

long long to_list(Desktop& d, const ComboBox& c, unsigned msg, long long wparam = 0, long long lparam = 0) {
    return c.list == 0 ? CB_ERR : d.send(c.list, {msg, wparam, lparam});
}

Text item_text(Desktop& d, const ComboBox& c, long long index) {
    const long long length = to_list(d, c, LB_GETTEXTLEN, index);
    if (length < 0) return {};
    Text text(static_cast<std::size_t>(length) + 1, u'\0');
    d.memory().lend(reinterpret_cast<std::uintptr_t>(text.data()), text.size() * 2, true);
    to_list(d, c, LB_GETTEXT, index, static_cast<long long>(reinterpret_cast<std::uintptr_t>(text.data())));
    d.memory().take_back(reinterpret_cast<std::uintptr_t>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The combo box's window text is what its field shows: the edit's text, or
// the selected item's.
void sync_text(Desktop& d, Hwnd hwnd) {
    Window* w = d.find(hwnd);
    ComboBox* c = combo_of(d, hwnd);
    if (w == nullptr || c == nullptr) return;
    if (c->edit != 0) {
        if (const Window* e = d.find(c->edit)) w->text = e->text;
    } else {
        w->text = item_text(d, *c, to_list(d, *c, LB_GETCURSEL));
    }
    d.invalidate(hwnd);
}

// The edit shows the selected item, all of it selected.
void show_selection(Desktop& d, Hwnd hwnd, ComboBox& c) {
    const long long index = to_list(d, c, LB_GETCURSEL);
    c.shown = index;
    if (c.edit != 0) {
        const Text text = item_text(d, c, index);
        Text with_nul = text;
        with_nul.push_back(0);
        d.memory().lend(reinterpret_cast<std::uintptr_t>(with_nul.data()), with_nul.size() * 2, false);
        d.send(c.edit, {WM_SETTEXT, 0, static_cast<long long>(reinterpret_cast<std::uintptr_t>(with_nul.data()))});
        d.memory().take_back(reinterpret_cast<std::uintptr_t>(with_nul.data()));
        d.send(c.edit, {EM_SETSEL, 0, -1});
    }
    sync_text(d, hwnd);
}

Rect dropped_rect(Desktop& d, const Window& w, const ComboBox& c) {
    const Rect r = d.window_rect(w);
    const long long count = std::max(1LL, to_list(d, c, LB_GETCOUNT));
    const long long rows = std::min(count, std::max(1LL, c.min_visible));
    const long long height = rows * to_list(d, c, LB_GETITEMHEIGHT) + 2;
    return {r.left, r.bottom, r.left + std::max(r.width(), c.dropped_width), r.bottom + height};
}

void drop(Desktop& d, Hwnd hwnd) {
    ComboBox* c = combo_of(d, hwnd);
    if (c == nullptr || c->simple() || c->dropped) return;
    // "Sent when the list box of a combo box is about to be made visible."
    d.notify_parent(hwnd, CBN_DROPDOWN);
    const Window* w = d.find(hwnd);
    c = combo_of(d, hwnd);
    if (w == nullptr || c == nullptr) return;
    const Rect r = dropped_rect(d, *w, *c);
    c->dropped = true;
    const long long index = to_list(d, *c, LB_GETCURSEL);
    if (index >= 0) to_list(d, *c, LB_SETTOPINDEX, index);
    d.set_window_pos(c->list, HWND_TOPMOST, r.left, r.top, r.width(), r.height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    d.invalidate(hwnd);
}

// Closes the list: the selection taken (CBN_SELENDOK) or given up
// (CBN_SELENDCANCEL), then CBN_CLOSEUP.
void close_up(Desktop& d, Hwnd hwnd, bool ok) {
    ComboBox* c = combo_of(d, hwnd);
    if (c == nullptr || !c->dropped) return;
    c->dropped = false;
    d.show_window(c->list, SW_HIDE);
    d.invalidate(hwnd);
    d.notify_parent(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    d.notify_parent(hwnd, CBN_CLOSEUP);
}

void toggle(Desktop& d, Hwnd hwnd) {
    const ComboBox* c = combo_of(d, hwnd);
    if (c == nullptr) return;
    if (c->dropped) {
        close_up(d, hwnd, true);
    } else {
        drop(d, hwnd);
    }
}

// The user changed the list's selection: the field follows, and the parent hears CBN_SELCHANGE.
void selection_changed(Desktop& d, Hwnd hwnd) {
    ComboBox* c = combo_of(d, hwnd);
    if (c == nullptr) return;
    const long long index = to_list(d, *c, LB_GETCURSEL);
    if (index == c->shown) return;
    show_selection(d, hwnd, *c);
    d.notify_parent(hwnd, CBN_SELCHANGE);
}

// The keys a combo box takes, from itself or its edit; whether it took it.
bool key_down(Desktop& d, Hwnd hwnd, unsigned vk, bool alt) {
    ComboBox* c = combo_of(d, hwnd);
    if (c == nullptr) return false;
    if ((vk == VK_DOWN || vk == VK_UP) && alt) {
        toggle(d, hwnd);
        return true;
    }
    switch (vk) {
        case VK_F4:
            if (!c->extended_ui) toggle(d, hwnd);
            return true;
        case VK_RETURN:
            if (!c->dropped) return false;
            close_up(d, hwnd, true);
            return true;
        case VK_ESCAPE:
            if (!c->dropped) return false;
            close_up(d, hwnd, false);
            return true;
        case VK_DOWN:
            // The extended interface drops the list with Down.
            if (c->extended_ui && !c->dropped && !c->simple()) {
                drop(d, hwnd);
                return true;
            }
            [[fallthrough]];
        case VK_UP:
        case VK_PRIOR:
        case VK_NEXT:
            d.send(c->list, {WM_KEYDOWN, vk, 0});
            return true;
        case VK_HOME:
        case VK_END:
            if (c->edit != 0) return false;  // the edit's own
            d.send(c->list, {WM_KEYDOWN, vk, 0});
            return true;
        default: return false;
    }
}

void ComboBox::paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const {
    canvas.fill(client, Desktop::sys_colour(COLOR_WINDOW));
    if (simple()) return;
    const Rect frame{0, 0, client.width(), std::min(client.height(), field)};
    canvas.frame(frame, kEdge);
    const Rect button{frame.right - kButton, frame.top + 1, frame.right - 1, frame.bottom - 1};
    canvas.fill(button, drop_list() ? Desktop::sys_colour(COLOR_WINDOW) : kButtonFace);
    // The arrow: a small triangle pointing down.
    const long long cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
    for (long long i = 0; i < 4; ++i) canvas.fill({cx - 3 + i, cy - 2 + i, cx + 4 - i, cy - 1 + i}, text_colour(desktop, w));
    if (!drop_list()) return;
    const bool highlight = focused && !dropped;
    const Rect inside{2, 2, button.left - 1, frame.bottom - 2};
    if (highlight) canvas.fill(inside, Desktop::sys_colour(COLOR_HIGHLIGHT));
    const long long top = (frame.height() - Fonts::line_height(Fonts::kControlSize)) / 2;
    if (w.text.empty() && !cue.empty()) {
        canvas.text(desktop.fonts(), 4, top, cue, Desktop::sys_colour(COLOR_GRAYTEXT), Fonts::kControlSize);
        return;
    }
    canvas.text(desktop.fonts(), 4, top, w.text,
                highlight ? Desktop::sys_colour(COLOR_HIGHLIGHTTEXT) : text_colour(desktop, w), Fonts::kControlSize);
}

// The parts, made at WM_CREATE. A drop-down combo box is as high as its
// field: the height it was made with is where its list may drop.
void create_parts(Desktop& d, Hwnd hwnd, Window& w, ComboBox& c) {
    if (w.style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))
        not_modelled("ComboBox", "an owner-drawn combo box (CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE)");
    const Rect client = d.client_rect(w);
    const long long width = client.width(), height = client.height();
    const long long thread = w.thread_id, process = w.process_id, instance = w.instance;
    const long long style = w.style;
    if (!c.simple()) {
        const Rect r = w.normal;
        d.move_window(hwnd, r.left, r.top, r.width(), std::min(r.height(), kField));
    }
    if (c.kind != CBS_DROPDOWNLIST) {
        CreateParams edit;
        edit.class_name = ascii("Edit");
        edit.style = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0) |
                     ((style & CBS_UPPERCASE) ? ES_UPPERCASE : 0) | ((style & CBS_LOWERCASE) ? ES_LOWERCASE : 0);
        edit.x = 3;
        edit.y = 3;
        edit.width = std::max(0LL, width - 6 - (c.simple() ? 0 : kButton));
        edit.height = kField - 6;
        edit.parent = hwnd;
        edit.menu = kEditId;
        edit.instance = instance;
        edit.thread_id = thread;
        edit.process_id = process;
        const Hwnd made = d.create_window(edit);
        if (ComboBox* again = combo_of(d, hwnd)) again->edit = made;
    }
    CreateParams list;
    list.class_name = ascii("ComboLBox");
    list.style = WS_BORDER | WS_VSCROLL | LBS_COMBOBOX | LBS_NOTIFY | LBS_HASSTRINGS | ((style & CBS_SORT) ? LBS_SORT : 0);
    list.instance = instance;
    list.thread_id = thread;
    list.process_id = process;
    list.parent = hwnd;
    list.menu = kListId;
    if (c.simple()) {
        list.style |= WS_CHILD | WS_VISIBLE;
        list.y = kField;
        list.width = width;
        list.height = std::max(0LL, height - kField);
    } else {
        // A top-level window, over everything, that a click does not activate.
        list.style |= WS_POPUP;
        list.exstyle = WS_EX_TOPMOST | WS_EX_NOACTIVATE;
        list.width = width;
        list.height = kField;
    }
    const Hwnd made = d.create_window(list);
    set_list_combo(d, made, hwnd);
    if (ComboBox* again = combo_of(d, hwnd)) again->list = made;
}

// COMBOBOXINFO: cbSize, rcItem, rcButton, stateButton, then (8-aligned) hwndCombo, hwndItem, hwndList.
long long combo_info(Desktop& d, Hwnd hwnd, const Window& w, const ComboBox& c, long long address) {
    std::uint32_t size = 0;
    d.memory().check(static_cast<std::uintptr_t>(address), 64, true);
    std::memcpy(&size, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), 4);
    if (size != 64) return 0;
    const long long width = d.client_rect(w).width();
    const long long button_left = c.simple() ? width : width - kButton;
    const std::int32_t item[4] = {3, 3, static_cast<std::int32_t>(button_left - (c.simple() ? 3 : 0)), static_cast<std::int32_t>(kField - 3)};
    const std::int32_t button[4] = {static_cast<std::int32_t>(button_left), 1, static_cast<std::int32_t>(c.simple() ? width : width - 1),
                                    static_cast<std::int32_t>(kField - 1)};
    // STATE_SYSTEM_INVISIBLE for a simple combo box's missing button, STATE_SYSTEM_PRESSED while dropped.
    const std::uint32_t state = c.simple() ? 0x8000 : (c.dropped ? 0x8 : 0);
    unsigned char out[64] = {};
    std::memcpy(out, &size, 4);
    std::memcpy(out + 4, item, 16);
    std::memcpy(out + 20, button, 16);
    std::memcpy(out + 36, &state, 4);
    const std::uint64_t handles[3] = {static_cast<std::uint64_t>(hwnd), static_cast<std::uint64_t>(c.edit != 0 ? c.edit : hwnd),
                                      static_cast<std::uint64_t>(c.list)};
    std::memcpy(out + 40, handles, 24);
    d.memory().write(static_cast<std::uintptr_t>(address), out, sizeof out);
    return 1;
}

Answer handle(Desktop& d, Hwnd hwnd, Window& window, ComboBox& state, const Message& m) {
    Window* w = &window;
    ComboBox* c = &state;
    switch (m.msg) {
        case WM_CREATE: create_parts(d, hwnd, *w, *c); return 0;
        case WM_DESTROY:
            // A drop-down list is no child of the combo box: it goes with it.
            if (!c->simple() && c->list != 0) d.destroy(c->list);
            c->list = 0;
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
        // Its field's text: the edit's, or (a drop-down list) the item's that matches.
        case WM_SETTEXT: {
            if (c->edit != 0) {
                const long long result = d.send(c->edit, m);
                sync_text(d, hwnd);
                return result;
            }
            const long long found = to_list(d, *c, LB_FINDSTRINGEXACT, -1, m.lparam);
            if (found < 0) return CB_ERR;
            to_list(d, *c, LB_SETCURSEL, found);
            show_selection(d, hwnd, *c);
            return 1;
        }
        case WM_COMMAND: {
            // The edit's notifications become the combo box's.
            if (c->edit == 0 || m.lparam != c->edit) return 0;
            switch (hiword(m.wparam)) {
                // Typing finds the first item the text starts: selected while
                // the list is down, else the selection goes (Wine's CBUpdateLBox).
                case EN_CHANGE: {
                    sync_text(d, hwnd);
                    const Window* now = d.find(hwnd);
                    if (now == nullptr) return 0;
                    Text text = now->text;
                    text.push_back(0);
                    d.memory().lend(reinterpret_cast<std::uintptr_t>(text.data()), text.size() * 2, false);
                    const long long found =
                        text.size() > 1 ? to_list(d, *c, LB_FINDSTRING, -1, static_cast<long long>(reinterpret_cast<std::uintptr_t>(text.data())))
                                        : -1;
                    d.memory().take_back(reinterpret_cast<std::uintptr_t>(text.data()));
                    to_list(d, *c, LB_SETCURSEL, c->dropped ? found : -1);
                    if (found >= 0) to_list(d, *c, LB_SETTOPINDEX, found);
                    c->shown = c->dropped ? found : -1;
                    d.notify_parent(hwnd, CBN_EDITCHANGE);
                    break;
                }
                case EN_UPDATE: d.notify_parent(hwnd, CBN_EDITUPDATE); break;
                case EN_SETFOCUS:
                    if (!c->focused) {
                        c->focused = true;
                        d.notify_parent(hwnd, CBN_SETFOCUS);
                    }
                    break;
                case EN_KILLFOCUS:
                    if (d.focus() != hwnd && c->focused) {
                        c->focused = false;
                        close_up(d, hwnd, false);
                        d.notify_parent(hwnd, CBN_KILLFOCUS);
                    }
                    break;
                default: break;
            }
            return 0;
        }
        case WM_SETFOCUS:
            if (c->edit != 0) {
                d.set_focus(c->edit, w->thread_id);
                if (ComboBox* again = combo_of(d, hwnd); again != nullptr && again->edit != 0)
                    d.send(again->edit, {EM_SETSEL, 0, -1});
                return 0;
            }
            c->focused = true;
            d.invalidate(hwnd);
            d.notify_parent(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            if (c->edit != 0 && m.wparam == c->edit) return 0;  // to its own edit
            if (!c->focused) return 0;
            c->focused = false;
            close_up(d, hwnd, false);
            d.invalidate(hwnd);
            d.notify_parent(hwnd, CBN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            const long long x = static_cast<std::int16_t>(loword(m.lparam));
            const bool on_button = !c->simple() && (c->drop_list() || x >= d.client_rect(*w).width() - kButton);
            if (d.focus() != hwnd && (c->edit == 0 || d.focus() != c->edit)) d.set_focus(hwnd, w->thread_id);
            if (on_button) toggle(d, hwnd);
            return 0;
        }
        case WM_KEYDOWN: key_down(d, hwnd, static_cast<unsigned>(m.wparam) & 0xFF, false); return 0;
        case WM_SYSKEYDOWN:
            if (key_down(d, hwnd, static_cast<unsigned>(m.wparam) & 0xFF, (m.lparam & (1LL << 29)) != 0)) return 0;
            return std::nullopt;
        case WM_CHAR:
            // A drop-down list goes to the next item that starts with the letter typed.
            if (c->drop_list()) d.send(c->list, m);
            return 0;
        case WM_MOUSEWHEEL:
            if (!c->dropped) d.send(c->list, {WM_KEYDOWN, static_cast<std::int16_t>(hiword(m.wparam)) > 0 ? VK_UP : VK_DOWN, 0});
            return 0;
        // The list's own messages.
        case CB_ADDSTRING: return to_list(d, *c, LB_ADDSTRING, 0, m.lparam);
        case CB_INSERTSTRING: return to_list(d, *c, LB_INSERTSTRING, m.wparam, m.lparam);
        case CB_DELETESTRING: {
            const long long result = to_list(d, *c, LB_DELETESTRING, m.wparam);
            if (result >= 0 && as_int32(m.wparam) == c->shown) {
                c->shown = -1;
                if (c->edit == 0) sync_text(d, hwnd);
            } else if (result >= 0 && as_int32(m.wparam) < c->shown) {
                --c->shown;
            }
            return result;
        }
        case CB_RESETCONTENT:
            to_list(d, *c, LB_RESETCONTENT);
            c->shown = -1;
            if (c->edit != 0) {
                Text empty(1, u'\0');
                d.memory().lend(reinterpret_cast<std::uintptr_t>(empty.data()), 2, false);
                d.send(c->edit, {WM_SETTEXT, 0, static_cast<long long>(reinterpret_cast<std::uintptr_t>(empty.data()))});
                d.memory().take_back(reinterpret_cast<std::uintptr_t>(empty.data()));
            }
            sync_text(d, hwnd);
            return CB_OKAY;
        case CB_GETCOUNT: return to_list(d, *c, LB_GETCOUNT);
        case CB_GETCURSEL: return to_list(d, *c, LB_GETCURSEL);
        // No notification: the program made the change.
        case CB_SETCURSEL: {
            const long long result = to_list(d, *c, LB_SETCURSEL, m.wparam);
            show_selection(d, hwnd, *c);
            return result;
        }
        case CB_SELECTSTRING: {
            const long long found = to_list(d, *c, LB_SELECTSTRING, m.wparam, m.lparam);
            if (found >= 0) show_selection(d, hwnd, *c);
            return found;
        }
        case CB_GETLBTEXT: return to_list(d, *c, LB_GETTEXT, m.wparam, m.lparam);
        case CB_GETLBTEXTLEN: return to_list(d, *c, LB_GETTEXTLEN, m.wparam);
        case CB_FINDSTRING: return to_list(d, *c, LB_FINDSTRING, m.wparam, m.lparam);
        case CB_FINDSTRINGEXACT: return to_list(d, *c, LB_FINDSTRINGEXACT, m.wparam, m.lparam);
        case CB_GETITEMDATA: return to_list(d, *c, LB_GETITEMDATA, m.wparam);
        case CB_SETITEMDATA: return to_list(d, *c, LB_SETITEMDATA, m.wparam, m.lparam);
        case CB_GETTOPINDEX: return to_list(d, *c, LB_GETTOPINDEX);
        case CB_SETTOPINDEX: return to_list(d, *c, LB_SETTOPINDEX, m.wparam) < 0 ? CB_ERR : 0;
        case CB_GETHORIZONTALEXTENT: return to_list(d, *c, LB_GETHORIZONTALEXTENT);
        case CB_SETHORIZONTALEXTENT: to_list(d, *c, LB_SETHORIZONTALEXTENT, m.wparam); return 0;
        case CB_GETLOCALE: return to_list(d, *c, LB_GETLOCALE);
        case CB_SETLOCALE: return to_list(d, *c, LB_SETLOCALE, m.wparam);
        case CB_INITSTORAGE: return to_list(d, *c, LB_INITSTORAGE, m.wparam, m.lparam);
        // wParam -1 is the selection field; another index, the list's items.
        case CB_GETITEMHEIGHT: return as_int32(m.wparam) == -1 ? c->field : to_list(d, *c, LB_GETITEMHEIGHT);
        case CB_SETITEMHEIGHT: {
            const long long height = loword(m.lparam);
            if (height <= 0 || height > 255) return CB_ERR;
            if (as_int32(m.wparam) != -1) return to_list(d, *c, LB_SETITEMHEIGHT, 0, height);
            c->field = height;
            d.invalidate(hwnd);
            return 0;
        }
        // The drop-down state.
        case CB_SHOWDROPDOWN:
            if (m.wparam != 0) {
                drop(d, hwnd);
            } else {
                close_up(d, hwnd, false);
            }
            return 1;
        case CB_GETDROPPEDSTATE: return c->dropped ? 1 : 0;
        case CB_GETDROPPEDCONTROLRECT: {
            const Rect field = d.window_rect(*w);
            const Rect list = dropped_rect(d, *w, *c);
            write_rect(d, m.lparam, {field.left, field.top, list.right, list.bottom});
            return 1;
        }
        case CB_SETEXTENDEDUI: c->extended_ui = m.wparam != 0; return CB_OKAY;
        case CB_GETEXTENDEDUI: return c->extended_ui ? 1 : 0;
        case CB_GETDROPPEDWIDTH: return std::max(c->dropped_width, d.window_rect(*w).width());
        case CB_SETDROPPEDWIDTH:
            c->dropped_width = as_int32(m.wparam);
            return std::max(c->dropped_width, d.window_rect(*w).width());
        case CB_SETMINVISIBLE:
            if (as_int32(m.wparam) <= 0) return 0;
            c->min_visible = as_int32(m.wparam);
            return 1;
        case CB_GETMINVISIBLE: return c->min_visible;
        case CB_GETCOMBOBOXINFO: return combo_info(d, hwnd, *w, *c, m.lparam);
        // The edit's own messages; a drop-down list has no edit.
        case CB_GETEDITSEL:
            if (c->edit == 0) return CB_ERR;
            return d.send(c->edit, {EM_GETSEL, m.wparam, m.lparam});
        case CB_SETEDITSEL:
            if (c->edit == 0) return CB_ERR;
            d.send(c->edit, {EM_SETSEL, static_cast<std::int16_t>(loword(m.lparam)), static_cast<std::int16_t>(hiword(m.lparam))});
            return 1;
        case CB_LIMITTEXT:
            if (c->edit == 0) return CB_ERR;
            d.send(c->edit, {EM_LIMITTEXT, m.wparam, 0});
            return 1;
        case CB_SETCUEBANNER:
            c->cue = m.lparam == 0 ? Text{} : d.memory().read_wide(static_cast<std::uintptr_t>(m.lparam));
            if (c->edit != 0) d.send(c->edit, {EM_SETCUEBANNER, 0, m.lparam});
            d.invalidate(hwnd);
            return 1;
        case CB_GETCUEBANNER: {
            if (m.wparam == 0 || m.lparam <= 0) return 0;
            Text cue = c->cue.substr(0, static_cast<std::size_t>(m.lparam) - 1);
            cue.push_back(0);
            d.memory().write(static_cast<std::uintptr_t>(m.wparam), cue.data(), cue.size() * 2);
            return 1;
        }
        case CB_DIR: not_modelled("ComboBox", "CB_DIR");
        case CB_MULTIPLEADDSTRING: not_modelled("ComboBox", "CB_MULTIPLEADDSTRING");
        default: return std::nullopt;
    }
}

}  // namespace

long long combobox_proc(Desktop& d, Hwnd hwnd, const Message& m) { return control_proc<ComboBox, handle>(d, hwnd, m); }

void combo_list_notify(Desktop& d, Hwnd combo, unsigned code) {
    const ComboBox* c = combo_of(d, combo);
    if (c == nullptr) return;
    switch (code) {
        case LBN_SELCHANGE: selection_changed(d, combo); break;
        case LBN_DBLCLK: d.notify_parent(combo, CBN_DBLCLK); break;
        case kListChosen:
            selection_changed(d, combo);
            close_up(d, combo, true);
            break;
        default: break;
    }
}

// The keys the edit part of a combo box leaves to its combo box.
bool combo_edit_key(Desktop& d, Hwnd combo, unsigned vk, bool alt) {
    const ComboBox* c = combo_of(d, combo);
    if (c == nullptr) return false;
    switch (vk) {
        case VK_F4:
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: return key_down(d, combo, vk, alt);
        case VK_RETURN:
        case VK_ESCAPE: return c->dropped && key_down(d, combo, vk, alt);
        default: return false;
    }
}

}  // namespace simdesk::controls
