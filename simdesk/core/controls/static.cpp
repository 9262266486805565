// The Static control: a label (left, centred or right aligned, wrapped at
// words unless SS_LEFTNOWORDWRAP or SS_SIMPLE) or a plain rectangle. Points
// over it belong to what lies beneath unless it has SS_NOTIFY, which also
// makes clicks reach its parent (STN_CLICKED, STN_DBLCLK).
#include "controls.hpp"

namespace simdesk::controls {

using namespace win32;

namespace {

class Static final : public Control {
  public:
    explicit Static(const Window&) {}
    void paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const override;
};

void Static::paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const {
    const long long kind = w.style & SS_TYPEMASK;
    switch (kind) {
        case SS_BLACKRECT: canvas.fill(client, Desktop::sys_colour(COLOR_WINDOWFRAME)); return;
        case SS_GRAYRECT: canvas.fill(client, Desktop::sys_colour(COLOR_BTNSHADOW)); return;
        case SS_WHITERECT: canvas.fill(client, Desktop::sys_colour(COLOR_WINDOW)); return;
        default: break;
    }
    // The background of WM_CTLCOLORSTATIC as DefWindowProc answers it.
    canvas.fill(client, Desktop::sys_colour(COLOR_BTNFACE));
    Fonts& fonts = desktop.fonts();
    const int size = Fonts::kControlSize;
    const Text text = (w.style & SS_NOPREFIX) ? w.text : without_prefixes(w.text);
    const bool wrap = kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT;
    long long y = 0;
    for (const Text& line : wrapped_lines(fonts, text, client.width(), wrap, size)) {
        const long long width = fonts.width(line, size);
        const long long x = kind == SS_CENTER ? (client.width() - width) / 2 : kind == SS_RIGHT ? client.width() - width : 0;
        canvas.text(fonts, x, y, line, text_colour(desktop, w), size);
        y += Fonts::line_height(size);
    }
}

Answer handle(Desktop& d, Hwnd hwnd, Window& w, Static&, const Message& m) {
    switch (m.msg) {
        case WM_LBUTTONDOWN:
            if (w.style & SS_NOTIFY) d.notify_parent(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (w.style & SS_NOTIFY) d.notify_parent(hwnd, STN_DBLCLK);
            return 0;
        default: return std::nullopt;
    }
}

}  // namespace

long long static_proc(Desktop& d, Hwnd hwnd, const Message& m) { return control_proc<Static, handle>(d, hwnd, m); }

}  // namespace simdesk::controls
