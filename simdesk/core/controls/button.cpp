// The Button control: push buttons, check boxes, radio buttons and group
// boxes. A click (a press and a release over it, the space bar, BM_CLICK)
// tells the parent with WM_COMMAND and BN_CLICKED; the automatic kinds check
// themselves first. With BS_NOTIFY (and always for a radio button) a double
// click is BN_DBLCLK, not a second click, and the focus comes and goes with
// BN_SETFOCUS and BN_KILLFOCUS. Split buttons and command links click and
// paint as push buttons; BS_PUSHLIKE check boxes and radio buttons paint as
// push buttons, pushed in while checked.
//
// Not modelled (each raises "not modelled"): BS_OWNERDRAW (the program
// would draw it through WM_DRAWITEM) and BS_USERBUTTON (16-bit), refused
// when the window is made; BCM_SETIMAGELIST, BCM_GETIMAGELIST,
// BCM_SETDROPDOWNSTATE, BCM_SETSPLITINFO and BCM_GETSPLITINFO. Images
// (BM_SETIMAGE, BS_ICON, BS_BITMAP) and a command link's note are kept, not
// drawn. The 16-bit notifications BN_PAINT, BN_HILITE, BN_UNHILITE and
// BN_DISABLE are not sent, as on Windows.
#include <algorithm>
#include <cstring>

#include "controls.hpp"

namespace simdesk::controls {

using namespace win32;

namespace {

constexpr long long kBox = 13;     // a check box's or radio button's mark
constexpr long long kTextGap = 4;  // from the mark to the text
constexpr Colour kFace = 0xE1E1E1;
constexpr Colour kEdge = 0xADADAD;
constexpr Colour kPressedFace = 0xCCE4F7;
constexpr Colour kPressedEdge = 0x005499;
constexpr Colour kMarkEdge = 0x333333;

class Button final : public Control {
  public:
    explicit Button(const Window&) {}
    long long check = 0;  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
    bool pushed = false;
    bool dont_click = false;    // BM_SETDONTCLICK's
    long long images[2] = {};   // BM_SETIMAGE's IMAGE_BITMAP and IMAGE_ICON
    Rect text_margin{1, 1, 1, 1};
    Text note;                  // BCM_SETNOTE's
    bool shield = false;

    void paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const override;
};

long long kind(const Window& w) { return w.style & BS_TYPEMASK; }

bool checkable(long long k) {
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_RADIOBUTTON || k == BS_3STATE || k == BS_AUTO3STATE ||
           k == BS_AUTORADIOBUTTON;
}

bool radio(long long k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

// Split buttons and command links are push buttons with more to show.
bool default_push(long long k) { return k == BS_DEFPUSHBUTTON || k == BS_DEFSPLITBUTTON || k == BS_DEFCOMMANDLINK; }

// The radio buttons of a group: the siblings from the nearest one with
// WS_GROUP at or before this button up to the next one with WS_GROUP.
std::vector<Hwnd> group_of(const Desktop& d, const Window& w) {
    const std::vector<Hwnd>& row = d.siblings(w);
    auto at = std::find(row.begin(), row.end(), w.hwnd);
    auto first = at;
    while (first != row.begin() && (d.find(*first)->style & WS_GROUP) == 0) --first;
    std::vector<Hwnd> group;
    for (auto it = first; it != row.end(); ++it) {
        if (it != first && (d.find(*it)->style & WS_GROUP) != 0) break;
        group.push_back(*it);
    }
    return group;
}

void click(Desktop& d, Hwnd hwnd) {
    const Window* w = d.find(hwnd);
    Button* b = state_of<Button>(d, hwnd);
    if (w == nullptr || b == nullptr) return;
    switch (kind(*w)) {
        case BS_AUTOCHECKBOX: b->check = b->check == BST_CHECKED ? 0 : BST_CHECKED; break;
        case BS_AUTO3STATE: b->check = (b->check + 1) % 3; break;
        case BS_AUTORADIOBUTTON:
            for (Hwnd other : group_of(d, *w)) {
                const Window* o = d.find(other);
                Button* ob = state_of<Button>(d, other);
                if (o != nullptr && ob != nullptr && kind(*o) == BS_AUTORADIOBUTTON) {
                    ob->check = other == hwnd ? BST_CHECKED : 0;
                    d.invalidate(other);
                }
            }
            break;
        default: break;
    }
    d.invalidate(hwnd);
    d.notify_parent(hwnd, BN_CLICKED);
}

// A disc of radius r centred on (cx, cy), drawn by the pixel.
void disc(Canvas& canvas, long long cx, long long cy, double r, Colour colour) {
    for (long long y = cy - static_cast<long long>(r) - 1; y <= cy + static_cast<long long>(r) + 1; ++y) {
        for (long long x = cx - static_cast<long long>(r) - 1; x <= cx + static_cast<long long>(r) + 1; ++x) {
            const double dx = static_cast<double>(x - cx), dy = static_cast<double>(y - cy);
            if (dx * dx + dy * dy <= r * r) canvas.pixel(x, y, colour);
        }
    }
}

// Where the text goes in `area`, as BS_LEFT, BS_RIGHT, BS_CENTER, BS_TOP,
// BS_BOTTOM and BS_VCENTER put it (a push button centres by default, the
// others sit left and in the middle); BS_MULTILINE wraps it.
void draw_label(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& area, const Text& text, bool centred) {
    Fonts& fonts = desktop.fonts();
    const int size = Fonts::kControlSize;
    const long long line = Fonts::line_height(size);
    const std::vector<Text> lines = wrapped_lines(fonts, text, area.width(), (w.style & BS_MULTILINE) != 0, size);
    const long long horizontal = w.style & BS_CENTER, vertical = w.style & BS_VCENTER;
    const long long height = line * static_cast<long long>(lines.size());
    long long y = area.top + (area.height() - height) / 2;
    if (vertical == BS_TOP) y = area.top;
    if (vertical == BS_BOTTOM) y = area.bottom - height;
    for (const Text& shown : lines) {
        const long long width = fonts.width(shown, size);
        long long x = centred ? area.left + (area.width() - width) / 2 : area.left;
        if (horizontal == BS_LEFT) x = area.left;
        if (horizontal == BS_RIGHT) x = area.right - width;
        if (horizontal == BS_CENTER) x = area.left + (area.width() - width) / 2;
        canvas.text(fonts, x, y, shown, text_colour(desktop, w), size);
        y += line;
    }
}

void Button::paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const {
    Fonts& fonts = desktop.fonts();
    const int size = Fonts::kControlSize;
    const Text text = without_prefixes(w.text);
    const Colour ink = text_colour(desktop, w);
    const long long line = Fonts::line_height(size);
    const long long k = kind(w);
    if (k == BS_GROUPBOX) {
        // A frame around its group, its title on the frame; the inside is not painted.
        const long long middle = line / 2;
        canvas.frame({client.left, client.top + middle, client.right, client.bottom}, kEdge);
        const long long width = fonts.width(text, size);
        if (width > 0) {
            canvas.fill({8, 0, 8 + width + 4, line}, Desktop::sys_colour(COLOR_BTNFACE));
            canvas.text(fonts, 10, 0, text, ink, size);
        }
        return;
    }
    canvas.fill(client, Desktop::sys_colour(COLOR_BTNFACE));
    if (!checkable(k) || (w.style & BS_PUSHLIKE)) {
        const bool in = pushed || (checkable(k) && check == BST_CHECKED);
        canvas.fill(client, in ? kPressedFace : kFace);
        if ((w.style & BS_FLAT) == 0 || in)
            canvas.frame(client, in ? kPressedEdge : default_push(k) ? Desktop::sys_colour(COLOR_HIGHLIGHT) : kEdge);
        draw_label(desktop, w, canvas, {client.left + 2, client.top + 1, client.right - 2, client.bottom - 1}, text, true);
        return;
    }
    // The mark sits left, or right with BS_LEFTTEXT (BS_RIGHTBUTTON).
    const bool mark_right = (w.style & BS_LEFTTEXT) != 0;
    const long long box_left = mark_right ? client.width() - kBox : 0;
    const long long box_top = (client.height() - kBox) / 2;
    if (radio(k)) {
        const long long cx = box_left + kBox / 2, cy = box_top + kBox / 2;
        disc(canvas, cx, cy, kBox / 2.0, kMarkEdge);
        disc(canvas, cx, cy, kBox / 2.0 - 1, Desktop::sys_colour(COLOR_WINDOW));
        if (check == BST_CHECKED) disc(canvas, cx, cy, 2.5, ink);
    } else {
        const Rect box{box_left, box_top, box_left + kBox, box_top + kBox};
        canvas.fill(box, Desktop::sys_colour(COLOR_WINDOW));
        canvas.frame(box, kMarkEdge);
        if (check == BST_CHECKED) {
            // A tick: down from the left, then up to the right.
            for (long long i = 0; i < 3; ++i) {
                canvas.fill({box_left + 3 + i, box_top + 6 + i, box_left + 4 + i, box_top + 8 + i}, ink);
            }
            for (long long i = 0; i < 5; ++i) {
                canvas.fill({box_left + 6 + i, box_top + 7 - i, box_left + 7 + i, box_top + 9 - i}, ink);
            }
        } else if (check == BST_INDETERMINATE) {
            canvas.fill({box_left + 3, box_top + 3, box_left + kBox - 3, box_top + kBox - 3}, ink);
        }
    }
    const Rect area = mark_right ? Rect{0, 0, client.width() - kBox - kTextGap, client.height()}
                                 : Rect{kBox + kTextGap, 0, client.width(), client.height()};
    draw_label(desktop, w, canvas, area, text, false);
}

bool notifies(const Window& w) { return (w.style & BS_NOTIFY) != 0; }

Answer handle(Desktop& d, Hwnd hwnd, Window& window, Button& button, const Message& m) {
    Window* w = &window;
    Button* b = &button;
    switch (m.msg) {
        case WM_CREATE:
            if (kind(*w) == BS_OWNERDRAW) not_modelled("Button", "BS_OWNERDRAW");
            if (kind(*w) == BS_USERBUTTON) not_modelled("Button", "BS_USERBUTTON");
            return 0;
        case WM_GETDLGCODE: {
            const long long k = kind(*w);
            if (k == BS_GROUPBOX) return DLGC_STATIC;
            if (radio(k)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
            if (checkable(k)) return DLGC_BUTTON;
            return DLGC_BUTTON | (default_push(k) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
        }
        // "BN_DBLCLK ... is sent automatically for BS_USERBUTTON,
        // BS_RADIOBUTTON, and BS_OWNERDRAW buttons. Other button types send
        // BN_DBLCLK only if they have the BS_NOTIFY style"; for the others a
        // double click is another press.
        case WM_LBUTTONDBLCLK:
            if (notifies(*w) || kind(*w) == BS_RADIOBUTTON) {
                d.notify_parent(hwnd, BN_DBLCLK);
                return 0;
            }
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            b->pushed = true;
            d.invalidate(hwnd);
            d.set_focus(hwnd, w->thread_id);
            return 0;
        case WM_LBUTTONUP: {
            if (!b->pushed) return 0;
            b->pushed = false;
            d.invalidate(hwnd);
            const Point at{static_cast<std::int16_t>(loword(m.lparam)), static_cast<std::int16_t>(hiword(m.lparam))};
            const Rect client = d.client_rect(*w);
            if (Rect{0, 0, client.width(), client.height()}.contains(at)) click(d, hwnd);
            return 0;
        }
        // The space bar pushes the focused button, and its release clicks it.
        case WM_KEYDOWN:
            if ((m.wparam & 0xFF) == VK_SPACE && (m.lparam & (1LL << 30)) == 0) {
                b->pushed = true;
                d.invalidate(hwnd);
            }
            return 0;
        case WM_KEYUP:
            if ((m.wparam & 0xFF) == VK_SPACE && b->pushed) {
                b->pushed = false;
                click(d, hwnd);
            }
            return 0;
        // "BM_CLICK ... causes the button to receive the WM_LBUTTONDOWN and
        // WM_LBUTTONUP messages, and the button's parent window to receive a
        // BN_CLICKED notification code."
        case BM_CLICK:
            d.send(hwnd, {WM_LBUTTONDOWN, MK_LBUTTON, 0});
            d.send(hwnd, {WM_LBUTTONUP, 0, 0});
            return 0;
        case BM_GETCHECK: return checkable(kind(*w)) ? b->check : 0;
        case BM_SETCHECK: {
            const long long k = kind(*w);
            if (!checkable(k)) return 0;
            const long long wanted = m.wparam == BST_INDETERMINATE && (k == BS_3STATE || k == BS_AUTO3STATE)
                                         ? BST_INDETERMINATE
                                         : (m.wparam != 0 ? BST_CHECKED : 0);
            b->check = wanted;
            d.invalidate(hwnd);
            return 0;
        }
        case BM_GETSTATE: return b->check | (b->pushed ? BST_PUSHED : 0) | (d.focus() == hwnd ? BST_FOCUS : 0);
        case BM_SETSTATE:
            b->pushed = m.wparam != 0;
            d.invalidate(hwnd);
            return 0;
        // BM_SETSTYLE: the style's low word; lParam TRUE redraws.
        case BM_SETSTYLE:
            w->style = (w->style & ~0xFFFFLL) | (m.wparam & 0xFFFF);
            if (m.lparam != 0) d.invalidate(hwnd);
            return 0;
        // BM_SETIMAGE: the previous image of that type; BM_GETIMAGE: the current one.
        case BM_SETIMAGE:
        case BM_GETIMAGE: {
            if (m.wparam != IMAGE_BITMAP && m.wparam != IMAGE_ICON) return 0;
            long long& image = b->images[m.wparam];
            const long long previous = image;
            if (m.msg == BM_SETIMAGE) {
                image = m.lparam;
                d.invalidate(hwnd);
            }
            return previous;
        }
        case BM_SETDONTCLICK: b->dont_click = m.wparam != 0; return 0;
        // BCM_GETIDEALSIZE: the size that fits the text, into a SIZE.
        case BCM_GETIDEALSIZE: {
            const Text text = without_prefixes(w->text);
            const long long width = d.fonts().width(text, Fonts::kControlSize);
            const long long k = kind(*w);
            const std::int32_t size[2] = {
                static_cast<std::int32_t>(width + (checkable(k) && !(w->style & BS_PUSHLIKE) ? kBox + kTextGap : 16) +
                                          b->text_margin.left + b->text_margin.right),
                static_cast<std::int32_t>(Fonts::line_height(Fonts::kControlSize) + 8)};
            d.memory().write(static_cast<std::uintptr_t>(m.lparam), size, sizeof size);
            return 1;
        }
        case BCM_SETTEXTMARGIN: b->text_margin = read_rect(d, m.lparam); return 1;
        case BCM_GETTEXTMARGIN: write_rect(d, m.lparam, b->text_margin); return 1;
        // A command link's note: "TRUE if successful"; other kinds fail.
        case BCM_SETNOTE: {
            const long long k = kind(*w);
            if (k != BS_COMMANDLINK && k != BS_DEFCOMMANDLINK) return 0;
            b->note = m.lparam == 0 ? Text{} : d.memory().read_wide(static_cast<std::uintptr_t>(m.lparam));
            return 1;
        }
        case BCM_GETNOTELENGTH: return static_cast<long long>(b->note.size());
        // wParam points to the buffer's size in characters, lParam to the buffer.
        case BCM_GETNOTE: {
            const auto size_at = static_cast<std::uintptr_t>(m.wparam);
            d.memory().check(size_at, 4, true);
            std::uint32_t size = 0;
            std::memcpy(&size, reinterpret_cast<const void*>(size_at), 4);
            if (size <= b->note.size()) {
                const auto needed = static_cast<std::uint32_t>(b->note.size() + 1);
                d.memory().write(size_at, &needed, 4);
                return 0;
            }
            Text note = b->note;
            note.push_back(0);
            d.memory().write(static_cast<std::uintptr_t>(m.lparam), note.data(), note.size() * 2);
            return 1;
        }
        case BCM_SETSHIELD: b->shield = m.lparam != 0; return 1;
        case BCM_SETIMAGELIST: not_modelled("Button", "BCM_SETIMAGELIST");
        case BCM_GETIMAGELIST: not_modelled("Button", "BCM_GETIMAGELIST");
        case BCM_SETDROPDOWNSTATE: not_modelled("Button", "BCM_SETDROPDOWNSTATE");
        case BCM_SETSPLITINFO: not_modelled("Button", "BCM_SETSPLITINFO");
        case BCM_GETSPLITINFO: not_modelled("Button", "BCM_GETSPLITINFO");
        case WM_SETFOCUS:
            d.invalidate(hwnd);
            if (notifies(*w)) d.notify_parent(hwnd, BN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            b->pushed = false;
            d.invalidate(hwnd);
            if (notifies(*w)) d.notify_parent(hwnd, BN_KILLFOCUS);
            return 0;
        default: return std::nullopt;
    }
}

}  // namespace

long long button_proc(Desktop& d, Hwnd hwnd, const Message& m) { return control_proc<Button, handle>(d, hwnd, m); }

}  // namespace simdesk::controls
