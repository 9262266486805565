// The Button control: push buttons, check boxes, radio buttons and group
// boxes. A click (a press and a release over it, the space bar, BM_CLICK)
// tells the parent with WM_COMMAND and BN_CLICKED; the automatic kinds check
// themselves first.
#include <algorithm>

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

    void paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const override;
};

long long kind(const Window& w) { return w.style & BS_TYPEMASK; }

bool checkable(long long k) {
    return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_RADIOBUTTON || k == BS_3STATE || k == BS_AUTO3STATE ||
           k == BS_AUTORADIOBUTTON;
}

bool radio(long long k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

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
    const long long top = (client.height() - line) / 2;
    if (!checkable(k)) {
        const bool is_default = k == BS_DEFPUSHBUTTON;
        canvas.fill(client, pushed ? kPressedFace : kFace);
        canvas.frame(client, pushed ? kPressedEdge : is_default ? Desktop::sys_colour(COLOR_HIGHLIGHT) : kEdge);
        const long long width = fonts.width(text, size);
        canvas.text(fonts, (client.width() - width) / 2, top, text, ink, size);
        return;
    }
    const long long box_top = (client.height() - kBox) / 2;
    if (radio(k)) {
        const long long cx = kBox / 2, cy = box_top + kBox / 2;
        disc(canvas, cx, cy, kBox / 2.0, kMarkEdge);
        disc(canvas, cx, cy, kBox / 2.0 - 1, Desktop::sys_colour(COLOR_WINDOW));
        if (check == BST_CHECKED) disc(canvas, cx, cy, 2.5, ink);
    } else {
        const Rect box{0, box_top, kBox, box_top + kBox};
        canvas.fill(box, Desktop::sys_colour(COLOR_WINDOW));
        canvas.frame(box, kMarkEdge);
        if (check == BST_CHECKED) {
            // A tick: down from the left, then up to the right.
            for (long long i = 0; i < 3; ++i) {
                canvas.fill({3 + i, box_top + 6 + i, 4 + i, box_top + 8 + i}, ink);
            }
            for (long long i = 0; i < 5; ++i) {
                canvas.fill({6 + i, box_top + 7 - i, 7 + i, box_top + 9 - i}, ink);
            }
        } else if (check == BST_INDETERMINATE) {
            canvas.fill({3, box_top + 3, kBox - 3, box_top + kBox - 3}, ink);
        }
    }
    canvas.text(fonts, kBox + kTextGap, top, text, ink, size);
}

Answer handle(Desktop& d, Hwnd hwnd, Window& window, Button& button, const Message& m) {
    Window* w = &window;
    Button* b = &button;
    switch (m.msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:  // a push button takes a double click as another click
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
        default: return std::nullopt;
    }
}

}  // namespace

long long button_proc(Desktop& d, Hwnd hwnd, const Message& m) { return control_proc<Button, handle>(d, hwnd, m); }

}  // namespace simdesk::controls
