// The Static control: a label (left, centred or right aligned, wrapped at
// words unless SS_LEFTNOWORDWRAP or SS_SIMPLE, cut with an ellipsis by
// SS_ENDELLIPSIS, SS_PATHELLIPSIS and SS_WORDELLIPSIS), a plain rectangle
// or frame, an etched line or frame, or an image (SS_ICON, SS_BITMAP,
// SS_ENHMETAFILE: its handle kept by STM_SETIMAGE and STM_SETICON). Points
// over it belong to what lies beneath unless it has SS_NOTIFY, which also
// makes clicks reach its parent (STN_CLICKED, STN_DBLCLK) and tells it of
// enabling (STN_ENABLE, STN_DISABLE).
//
// Not modelled (refused when the window is made): SS_OWNERDRAW (the program
// would draw it through WM_DRAWITEM) and SS_USERITEM (16-bit). Images are
// kept, not drawn.
#include "controls.hpp"
#include "text.hpp"

namespace simdesk::controls {

using namespace win32;

namespace {

constexpr Colour kEtchShadow = 0xA0A0A0;
constexpr Colour kEtchLight = 0xFFFFFF;

class Static final : public Control {
  public:
    explicit Static(const Window&) {}
    // STM_SETIMAGE's by type (IMAGE_BITMAP, IMAGE_ICON, IMAGE_CURSOR, IMAGE_ENHMETAFILE).
    long long images[4] = {};
    void paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const override;
};

// A line cut to `width` with "..." at its end (or, SS_PATHELLIPSIS, in its middle).
Text with_ellipsis(Fonts& fonts, const Text& line, long long width, long long ellipsis, int size) {
    if (ellipsis == 0 || fonts.width(line, size) <= width) return line;
    const Text dots = ascii("...");
    if (ellipsis == SS_PATHELLIPSIS) {
        // Keep the end (the file name) and as much of the start as fits.
        const std::size_t slash = line.find_last_of(u"\\/");
        const Text tail = slash == Text::npos ? Text{} : line.substr(slash);
        Text head = line.substr(0, slash == Text::npos ? line.size() : slash);
        while (!head.empty() && fonts.width(head + dots + tail, size) > width) head.pop_back();
        if (!head.empty() || fonts.width(dots + tail, size) <= width) return head + dots + tail;
    }
    Text cut = line;
    while (!cut.empty() && fonts.width(cut + dots, size) > width) cut.pop_back();
    if (ellipsis == SS_WORDELLIPSIS) {
        const std::size_t space = cut.find_last_of(u' ');
        if (space != Text::npos) cut.resize(space);
    }
    return cut + dots;
}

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
    switch (kind) {
        case SS_BLACKFRAME: canvas.frame(client, Desktop::sys_colour(COLOR_WINDOWFRAME)); return;
        case SS_GRAYFRAME: canvas.frame(client, Desktop::sys_colour(COLOR_BTNSHADOW)); return;
        case SS_WHITEFRAME: canvas.frame(client, Desktop::sys_colour(COLOR_WINDOW)); return;
        case SS_ETCHEDHORZ:
            canvas.fill({0, 0, client.width(), 1}, kEtchShadow);
            canvas.fill({0, 1, client.width(), 2}, kEtchLight);
            return;
        case SS_ETCHEDVERT:
            canvas.fill({0, 0, 1, client.height()}, kEtchShadow);
            canvas.fill({1, 0, 2, client.height()}, kEtchLight);
            return;
        case SS_ETCHEDFRAME:
            canvas.frame(client, kEtchShadow);
            canvas.frame({1, 1, client.width() - 1, client.height() - 1}, kEtchLight);
            return;
        case SS_ICON:
        case SS_BITMAP:
        case SS_ENHMETAFILE: return;  // images are not drawn
        default: break;
    }
    if (w.style & SS_SUNKEN) canvas.frame(client, kEtchShadow);
    Fonts& fonts = desktop.fonts();
    const int size = Fonts::kControlSize;
    const Text text = (w.style & SS_NOPREFIX) ? w.text : without_prefixes(w.text);
    const long long ellipsis = w.style & SS_ELLIPSISMASK;
    const bool wrap = (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT) && ellipsis == 0;
    long long y = 0;
    for (const Text& line : wrapped_lines(fonts, text, client.width(), wrap, size)) {
        const Text shown = with_ellipsis(fonts, line, client.width(), ellipsis, size);
        const long long width = fonts.width(shown, size);
        const long long x = kind == SS_CENTER ? (client.width() - width) / 2 : kind == SS_RIGHT ? client.width() - width : 0;
        canvas.text(fonts, x, y, shown, text_colour(desktop, w), size);
        y += Fonts::line_height(size);
    }
}

Answer handle(Desktop& d, Hwnd hwnd, Window& w, Static& s, const Message& m) {
    const long long kind = w.style & SS_TYPEMASK;
    switch (m.msg) {
        case WM_CREATE:
            if (kind == SS_OWNERDRAW) not_modelled("Static", "SS_OWNERDRAW");
            if (kind == SS_USERITEM) not_modelled("Static", "SS_USERITEM");
            return 0;
        case WM_GETDLGCODE: return DLGC_STATIC;
        case WM_LBUTTONDOWN:
            if (w.style & SS_NOTIFY) d.notify_parent(hwnd, STN_CLICKED);
            return 0;
        case WM_LBUTTONDBLCLK:
            if (w.style & SS_NOTIFY) d.notify_parent(hwnd, STN_DBLCLK);
            return 0;
        case WM_ENABLE:
            d.invalidate(hwnd);
            if (w.style & SS_NOTIFY) d.notify_parent(hwnd, m.wparam != 0 ? STN_ENABLE : STN_DISABLE);
            return 0;
        // STM_SETIMAGE: the previous image of the type; 0 for a type the style does not show.
        case STM_SETIMAGE:
        case STM_GETIMAGE: {
            if (m.wparam < 0 || m.wparam > 3) return 0;
            long long& image = s.images[m.wparam];
            const long long previous = image;
            if (m.msg == STM_SETIMAGE) {
                image = m.lparam;
                d.invalidate(hwnd);
            }
            return previous;
        }
        // STM_SETICON: the icon in wParam; the previous one returned.
        case STM_SETICON: {
            const long long previous = s.images[IMAGE_ICON];
            s.images[IMAGE_ICON] = m.wparam;
            d.invalidate(hwnd);
            return previous;
        }
        case STM_GETICON: return s.images[IMAGE_ICON];
        default: return std::nullopt;
    }
}

}  // namespace

long long static_proc(Desktop& d, Hwnd hwnd, const Message& m) { return control_proc<Static, handle>(d, hwnd, m); }

}  // namespace simdesk::controls
