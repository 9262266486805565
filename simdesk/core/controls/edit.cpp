// The Edit control: text with a caret and a selection, typed into with
// WM_CHAR, moved through with the arrow keys, Home and End, edited through
// the clipboard (WM_COPY, WM_CUT, WM_PASTE, WM_CLEAR), telling its parent
// of changes (EN_CHANGE). Its text is its window text. Offsets are UTF-16
// units, as the EM_ messages count them; a surrogate pair and a line break
// ("\r\n") are stepped over whole.
#include <algorithm>
#include <cstring>

#include "controls.hpp"
#include "text.hpp"

namespace simdesk::controls {

using namespace win32;

namespace {

// "Before EM_LIMITTEXT is called, the default limit for the amount of text a
// user can enter in an edit control is 32,767 characters."
constexpr std::size_t kDefaultLimit = 32767;
constexpr char16_t kPasswordChar = 0x25CF;  // the dot of common controls 6
constexpr long long kMargin = 2;

bool high_surrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool low_surrogate(char16_t c) { return c >= 0xDC00 && c < 0xE000; }

std::size_t next_stop(const Text& text, std::size_t i) {
    if (i >= text.size()) return text.size();
    if ((text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ||
        (high_surrogate(text[i]) && i + 1 < text.size() && low_surrogate(text[i + 1])))
        return i + 2;
    return i + 1;
}

std::size_t previous_stop(const Text& text, std::size_t i) {
    if (i == 0) return 0;
    if (i >= 2 && ((text[i - 2] == u'\r' && text[i - 1] == u'\n') ||
                   (high_surrogate(text[i - 2]) && low_surrogate(text[i - 1]))))
        return i - 2;
    return i - 1;
}

bool line_break(char16_t c) { return c == u'\r' || c == u'\n'; }

std::size_t line_start(const Text& text, std::size_t i) {
    while (i > 0 && !line_break(text[i - 1])) --i;
    return i;
}

std::size_t line_end(const Text& text, std::size_t i) {
    while (i < text.size() && !line_break(text[i])) ++i;
    return i;
}

class Edit final : public Control {
  public:
    explicit Edit(const Window& w) : password(w.style & ES_PASSWORD ? kPasswordChar : 0) {}
    std::size_t anchor = 0;  // where the selection started
    std::size_t caret = 0;   // where it ends, and the caret is
    std::size_t limit = kDefaultLimit;
    char16_t password = 0;   // shown in place of each character, 0 for the text

    std::size_t start() const { return std::min(anchor, caret); }
    std::size_t end() const { return std::max(anchor, caret); }

    void paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const override;
};

Edit* edit_of(Desktop& d, Hwnd hwnd) { return state_of<Edit>(d, hwnd); }

bool has(const Window& w, long long style) { return (w.style & style) != 0; }

// The selection becomes `text`; EN_CHANGE tells the parent.
void replace_selection(Desktop& d, Hwnd hwnd, Text text, bool notify = true) {
    Window* w = d.find(hwnd);
    Edit* e = edit_of(d, hwnd);
    if (w == nullptr || e == nullptr) return;
    const std::size_t start = std::min(e->start(), w->text.size()), end = std::min(e->end(), w->text.size());
    const std::size_t room = e->limit > w->text.size() - (end - start) ? e->limit - (w->text.size() - (end - start)) : 0;
    if (text.size() > room) {
        text.resize(room);
        if (!text.empty() && high_surrogate(text.back())) text.pop_back();
    }
    w->text.replace(start, end - start, text);
    e->anchor = e->caret = start + text.size();
    d.invalidate(hwnd);
    if (notify) d.notify_parent(hwnd, EN_CHANGE);
}

// A typed character as the styles let it in, or nothing.
std::optional<Text> typed(const Window& w, char16_t c) {
    if (c == u'\r' || c == u'\n') {
        if (!has(w, ES_MULTILINE)) return std::nullopt;
        return Text(u"\r\n");
    }
    if (c == u'\t') return has(w, ES_MULTILINE) ? std::optional<Text>(Text(1, c)) : std::nullopt;
    if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (has(w, ES_NUMBER) && (c < u'0' || c > u'9')) return std::nullopt;
    if (has(w, ES_UPPERCASE) && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    if (has(w, ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
    return Text(1, c);
}

void copy(Desktop& d, Hwnd hwnd) {
    const Window* w = d.find(hwnd);
    const Edit* e = edit_of(d, hwnd);
    if (w == nullptr || e == nullptr || has(*w, ES_PASSWORD) || e->start() == e->end()) return;
    const Text selected = w->text.substr(e->start(), e->end() - e->start());
    Clipboard& clipboard = d.clipboard();
    if (!clipboard.open(d.task(), hwnd)) return;  // another holds it: nothing happens
    clipboard.empty(d.task(), d.memory());
    const Handle block = d.memory().alloc(GlobalMemory::GMEM_MOVEABLE, (selected.size() + 1) * 2);
    if (block != 0) {
        auto* data = static_cast<char*>(d.memory().lock(block));
        std::memcpy(data, selected.c_str(), (selected.size() + 1) * 2);
        d.memory().unlock(block);
        if (clipboard.set(d.task(), CF_UNICODETEXT, block, d.memory()) == 0) d.memory().free(block);
    }
    clipboard.close(d.task());
}

void paste(Desktop& d, Hwnd hwnd) {
    Clipboard& clipboard = d.clipboard();
    if (!clipboard.open(d.task(), hwnd)) return;
    std::optional<Text> text;
    if (clipboard.available(CF_UNICODETEXT)) text = clipboard.text(d.memory());
    clipboard.close(d.task());
    const Window* w = d.find(hwnd);
    if (!text || w == nullptr) return;
    // A single-line edit takes the first line of what is pasted.
    if (!has(*w, ES_MULTILINE)) text->resize(line_end(*text, 0));
    replace_selection(d, hwnd, *text);
}

// Where the caret goes for a point in the client area.
std::size_t offset_at(Desktop& d, const Window& w, long long x, long long y) {
    const Text& text = w.text;
    const long long line_height = Fonts::line_height(Fonts::kControlSize);
    std::size_t line = 0;
    long long row = std::max(0LL, (y - 1) / line_height);
    if (has(w, ES_MULTILINE)) {
        while (row > 0 && line_end(text, line) < text.size()) {
            line = next_stop(text, line_end(text, line));
            --row;
        }
    }
    const std::size_t stop = line_end(text, line);
    long long pen = kMargin;
    for (std::size_t i = line; i < stop; i = next_stop(text, i)) {
        const long long advance = d.fonts().width(text.substr(i, next_stop(text, i) - i), Fonts::kControlSize);
        if (x < pen + advance / 2) return i;
        pen += advance;
    }
    return stop;
}

long long key_down(Desktop& d, Hwnd hwnd, unsigned vk) {
    Window* w = d.find(hwnd);
    Edit* e = edit_of(d, hwnd);
    if (w == nullptr || e == nullptr) return 0;
    const Text& text = w->text;
    const bool shift = held(d, VK_SHIFT), control = held(d, VK_CONTROL);
    const bool multiline = has(*w, ES_MULTILINE);
    std::size_t caret = e->caret;
    switch (vk) {
        case VK_LEFT: caret = e->start() != e->end() && !shift ? e->start() : previous_stop(text, caret); break;
        case VK_RIGHT: caret = e->start() != e->end() && !shift ? e->end() : next_stop(text, caret); break;
        case VK_HOME: caret = multiline && !control ? line_start(text, caret) : 0; break;
        case VK_END: caret = multiline && !control ? line_end(text, caret) : text.size(); break;
        case VK_UP:
        case VK_DOWN: {
            if (!multiline) return 0;
            const std::size_t here = line_start(text, caret);
            const std::size_t column = caret - here;
            std::size_t target = here;
            if (vk == VK_UP) {
                if (here == 0) return 0;
                target = line_start(text, previous_stop(text, here));
            } else {
                if (line_end(text, caret) == text.size()) return 0;
                target = next_stop(text, line_end(text, caret));
            }
            caret = std::min(target + column, line_end(text, target));
            break;
        }
        case VK_DELETE:
            if (has(*w, ES_READONLY)) return 0;
            if (shift) {
                d.send(hwnd, {WM_CUT, 0, 0});
                return 0;
            }
            if (e->start() == e->end()) e->caret = next_stop(text, e->caret);
            if (e->start() != e->end()) replace_selection(d, hwnd, {});
            return 0;
        case VK_INSERT:
            if (control) d.send(hwnd, {WM_COPY, 0, 0});
            if (shift && !has(*w, ES_READONLY)) d.send(hwnd, {WM_PASTE, 0, 0});
            return 0;
        default: return 0;
    }
    e->caret = caret;
    if (!shift) e->anchor = caret;
    d.invalidate(hwnd);
    return 0;
}

long long character(Desktop& d, Hwnd hwnd, char16_t c) {
    Window* w = d.find(hwnd);
    Edit* e = edit_of(d, hwnd);
    if (w == nullptr || e == nullptr) return 0;
    const bool read_only = has(*w, ES_READONLY);
    // The control characters of Ctrl+A, C, V, X, which TranslateMessage
    // makes of those keys.
    switch (c) {
        case 0x01:
            e->anchor = 0;
            e->caret = w->text.size();
            d.invalidate(hwnd);
            return 0;
        case 0x03: d.send(hwnd, {WM_COPY, 0, 0}); return 0;
        case 0x16:
            if (!read_only) d.send(hwnd, {WM_PASTE, 0, 0});
            return 0;
        case 0x18:
            if (!read_only) d.send(hwnd, {WM_CUT, 0, 0});
            return 0;
        case 0x08:
            if (read_only) return 0;
            if (e->start() == e->end()) e->anchor = previous_stop(w->text, e->caret);
            if (e->start() != e->end()) replace_selection(d, hwnd, {});
            return 0;
        default: break;
    }
    if (read_only) return 0;
    if (const std::optional<Text> text = typed(*w, c)) replace_selection(d, hwnd, *text);
    return 0;
}

// EM_GETSEL: the selection's start and end; each also written to a DWORD
// that wParam or lParam points to. "If either value exceeds 65,535, the
// return value is -1."
long long get_selection(Desktop& d, const Edit& e, const Message& m) {
    const auto start = static_cast<std::uint32_t>(e.start()), end = static_cast<std::uint32_t>(e.end());
    if (m.wparam != 0) d.memory().write(static_cast<std::uintptr_t>(m.wparam), &start, 4);
    if (m.lparam != 0) d.memory().write(static_cast<std::uintptr_t>(m.lparam), &end, 4);
    if (start > 0xFFFF || end > 0xFFFF) return -1;
    return make_long(start, end);
}

// EM_SETSEL: "If the start is 0 and the end is -1, all the text in the edit
// control is selected. If the start is -1, any current selection is
// deselected." The caret goes to the end given.
void set_selection(Edit& e, const Text& text, long long start, long long end) {
    if (start == -1) {
        e.anchor = e.caret;
        return;
    }
    auto clamp = [&text](long long v) { return v < 0 ? text.size() : std::min(static_cast<std::size_t>(v), text.size()); };
    e.anchor = clamp(start);
    e.caret = clamp(end);
}

void Edit::paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const {
    const bool grey = has(w, ES_READONLY) || !desktop.enabled(w);
    canvas.fill(client, Desktop::sys_colour(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    const Colour ink = text_colour(desktop, w);
    // The selection shows while the control has the focus, or always with ES_NOHIDESEL.
    const bool selection = desktop.focus() == w.hwnd || has(w, ES_NOHIDESEL);
    const Colour highlight = Desktop::sys_colour(COLOR_HIGHLIGHT);
    const Colour highlight_ink = Desktop::sys_colour(COLOR_HIGHLIGHTTEXT);
    const long long line_height = Fonts::line_height(Fonts::kControlSize);
    Fonts& fonts = desktop.fonts();
    const Text& text = w.text;
    long long y = 1;
    for (std::size_t line = 0;;) {
        const std::size_t stop = has(w, ES_MULTILINE) ? line_end(text, line) : text.size();
        long long x = kMargin;
        for (std::size_t i = line; i < stop; i = next_stop(text, i)) {
            const Text shown = password != 0 ? Text(1, password) : text.substr(i, next_stop(text, i) - i);
            const long long advance = fonts.width(shown, Fonts::kControlSize);
            const bool selected = selection && i >= start() && i < end();
            if (selected) canvas.fill({x, y, x + advance, y + line_height}, highlight);
            canvas.text(fonts, x, y, shown, selected ? highlight_ink : ink, Fonts::kControlSize);
            x += advance;
        }
        if (stop >= text.size()) break;
        line = next_stop(text, stop);
        y += line_height;
    }
}

Answer handle(Desktop& d, Hwnd hwnd, Window& window, Edit& state, const Message& m) {
    Window* w = &window;
    Edit* e = &state;
    switch (m.msg) {
        case WM_SETTEXT: {
            d.default_proc(hwnd, m);
            e->anchor = e->caret = 0;
            // "The EN_CHANGE notification is not sent when the ES_MULTILINE
            // style is used and the text is sent through WM_SETTEXT."
            if (!has(*w, ES_MULTILINE)) d.notify_parent(hwnd, EN_CHANGE);
            return 1;
        }
        case WM_CHAR: return character(d, hwnd, static_cast<char16_t>(m.wparam & 0xFFFF));
        case WM_KEYDOWN: return key_down(d, hwnd, static_cast<unsigned>(m.wparam) & 0xFF);
        case WM_COPY: copy(d, hwnd); return 0;
        case WM_CUT:
            if (has(*w, ES_READONLY) || has(*w, ES_PASSWORD)) return 0;
            copy(d, hwnd);
            if (e->start() != e->end()) replace_selection(d, hwnd, {});
            return 0;
        case WM_CLEAR:
            if (!has(*w, ES_READONLY) && e->start() != e->end()) replace_selection(d, hwnd, {});
            return 0;
        case WM_PASTE:
            if (!has(*w, ES_READONLY)) paste(d, hwnd);
            return 0;
        case EM_GETSEL: return get_selection(d, *e, m);
        case EM_SETSEL:
            set_selection(*e, w->text, as_int32(m.wparam), as_int32(m.lparam));
            d.invalidate(hwnd);
            return 0;
        case EM_REPLACESEL: {
            const auto address = static_cast<std::uintptr_t>(m.lparam);
            replace_selection(d, hwnd, address == 0 ? Text{} : d.memory().read_wide(address));
            return 0;
        }
        case EM_LIMITTEXT:
            // Zero asks for the largest limit.
            e->limit = m.wparam == 0 ? (has(*w, ES_MULTILINE) ? 0xFFFFFFFFULL : 0x7FFFFFFEULL)
                                     : static_cast<std::size_t>(m.wparam & 0xFFFFFFFF);
            return 0;
        case EM_GETLIMITTEXT: return static_cast<long long>(e->limit);
        case EM_SETREADONLY:
            w->style = m.wparam != 0 ? (w->style | ES_READONLY) : (w->style & ~ES_READONLY);
            d.invalidate(hwnd);
            return 1;
        case EM_SETPASSWORDCHAR:
            e->password = static_cast<char16_t>(m.wparam & 0xFFFF);
            w->style = e->password != 0 ? (w->style | ES_PASSWORD) : (w->style & ~ES_PASSWORD);
            d.invalidate(hwnd);
            return 0;
        case EM_GETPASSWORDCHAR: return e->password;
        case EM_GETLINECOUNT: {
            if (!has(*w, ES_MULTILINE)) return 1;
            long long lines = 1;
            for (std::size_t i = line_end(w->text, 0); i < w->text.size(); i = line_end(w->text, next_stop(w->text, i)))
                ++lines;
            return lines;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            d.set_focus(hwnd, w->thread_id);
            w = d.find(hwnd);
            e = edit_of(d, hwnd);
            if (w == nullptr || e == nullptr) return 0;
            const auto x = static_cast<std::int16_t>(loword(m.lparam)), y = static_cast<std::int16_t>(hiword(m.lparam));
            e->caret = offset_at(d, *w, x, y);
            if ((m.wparam & MK_SHIFT) == 0) e->anchor = e->caret;
            d.invalidate(hwnd);
            return 0;
        }
        case WM_SETFOCUS:
            d.invalidate(hwnd);
            d.notify_parent(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            d.invalidate(hwnd);
            d.notify_parent(hwnd, EN_KILLFOCUS);
            return 0;
        default: return std::nullopt;
    }
}

}  // namespace

long long edit_proc(Desktop& d, Hwnd hwnd, const Message& m) { return control_proc<Edit, handle>(d, hwnd, m); }

}  // namespace simdesk::controls
