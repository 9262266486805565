// The dialog manager (api.hpp): dialogs of class "#32770" made from
// templates, DefDlgProc, the modal loop, IsDialogMessage's keyboard
// interface, the *DlgItem* family, dialog units and MessageBox, the system's
// own dialog.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api.hpp"
#include "controls/controls.hpp"
#include "errors.hpp"
#include "lock.hpp"
#include "win32.hpp"

namespace simdesk::api {

namespace {

using namespace win32;
using controls::BM_CLICK;
using controls::BM_GETCHECK;
using controls::BM_SETCHECK;
using controls::BS_DEFPUSHBUTTON;
using controls::BS_PUSHBUTTON;
using controls::BS_TYPEMASK;

Desktop& d() { return desktop(); }

constexpr unsigned WM_INITDIALOG = 0x110;
constexpr unsigned WM_GETDLGCODE = 0x87;
constexpr unsigned WM_NULL = 0x0;
constexpr unsigned DM_GETDEFID = 0x400;  // WM_USER
constexpr unsigned DM_SETDEFID = 0x401;
constexpr long long DC_HASDEFID = 0x534B;
constexpr long long DLGC_WANTARROWS = 0x1, DLGC_WANTTAB = 0x2, DLGC_WANTALLKEYS = 0x4;
constexpr long long DS_SETFONT = 0x40, DS_CENTER = 0x800, DS_ABSALIGN = 0x1;
constexpr unsigned VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
constexpr int IDOK = 1, IDCANCEL = 2;
constexpr int kStaticTextId = 0xFFFF;  // the message box's text, as Windows numbers it
constexpr int kIconId = 0x14;          // ... and its icon

// The system font's average character width and height (GetDialogBaseUnits),
// and those of the 8-point dialog font a DS_SETFONT template names.
constexpr int kSystemBaseX = 8, kSystemBaseY = 16;
constexpr int kFontBaseX = 6, kFontBaseY = 13;

// A dialog's state, kept with its window (class "#32770").
struct Dialog final : Control {
    explicit Dialog(const Window&) {}
    void paint(Desktop&, const Window&, Canvas& canvas, const Rect& client) const override {
        canvas.fill({0, 0, client.right - client.left, client.bottom - client.top}, Desktop::sys_colour(COLOR_BTNFACE));
    }
    std::shared_ptr<ProgramProc> program;  // the dialog procedure a program gave, or:
    DialogHandler native = nullptr;        // one of the system's own (MessageBox)
    long long def_id = 0;                  // DM_SETDEFID's, 0: the first BS_DEFPUSHBUTTON
    int base_x = kSystemBaseX, base_y = kSystemBaseY;
    bool ended = false;
    Hwnd disabled_owner = 0;  // the owner the modal loop disabled, enabled again at EndDialog
    Hwnd saved_focus = 0;     // the control with the focus when the dialog was last active
    long long result = 0;
};

Dialog* dialog_of(Hwnd hwnd) { return controls::state_of<Dialog>(d(), hwnd); }

long long style_of(Hwnd hwnd) {
    const Window* w = d().find(hwnd);
    return w == nullptr ? 0 : static_cast<long long>(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)));
}

bool is_push_button(Hwnd hwnd) {
    const Window* w = d().find(hwnd);
    if (w == nullptr || w->class_name != u"Button") return false;
    const long long kind = style_of(hwnd) & BS_TYPEMASK;
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

std::vector<Hwnd> controls_of(Hwnd dialog) {
    std::vector<Hwnd> all;
    for (Hwnd c = GetWindow(dialog, GW_CHILD); c != 0; c = GetWindow(c, GW_HWNDNEXT)) all.push_back(c);
    return all;
}

// A control the keyboard can reach: its own WS_VISIBLE and no WS_DISABLED
// (the dialog itself may still be hidden, as during WM_INITDIALOG).
bool reachable(Hwnd hwnd) { return (style_of(hwnd) & (WS_VISIBLE | WS_DISABLED)) == WS_VISIBLE; }

// A DLGPROC a program gave as a C function; it gets the handle as the pointer HWND is.
class CDialogProc final : public ProgramProc {
  public:
    explicit CDialogProc(WNDPROC proc) : proc_(proc) {}
    long long call(Hwnd hwnd, const Message& message) override {
        return proc_(reinterpret_cast<void*>(static_cast<std::uintptr_t>(hwnd)), message.msg,
                     static_cast<WPARAM>(message.wparam), static_cast<LPARAM>(message.lparam));
    }

  private:
    WNDPROC proc_;
};

// The messages whose answer the dialog procedure returns itself, not
// through DWLP_MSGRESULT ("Dialog Box Procedure").
bool answers_directly(unsigned msg) {
    return msg == WM_INITDIALOG || (msg >= 0x132 && msg <= 0x138) /* WM_CTLCOLOR* */ || msg == 0x39 /* WM_COMPAREITEM */ ||
           msg == 0x2E || msg == 0x2F /* WM_VKEYTOITEM, WM_CHARTOITEM */ || msg == 0x37 /* WM_QUERYDRAGICON */;
}

// The default push button: DM_SETDEFID's, else the first BS_DEFPUSHBUTTON.
long long default_id(Hwnd dialog, const Dialog& state) {
    if (state.def_id != 0) return state.def_id;
    for (Hwnd c : controls_of(dialog)) {
        if (is_push_button(c) && (style_of(c) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return GetDlgCtrlID(c);
    }
    return 0;
}

void set_button_kind(Hwnd button, long long kind) {
    const long long style = style_of(button);
    if ((style & BS_TYPEMASK) == kind) return;
    SetWindowLongW(button, GWL_STYLE, static_cast<LONG>((style & ~BS_TYPEMASK) | kind));
    d().invalidate(button);
}

// The saved control, else the first that takes the focus.
bool restore_focus(Hwnd dialog, Dialog& state) {
    Hwnd target = state.saved_focus;
    if (target == 0 || !IsChild(dialog, target) || !reachable(target)) target = GetNextDlgTabItem(dialog, 0, 0);
    if (target == 0 || target == dialog) return false;
    SetFocus(target);
    return true;
}

// DefDlgProc's own handling, once the dialog procedure answered FALSE.
controls::Answer default_dialog(Desktop&, Hwnd hwnd, Window&, Dialog& state, const Message& m) {
    switch (m.msg) {
        case WM_CLOSE: {
            // The close box is Cancel: WM_COMMAND with IDCANCEL, from the Cancel button if there is one.
            const Hwnd cancel = GetDlgItem(hwnd, IDCANCEL);
            if (cancel != 0 && !IsWindowEnabled(cancel)) return 0;
            SendMessageW(hwnd, WM_COMMAND, IDCANCEL, static_cast<LPARAM>(cancel));
            return 0;
        }
        case DM_GETDEFID: {
            const long long id = default_id(hwnd, state);
            return id == 0 ? 0 : ((DC_HASDEFID << 16) | (id & 0xFFFF));
        }
        case DM_SETDEFID: {
            const Hwnd old = GetDlgItem(hwnd, static_cast<int>(default_id(hwnd, state)));
            if (old != 0 && is_push_button(old)) set_button_kind(old, BS_PUSHBUTTON);
            state.def_id = static_cast<long long>(m.wparam & 0xFFFF);
            const Hwnd now = GetDlgItem(hwnd, static_cast<int>(state.def_id));
            if (now != 0 && is_push_button(now)) set_button_kind(now, BS_DEFPUSHBUTTON);
            return 1;
        }
        case WM_ACTIVATE: {
            // The control with the focus is kept as the dialog is deactivated
            // and given the focus back as it is activated again.
            const Hwnd focus = GetFocus();
            if ((m.wparam & 0xFFFF) == WA_INACTIVE) {
                if (focus != 0 && IsChild(hwnd, focus)) state.saved_focus = focus;
                return std::nullopt;
            }
            return restore_focus(hwnd, state) ? controls::Answer(0) : std::nullopt;
        }
        case WM_SETFOCUS: return restore_focus(hwnd, state) ? controls::Answer(0) : std::nullopt;
        case WM_ERASEBKGND: return 1;
        default: return std::nullopt;
    }
}

// DefDlgProc: the dialog procedure first; what it leaves (FALSE) the dialog
// manager handles. A handled message answers DWLP_MSGRESULT (0 here: not
// modelled), except those the procedure answers directly.
controls::Answer dialog_handle(Desktop& desktop, Hwnd hwnd, Window& w, Dialog& state, const Message& m) {
    long long answer = 0;
    if (state.program != nullptr) {
        const std::shared_ptr<ProgramProc> program = state.program;
        const DesktopLock::Released unlocked(desktop_lock());
        answer = program->call(hwnd, m);
    } else if (state.native != nullptr) {
        const DialogHandler native = state.native;
        answer = native(hwnd, m.msg, static_cast<WPARAM>(m.wparam), static_cast<LPARAM>(m.lparam));
    }
    if (answer != 0) return answers_directly(m.msg) ? answer : 0;
    Dialog* still = dialog_of(hwnd);  // the procedure may have destroyed its dialog
    if (still == nullptr) return 0;
    if (m.msg == WM_INITDIALOG) return 0;
    return default_dialog(desktop, hwnd, w, *still, m);
}

int to_pixels(int units, int base, int divisor) { return (units * base + divisor / 2) / divisor; }  // MulDiv

// A string or an ordinal of a DLGTEMPLATE (sz_Or_Ord), after which `p` points.
Text read_sz_or_ord(const std::uint16_t*& p, unsigned& ordinal) {
    ordinal = 0;
    if (*p == 0xFFFF) {
        ordinal = p[1];
        p += 2;
        return {};
    }
    Text text;
    while (*p != 0) text.push_back(static_cast<char16_t>(*p++));
    ++p;
    return text;
}

// The predefined classes a template names by ordinal.
Text class_of_ordinal(unsigned ordinal) {
    switch (ordinal) {
        case 0x80: return u"Button";
        case 0x81: return u"Edit";
        case 0x82: return u"Static";
        case 0x83: return u"ListBox";
        case 0x84: return u"ScrollBar";
        case 0x85: return u"ComboBox";
        default: return {};
    }
}

// Shown and, when active, with the focus on its saved control.
void show_dialog(Hwnd hwnd) {
    ShowWindow(hwnd, SW_SHOW);
    Dialog* state = dialog_of(hwnd);
    if (state != nullptr && GetForegroundWindow() == hwnd && !IsChild(hwnd, GetFocus())) restore_focus(hwnd, *state);
}

}  // namespace

long long dialog_proc(Desktop& desktop, Hwnd hwnd, const Message& message) {
    return controls::control_proc<Dialog, dialog_handle>(desktop, hwnd, message);
}

// --- creation --------------------------------------------------------------------

HWND create_dialog(const DialogTemplate& t, HWND owner, std::shared_ptr<ProgramProc> program, DialogHandler native,
                   LPARAM init) {
    const bool own_font = (t.style & DS_SETFONT) != 0;
    const int bx = own_font ? kFontBaseX : kSystemBaseX, by = own_font ? kFontBaseY : kSystemBaseY;
    RECT client{to_pixels(t.x, bx, 4), to_pixels(t.y, by, 8), 0, 0};
    client.right = client.left + to_pixels(t.cx, bx, 4);
    client.bottom = client.top + to_pixels(t.cy, by, 8);
    // Placed relative to the owner's client area, or centred on the screen (DS_CENTER).
    if (owner != 0 && (t.style & DS_ABSALIGN) == 0 && (t.style & WS_CHILD) == 0) {
        POINT origin;
        ClientToScreen(owner, &origin);
        client.left += origin.x, client.right += origin.x, client.top += origin.y, client.bottom += origin.y;
    }
    const Text class_name = t.class_name.empty() ? Text(u"#32770") : t.class_name;
    const DWORD style = static_cast<DWORD>(t.style) & ~static_cast<DWORD>(WS_VISIBLE);
    const HWND hwnd = CreateWindowExW(static_cast<DWORD>(t.exstyle), class_name.c_str(), t.caption.c_str(), style,
                                      client.left, client.top, client.right - client.left,
                                      client.bottom - client.top, owner, 0, 0, nullptr);
    if (hwnd == 0) return 0;
    Dialog* state = dialog_of(hwnd);
    if (state == nullptr) {
        DestroyWindow(hwnd);
        set_last_error(simdesk::ERROR_INVALID_PARAMETER);  // a template's own class is not modelled
        return 0;
    }
    state->base_x = bx, state->base_y = by;
    // The window's size so that its client area is the template's.
    RECT window, inner;
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &inner);
    const LONG extra_x = (window.right - window.left) - inner.right, extra_y = (window.bottom - window.top) - inner.bottom;
    int x = client.left, y = client.top;
    const int width = client.right - client.left + extra_x, height = client.bottom - client.top + extra_y;
    if ((t.style & DS_CENTER) != 0) {
        x = (GetSystemMetrics(0) - width) / 2;
        y = (GetSystemMetrics(1) - height) / 2;
    }
    MoveWindow(hwnd, x, y, width, height, 0);
    for (const DialogItem& item : t.items) {
        const Text cls = item.class_name.empty() ? class_of_ordinal(item.atom) : item.class_name;
        const HWND control = CreateWindowExW(
            static_cast<DWORD>(item.exstyle) | 0x4 /* WS_EX_NOPARENTNOTIFY */, cls.c_str(), item.text.c_str(),
            static_cast<DWORD>(item.style) | static_cast<DWORD>(WS_CHILD), to_pixels(item.x, bx, 4),
            to_pixels(item.y, by, 8), to_pixels(item.cx, bx, 4), to_pixels(item.cy, by, 8), hwnd,
            static_cast<std::uintptr_t>(item.id & 0xFFFF), 0, nullptr);
        if (control == 0) {
            const unsigned code = last_error();
            DestroyWindow(hwnd);
            set_last_error(code);
            return 0;
        }
    }
    state = dialog_of(hwnd);
    if (state == nullptr) return 0;
    state->program = std::move(program);
    state->native = std::move(native);
    // WM_INITDIALOG: its wParam the control to get the focus, which it gets
    // if the procedure answers TRUE (FALSE: the procedure placed it).
    const HWND first = GetNextDlgTabItem(hwnd, 0, 0);
    const LRESULT focus = SendMessageW(hwnd, WM_INITDIALOG, static_cast<WPARAM>(first), init);
    state = dialog_of(hwnd);
    if (state == nullptr) return 0;
    const Hwnd placed = GetFocus();
    if (focus != 0 && first != 0) {
        state->saved_focus = first;
    } else if (state->saved_focus == 0 && placed != 0 && IsChild(hwnd, placed)) {
        state->saved_focus = placed;
    }
    if ((t.style & WS_VISIBLE) != 0) show_dialog(hwnd);
    return hwnd;
}

std::intptr_t dialog_box(const DialogTemplate& t, HWND owner, std::shared_ptr<ProgramProc> program,
                         DialogHandler native, LPARAM init) {
    // The owner is the top-level window of the one given.
    while (owner != 0 && (style_of(owner) & WS_CHILD) != 0) owner = GetParent(owner);
    DialogTemplate modal = t;
    modal.style &= ~WS_VISIBLE;
    const HWND hwnd = create_dialog(modal, owner, std::move(program), native, init);
    if (hwnd == 0) return -1;
    Dialog* state = dialog_of(hwnd);
    // "DialogBox ... disables the owner window, displays the dialog box
    // (whatever its template's WS_VISIBLE), and starts its own message loop."
    if (owner != 0 && IsWindowEnabled(owner)) {
        state->disabled_owner = owner;
        EnableWindow(owner, 0);
    }
    state = dialog_of(hwnd);
    if (state != nullptr && !state->ended) show_dialog(hwnd);
    bool failed = false;
    for (;;) {
        state = dialog_of(hwnd);
        if (state == nullptr || state->ended) break;
        const std::optional<Queued> got = d().get_message({}, true, true);
        if (!got) {  // the script's thread waited its limit, or the desktop was reset
            failed = true;
            break;
        }
        if (got->message.msg == WM_QUIT) {
            // Kept for the program's own loop ("the system ... reposts WM_QUIT").
            PostQuitMessage(static_cast<int>(got->message.wparam));
            failed = true;
            break;
        }
        MSG msg;
        msg.hwnd = got->hwnd;
        msg.message = got->message.msg;
        msg.wParam = static_cast<WPARAM>(got->message.wparam);
        msg.lParam = static_cast<LPARAM>(got->message.lparam);
        if (!IsDialogMessageW(hwnd, &msg)) {
            d().translate(*got);
            d().dispatch_message(*got);
        }
    }
    state = dialog_of(hwnd);
    const std::intptr_t result = state == nullptr ? -1 : static_cast<std::intptr_t>(state->result);
    if (state != nullptr && state->disabled_owner != 0) EnableWindow(state->disabled_owner, 1);
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (failed) {
        set_last_error(simdesk::ERROR_TIMEOUT);
        return -1;
    }
    return result;
}

BOOL EndDialog(HWND hwnd, std::intptr_t result) {
    Dialog* state = dialog_of(hwnd);
    if (state == nullptr) {
        set_last_error(simdesk::ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    state->ended = true;
    state->result = result;
    // The owner is enabled again and the dialog hidden at once; the modal
    // loop destroys it when it next looks for a message (woken here).
    const Hwnd owner = state->disabled_owner;
    state->disabled_owner = 0;
    if (owner != 0) EnableWindow(owner, 1);
    if (IsWindow(hwnd)) ShowWindow(hwnd, SW_HIDE);
    PostMessageW(hwnd, WM_NULL, 0, 0);
    return 1;
}

bool focus_for_hidden_dialog(HWND control) {
    const Window* w = d().find(control);
    if (w == nullptr || w->thread_id != GetCurrentThreadId() || (style_of(control) & WS_CHILD) == 0) return false;
    HWND dialog = GetParent(control);
    while (dialog != 0 && (style_of(dialog) & WS_CHILD) != 0) dialog = GetParent(dialog);
    Dialog* state = dialog_of(dialog);
    if (state == nullptr || IsWindowVisible(dialog)) return false;
    state->saved_focus = control;
    return true;
}

LRESULT DefDlgProcW(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    const Message m{msg, static_cast<long long>(wparam), static_cast<long long>(lparam)};
    Window* w = d().find(hwnd);
    Dialog* state = dialog_of(hwnd);
    if (w == nullptr || state == nullptr) return d().default_proc(hwnd, m);
    if (const controls::Answer answer = default_dialog(d(), hwnd, *w, *state, m)) return *answer;
    return d().default_proc(hwnd, m);
}

// --- templates in memory (DLGTEMPLATE) --------------------------------------------

bool parse_template(const void* memory, DialogTemplate& out) {
    if (memory == nullptr) return false;
    const auto* words = static_cast<const std::uint16_t*>(memory);
    if (words[0] == 1 && words[1] == 0xFFFF) return false;  // DLGTEMPLATEEX: not modelled
    auto dword = [](const std::uint16_t* p) { return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 16); };
    out.style = dword(words);
    out.exstyle = dword(words + 2);
    const unsigned count = words[4];
    out.x = static_cast<std::int16_t>(words[5]);
    out.y = static_cast<std::int16_t>(words[6]);
    out.cx = static_cast<std::int16_t>(words[7]);
    out.cy = static_cast<std::int16_t>(words[8]);
    const std::uint16_t* p = words + 9;
    unsigned ordinal = 0;
    read_sz_or_ord(p, ordinal);
    // (a menu the template names is read past: menus of dialogs are not modelled)
    out.class_name = read_sz_or_ord(p, ordinal);
    out.caption = read_sz_or_ord(p, ordinal);
    if ((out.style & DS_SETFONT) != 0) {
        out.point_size = p[0];
        ++p;
        out.font = read_sz_or_ord(p, ordinal);
    }
    for (unsigned i = 0; i < count; ++i) {
        // Each item starts on a DWORD boundary.
        const auto offset = reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(words);
        p = words + ((offset + 3) & ~std::uintptr_t{3}) / 2;
        DialogItem item;
        item.style = dword(p);
        item.exstyle = dword(p + 2);
        item.x = static_cast<std::int16_t>(p[4]);
        item.y = static_cast<std::int16_t>(p[5]);
        item.cx = static_cast<std::int16_t>(p[6]);
        item.cy = static_cast<std::int16_t>(p[7]);
        item.id = p[8];
        p += 9;
        item.class_name = read_sz_or_ord(p, item.atom);
        unsigned text_ordinal = 0;
        item.text = read_sz_or_ord(p, text_ordinal);
        const unsigned extra = *p++;
        p += (extra + 1) / 2;
        out.items.push_back(std::move(item));
    }
    return true;
}

HWND CreateDialogIndirectParamW(std::uintptr_t, const void* memory, HWND owner, WNDPROC proc, LPARAM init) {
    DialogTemplate t;
    if (!parse_template(memory, t)) {
        set_last_error(memory == nullptr ? simdesk::ERROR_NOACCESS : simdesk::ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::shared_ptr<ProgramProc> program;
    if (proc != nullptr) program = std::make_shared<CDialogProc>(proc);
    return create_dialog(t, owner, std::move(program), {}, init);
}

std::intptr_t DialogBoxIndirectParamW(std::uintptr_t, const void* memory, HWND owner, WNDPROC proc, LPARAM init) {
    DialogTemplate t;
    if (!parse_template(memory, t)) {
        set_last_error(memory == nullptr ? simdesk::ERROR_NOACCESS : simdesk::ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::shared_ptr<ProgramProc> program;
    if (proc != nullptr) program = std::make_shared<CDialogProc>(proc);
    return dialog_box(t, owner, std::move(program), {}, init);
}

// --- the keyboard interface --------------------------------------------------------

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    if (d().find(dialog) == nullptr) {
        set_last_error(simdesk::ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::vector<Hwnd> all = controls_of(dialog);
    if (previous) std::reverse(all.begin(), all.end());
    const auto at = std::find(all.begin(), all.end(), control);
    const std::size_t start = at == all.end() ? all.size() - 1 : static_cast<std::size_t>(at - all.begin());
    for (std::size_t k = 1; k <= all.size(); ++k) {
        const Hwnd c = all[(start + k) % all.size()];
        if ((style_of(c) & WS_TABSTOP) != 0 && reachable(c)) return c;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (d().find(dialog) == nullptr) {
        set_last_error(simdesk::ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const std::vector<Hwnd> all = controls_of(dialog);
    const auto at = std::find(all.begin(), all.end(), control);
    if (at == all.end()) return GetNextDlgTabItem(dialog, 0, previous);
    // The group: from the control with WS_GROUP at or before it up to the next one.
    std::size_t first = static_cast<std::size_t>(at - all.begin());
    while (first > 0 && (style_of(all[first]) & WS_GROUP) == 0) --first;
    std::size_t end = first + 1;
    while (end < all.size() && (style_of(all[end]) & WS_GROUP) == 0) ++end;
    const std::vector<Hwnd> group(all.begin() + static_cast<std::ptrdiff_t>(first), all.begin() + static_cast<std::ptrdiff_t>(end));
    const std::size_t here = static_cast<std::size_t>(std::find(group.begin(), group.end(), control) - group.begin());
    for (std::size_t k = 1; k <= group.size(); ++k) {
        const std::size_t i = previous ? (here + group.size() * 2 - k) % group.size() : (here + k) % group.size();
        if (reachable(group[i])) return group[i];
    }
    return control;
}

namespace {

bool is_radio(Hwnd hwnd) {
    const Window* w = d().find(hwnd);
    const long long kind = style_of(hwnd) & BS_TYPEMASK;
    return w != nullptr && w->class_name == u"Button" &&
           (kind == controls::BS_RADIOBUTTON || kind == controls::BS_AUTORADIOBUTTON);
}

// Tab into a group of radio buttons lands on its checked one.
Hwnd checked_radio_of_group(Hwnd dialog, Hwnd control) {
    if (!is_radio(control)) return control;
    for (Hwnd c = GetNextDlgGroupItem(dialog, control, 0); c != 0 && c != control;
         c = GetNextDlgGroupItem(dialog, c, 0)) {
        if (is_radio(c) && SendMessageW(c, BM_GETCHECK, 0, 0) == controls::BST_CHECKED) return c;
    }
    return control;
}

}  // namespace

// Tab and Shift+Tab, the arrow keys, Enter and Esc for the dialog's
// controls; every other message of the dialog's windows is translated and
// dispatched here.
BOOL IsDialogMessageW(HWND dialog, const MSG* msg) {
    if (msg == nullptr || d().find(dialog) == nullptr) return 0;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return 0;
    const Queued queued = d().retrieved(msg->hwnd, {msg->message, static_cast<long long>(msg->wParam),
                                                    static_cast<long long>(msg->lParam)});
    if (msg->message == WM_KEYDOWN) {
        const Hwnd focus = GetFocus();
        const long long code = focus != 0 ? SendMessageW(focus, WM_GETDLGCODE, msg->wParam, 0) : 0;
        const auto key = static_cast<unsigned>(msg->wParam);
        if (key == VK_TAB && (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) == 0) {
            const bool back = GetKeyState(static_cast<int>(VK_SHIFT)) < 0;
            const Hwnd next = GetNextDlgTabItem(dialog, IsChild(dialog, focus) ? focus : 0, back ? 1 : 0);
            if (next != 0) SetFocus(checked_radio_of_group(dialog, next));
            return 1;
        }
        if ((key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) &&
            (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) == 0 && IsChild(dialog, focus)) {
            const Hwnd next = GetNextDlgGroupItem(dialog, focus, key == VK_LEFT || key == VK_UP);
            if (next != 0 && next != focus) {
                SetFocus(next);
                // An automatic radio button is checked as the focus reaches it.
                const Window* w = d().find(next);
                if (w != nullptr && w->class_name == u"Button" && (style_of(next) & BS_TYPEMASK) == controls::BS_AUTORADIOBUTTON) {
                    SendMessageW(next, BM_CLICK, 0, 0);
                }
            }
            return 1;
        }
        if (key == VK_RETURN && (code & DLGC_WANTALLKEYS) == 0) {
            // The focused push button, else the default one, else IDOK.
            long long id = IDOK;
            if (focus != 0 && IsChild(dialog, focus) && is_push_button(focus)) {
                id = GetDlgCtrlID(focus);
            } else if (const LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0); (def >> 16) == DC_HASDEFID) {
                id = def & 0xFFFF;
            }
            const Hwnd button = GetDlgItem(dialog, static_cast<int>(id));
            if (button == 0 || IsWindowEnabled(button)) {
                SendMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(id & 0xFFFF), static_cast<LPARAM>(button));
            }
            return 1;
        }
        if (key == VK_ESCAPE && (code & DLGC_WANTALLKEYS) == 0) {
            const Hwnd cancel = GetDlgItem(dialog, IDCANCEL);
            if (cancel == 0 || IsWindowEnabled(cancel)) {
                SendMessageW(dialog, WM_COMMAND, IDCANCEL, static_cast<LPARAM>(cancel));
            }
            return 1;
        }
    }
    d().translate(queued);
    d().dispatch_message(queued);
    return 1;
}

// --- the *DlgItem* family -------------------------------------------------------

namespace {

HWND item_of(HWND dialog, int id) {
    if (d().find(dialog) == nullptr) {
        set_last_error(simdesk::ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return GetDlgItem(dialog, id);
}

}  // namespace

UINT GetDlgItemTextW(HWND dialog, int id, char16_t* buffer, int size) {
    const HWND item = item_of(dialog, id);
    if (item == 0) {
        if (buffer != nullptr && size > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(std::max(GetWindowTextW(item, buffer, size), 0));
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    const HWND item = item_of(dialog, id);
    return item == 0 ? 0 : SetWindowTextW(item, text);
}

// The text as a number: spaces, a minus sign if `is_signed`, decimal digits,
// nothing after them; one that does not fit (in a UINT, or an INT when
// signed) fails.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
    if (translated != nullptr) *translated = 0;
    const HWND item = item_of(dialog, id);
    if (item == 0) return 0;
    Text text(static_cast<std::size_t>(GetWindowTextLengthW(item)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(item, text.data(), static_cast<int>(text.size())), 0)));
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (is_signed && i < text.size() && text[i] == u'-') negative = true, ++i;
    const std::size_t digits = i;
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > 0xFFFFFFFFLL) return 0;
    }
    if (i == digits) return 0;
    while (i < text.size() && text[i] == u' ') ++i;
    if (i != text.size()) return 0;
    if (is_signed && value > (negative ? 0x80000000LL : 0x7FFFFFFFLL)) return 0;
    if (translated != nullptr) *translated = 1;
    return static_cast<UINT>(negative ? -value : value);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    const std::string digits = is_signed ? std::to_string(static_cast<std::int32_t>(value)) : std::to_string(value);
    const Text text(digits.begin(), digits.end());
    return SetDlgItemTextW(dialog, id, text.c_str());
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    const HWND item = item_of(dialog, id);
    if (item == 0) return 0;
    SendMessageW(item, BM_SETCHECK, check, 0);
    return 1;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    const HWND item = item_of(dialog, id);
    return item == 0 ? 0 : static_cast<UINT>(SendMessageW(item, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    if (d().find(dialog) == nullptr) {
        set_last_error(simdesk::ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    for (int id = first; id <= last; ++id) {
        const HWND item = GetDlgItem(dialog, id);
        if (item != 0) SendMessageW(item, BM_SETCHECK, id == check ? 1 : 0, 0);
    }
    set_last_error(0);
    return 1;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wparam, LPARAM lparam) {
    const HWND item = item_of(dialog, id);
    return item == 0 ? 0 : SendMessageW(item, msg, wparam, lparam);
}

// --- dialog units ----------------------------------------------------------------

LONG GetDialogBaseUnits() { return (kSystemBaseY << 16) | kSystemBaseX; }

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    const Dialog* state = dialog_of(dialog);
    if (state == nullptr) {
        set_last_error(simdesk::ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (rect == nullptr) return no_access();
    rect->left = to_pixels(rect->left, state->base_x, 4);
    rect->right = to_pixels(rect->right, state->base_x, 4);
    rect->top = to_pixels(rect->top, state->base_y, 8);
    rect->bottom = to_pixels(rect->bottom, state->base_y, 8);
    return 1;
}

// --- MessageBox --------------------------------------------------------------------

namespace {

struct BoxButton {
    int id;
    const char16_t* text;
};

// The buttons of each MB_TYPEMASK value, left to right.
std::vector<BoxButton> box_buttons(UINT type) {
    switch (type & 0xF) {
        case 1: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
        case 2: return {{3, u"&Abort"}, {4, u"&Retry"}, {5, u"&Ignore"}};
        case 3: return {{6, u"&Yes"}, {7, u"&No"}, {IDCANCEL, u"Cancel"}};
        case 4: return {{6, u"&Yes"}, {7, u"&No"}};
        case 5: return {{4, u"&Retry"}, {IDCANCEL, u"Cancel"}};
        case 6: return {{IDCANCEL, u"Cancel"}, {10, u"&Try Again"}, {11, u"&Continue"}};
        default: return {{IDOK, u"OK"}};
    }
}

// The message box's procedure: a button ends it with its id; Esc and the
// close box (IDCANCEL) end it only where there is a Cancel button, or the
// one OK button.
LRESULT message_box_proc(UINT type, HWND hwnd, UINT msg, WPARAM wparam) {
    Dialog* state = dialog_of(hwnd);
    if (state == nullptr) return 0;
    const std::vector<BoxButton> buttons = box_buttons(type);
    if (msg == WM_INITDIALOG) {
        const std::size_t def = std::min<std::size_t>((type >> 8) & 0xF, buttons.size() - 1);
        state->saved_focus = GetDlgItem(hwnd, buttons[def].id);
        return 0;
    }
    if (msg != WM_COMMAND) return 0;
    const int id = static_cast<int>(wparam & 0xFFFF);
    const bool has = std::any_of(buttons.begin(), buttons.end(), [&](const BoxButton& b) { return b.id == id; });
    if (has) {
        EndDialog(hwnd, id);
    } else if (id == IDCANCEL && buttons.size() == 1) {
        EndDialog(hwnd, IDOK);
    }
    return 1;
}

}  // namespace

int MessageBoxExW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, std::uint16_t) {
    const std::vector<BoxButton> buttons = box_buttons(type);
    if ((type & 0xF) > 6) {
        set_last_error(simdesk::ERROR_INVALID_PARAMETER);
        return 0;
    }
    const Text message = text == nullptr ? Text{} : Text(text);
    DialogTemplate t;
    t.caption = caption == nullptr ? Text(u"Error") : Text(caption);
    t.style = WS_POPUP | WS_CAPTION | 0x00080000 /* WS_SYSMENU */ | DS_SETFONT | 0x80 /* DS_MODALFRAME */ | DS_CENTER;
    // Laid out in dialog units: the text's lines, the icon on its left, the buttons in a row below.
    std::size_t lines = 1, longest = 0, run = 0;
    for (char16_t c : message) {
        if (c == u'\n') ++lines, run = 0;
        else longest = std::max(longest, ++run);
    }
    const bool icon = (type & 0xF0) != 0;
    const int text_x = icon ? 38 : 10;
    const int text_cx = static_cast<int>(std::max<std::size_t>(longest, 8)) * 4;
    const int text_cy = static_cast<int>(lines) * 8;
    const int row_y = std::max(text_cy, icon ? 20 : 0) + 16;
    const int buttons_cx = static_cast<int>(buttons.size()) * 54;
    t.cx = static_cast<std::int16_t>(std::max(text_x + text_cx + 10, buttons_cx + 10));
    t.cy = static_cast<std::int16_t>(row_y + 14 + 7);
    if (icon) t.items.push_back({u"Static", 0, {}, kIconId, 10, 8, 20, 20, WS_VISIBLE | 0x3 /* SS_ICON */, 0});
    t.items.push_back({u"Static", 0, message, kStaticTextId, static_cast<std::int16_t>(text_x), 10,
                       static_cast<std::int16_t>(text_cx), static_cast<std::int16_t>(text_cy),
                       WS_VISIBLE | WS_GROUP | 0x80 /* SS_NOPREFIX */, 0});
    const std::size_t def = std::min<std::size_t>((type >> 8) & 0xF, buttons.size() - 1);
    int x = t.cx - buttons_cx;
    for (std::size_t i = 0; i < buttons.size(); ++i, x += 54) {
        const long long kind = i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        t.items.push_back({u"Button", 0, buttons[i].text, buttons[i].id, static_cast<std::int16_t>(x),
                           static_cast<std::int16_t>(row_y), 50, 14,
                           WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | kind, 0});
    }
    DialogHandler proc = [type](HWND hwnd, UINT msg, WPARAM wparam, LPARAM) { return message_box_proc(type, hwnd, msg, wparam); };
    const std::intptr_t answer = dialog_box(t, owner, nullptr, std::move(proc), 0);
    return answer < 0 ? 0 : static_cast<int>(answer);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) { return MessageBoxExW(owner, text, caption, type, 0); }

}  // namespace simdesk::api
