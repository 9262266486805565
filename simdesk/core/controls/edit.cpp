// The Edit control: text with a caret and a selection, typed into with
// WM_CHAR, moved through with the arrow keys, Home and End, edited through
// the clipboard (WM_COPY, WM_CUT, WM_PASTE, WM_CLEAR), with one level of
// undo, scrolled by line and by character, telling its parent of changes
// (EN_UPDATE, EN_CHANGE, EN_MAXTEXT, EN_HSCROLL, EN_VSCROLL). Its text is its
// window text. Offsets are UTF-16 units, as the EM_ messages count them; a
// surrogate pair and a line break ("\r\n") are stepped over whole. A
// multi-line edit without ES_AUTOHSCROLL or WS_HSCROLL wraps its lines at
// words, and the line messages count the wrapped lines, as on Windows.
//
// Not modelled (each raises "not modelled"): EM_GETHANDLE and EM_SETHANDLE
// (the text's local memory handle), EM_GETWORDBREAKPROC and
// EM_SETWORDBREAKPROC, EM_FMTLINES (soft line breaks in the text),
// EM_GETIMESTATUS, EM_SETIMESTATUS and EM_ENABLEFEATURE (no IME, no feature
// flags), and the common controls' balloon tips, highlight, focus, extended
// style, end-of-line, web search and file-line messages. Tab stops are kept
// and a tab is drawn as one space. A single-line edit without ES_AUTOHSCROLL
// takes text wider than itself (Windows refuses it with EN_MAXTEXT), and a
// multi-line one without ES_AUTOVSCROLL takes more lines than it shows.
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
constexpr long long kTop = 1;
constexpr long long kWheelLines = 3;  // SPI_GETWHEELSCROLLLINES
constexpr int kSize = Fonts::kControlSize;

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

std::size_t line_end(const Text& text, std::size_t i) {
    while (i < text.size() && !line_break(text[i])) ++i;
    return i;
}

bool has(const Window& w, long long style) { return (w.style & style) != 0; }

// A line as the control shows it: [start, end), without its line break.
struct Line {
    std::size_t start = 0;
    std::size_t end = 0;
};

struct Snapshot {
    Text text;
    std::size_t anchor = 0;
    std::size_t caret = 0;
};

class Edit final : public Control {
  public:
    explicit Edit(const Window& w) : password(w.style & ES_PASSWORD ? kPasswordChar : 0) {}
    std::size_t anchor = 0;  // where the selection started
    std::size_t caret = 0;   // where it ends, and the caret is
    std::size_t limit = kDefaultLimit;
    char16_t password = 0;   // shown in place of each character, 0 for the text
    bool modified = false;   // EM_GETMODIFY
    // One level of undo: the text before the last change; undoing swaps it
    // with the text now, so a second undo redoes.
    std::optional<Snapshot> undo;
    bool typing = false;     // the last change was typed, and typing on joins it
    std::size_t first_line = 0;  // a multi-line edit's first visible line
    long long x_offset = 0;      // pixels scrolled to the left
    long long left_margin = kMargin, right_margin = kMargin;
    std::optional<Rect> format;  // EM_SETRECT's; else the client area within the margins
    std::vector<int> tab_stops;
    Text cue;
    bool cue_when_focused = false;

    std::size_t start() const { return std::min(anchor, caret); }
    std::size_t end() const { return std::max(anchor, caret); }

    void paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const override;
};

Edit* edit_of(Desktop& d, Hwnd hwnd) { return state_of<Edit>(d, hwnd); }

Rect client_size(const Desktop& d, const Window& w) {
    const Rect c = d.client_rect(w);
    return {0, 0, c.width(), c.height()};
}

// The formatting rectangle (EM_GETRECT): where the text is laid out.
Rect format_rect(const Desktop& d, const Window& w, const Edit& e) {
    if (e.format) return *e.format;
    const Rect c = client_size(d, w);
    return {c.left + e.left_margin, c.top + kTop, std::max(c.left + e.left_margin, c.right - e.right_margin), c.bottom};
}

bool wraps(const Window& w) { return has(w, ES_MULTILINE) && !has(w, ES_AUTOHSCROLL) && !has(w, WS_HSCROLL); }

// A character as drawn: the password character in its place, a tab as a space.
Text glyph(const Edit& e, const Text& text, std::size_t i) {
    if (e.password != 0) return Text(1, e.password);
    if (text[i] == u'\t') return Text(1, u' ');
    return text.substr(i, next_stop(text, i) - i);
}

long long advance(Desktop& d, const Edit& e, const Text& text, std::size_t i) {
    return d.fonts().width(glyph(e, text, i), kSize);
}

long long span_width(Desktop& d, const Edit& e, const Text& text, std::size_t from, std::size_t to) {
    long long width = 0;
    for (std::size_t i = from; i < to; i = next_stop(text, i)) width += advance(d, e, text, i);
    return width;
}

// The lines of the text: one for a single-line edit; a multi-line one breaks
// at line breaks and, when it wraps, after the last space that fits (a word
// wider than the line is broken where it must be).
std::vector<Line> layout(Desktop& d, const Window& w, const Edit& e) {
    const Text& text = w.text;
    if (!has(w, ES_MULTILINE)) return {{0, text.size()}};
    std::vector<Line> lines;
    const long long width = format_rect(d, w, e).width();
    const bool wrap = wraps(w);
    std::size_t start = 0;
    for (;;) {
        const std::size_t hard_end = line_end(text, start);
        std::size_t at = start;
        while (wrap && at < hard_end) {
            long long x = 0;
            std::size_t i = at, after_space = at;
            while (i < hard_end) {
                const std::size_t next = next_stop(text, i);
                const long long a = advance(d, e, text, i);
                if (text[i] != u' ' && x + a > width && i > at) break;  // spaces may hang past the edge
                x += a;
                if (text[i] == u' ') after_space = next;
                i = next;
            }
            if (i >= hard_end) break;
            const std::size_t cut = after_space > at ? after_space : i;
            lines.push_back({at, cut});
            at = cut;
        }
        lines.push_back({at, hard_end});
        if (hard_end >= text.size()) break;
        start = next_stop(text, hard_end);
    }
    return lines;
}

// The line that holds an offset: at a wrap, the later line.
std::size_t line_of(const std::vector<Line>& lines, std::size_t offset) {
    std::size_t found = 0;
    for (std::size_t k = 0; k < lines.size() && lines[k].start <= offset; ++k) found = k;
    return found;
}

long long visible_rows(const Desktop& d, const Window& w, const Edit& e) {
    return std::max(1LL, format_rect(d, w, e).height() / Fonts::line_height(kSize));
}

// Where a line's first character is drawn, as its alignment puts it.
long long line_left(Desktop& d, const Window& w, const Edit& e, const Line& line) {
    const Rect f = format_rect(d, w, e);
    const long long width = span_width(d, e, w.text, line.start, line.end);
    long long x = f.left;
    if (has(w, ES_CENTER)) x += (f.width() - width) / 2;
    if (has(w, ES_RIGHT) && !has(w, ES_CENTER)) x += f.width() - width;
    return x - e.x_offset;
}

// The client point of an offset's top left corner.
Point position_of(Desktop& d, const Window& w, const Edit& e, std::size_t offset) {
    const std::vector<Line> lines = layout(d, w, e);
    const std::size_t k = line_of(lines, offset);
    const Line& line = lines[k];
    const long long x = line_left(d, w, e, line) + span_width(d, e, w.text, line.start, std::min(offset, line.end));
    const long long y = format_rect(d, w, e).top +
                        (static_cast<long long>(k) - static_cast<long long>(e.first_line)) * Fonts::line_height(kSize);
    return {x, y};
}

// The offset nearest a client point, and its line.
std::pair<std::size_t, std::size_t> offset_at(Desktop& d, const Window& w, const Edit& e, long long x, long long y) {
    const std::vector<Line> lines = layout(d, w, e);
    const long long row = (y - format_rect(d, w, e).top) / Fonts::line_height(kSize);
    const long long k = std::clamp(static_cast<long long>(e.first_line) + (y < format_rect(d, w, e).top ? -1 : row), 0LL,
                                   static_cast<long long>(lines.size()) - 1);
    const Line& line = lines[static_cast<std::size_t>(k)];
    long long pen = line_left(d, w, e, line);
    for (std::size_t i = line.start; i < line.end; i = next_stop(w.text, i)) {
        const long long a = advance(d, e, w.text, i);
        if (x < pen + a / 2) return {i, static_cast<std::size_t>(k)};
        pen += a;
    }
    return {line.end, static_cast<std::size_t>(k)};
}

void notify(Desktop& d, Hwnd hwnd, unsigned code) { d.notify_parent(hwnd, code); }

// Scrolls a multi-line edit to a first line, clamped to the text; whether it moved.
bool scroll_to_line(Desktop& d, Hwnd hwnd, Window& w, Edit& e, long long line) {
    const long long count = static_cast<long long>(layout(d, w, e).size());
    const auto first = static_cast<std::size_t>(std::clamp(line, 0LL, count - 1));
    if (first == e.first_line) return false;
    e.first_line = first;
    d.invalidate(hwnd);
    return true;
}

bool scroll_by_pixels(Desktop& d, Hwnd hwnd, Edit& e, long long dx) {
    const long long x = std::max(0LL, e.x_offset + dx);
    if (x == e.x_offset) return false;
    e.x_offset = x;
    d.invalidate(hwnd);
    return true;
}

// EM_SCROLLCARET, and what every caret move and edit does: the caret comes into view.
void show_caret(Desktop& d, Hwnd hwnd, Window& w, Edit& e) {
    const std::vector<Line> lines = layout(d, w, e);
    const std::size_t k = line_of(lines, e.caret);
    if (has(w, ES_MULTILINE)) {
        const auto rows = static_cast<std::size_t>(visible_rows(d, w, e));
        if (k < e.first_line) scroll_to_line(d, hwnd, w, e, static_cast<long long>(k));
        if (k >= e.first_line + rows) scroll_to_line(d, hwnd, w, e, static_cast<long long>(k - rows + 1));
    }
    if (wraps(w)) return;
    const Rect f = format_rect(d, w, e);
    const long long x = span_width(d, e, w.text, lines[k].start, e.caret);
    long long offset = e.x_offset;
    if (x < offset) offset = x;
    if (x > offset + f.width()) offset = x - f.width();
    if (offset != e.x_offset) {
        e.x_offset = offset;
        d.invalidate(hwnd);
    }
}

// Whether the edit is the edit part of a combo box, which hears nothing of WM_SETTEXT.
bool in_combo(const Desktop& d, const Window& w) {
    const Window* parent = d.find(w.parent);
    return parent != nullptr && same_ignoring_case(parent->class_name, ascii("ComboBox"));
}

enum class Change { typed, undoable, final };

// The selection becomes `text`, cut to the limit (EN_MAXTEXT says so); the
// parent hears EN_UPDATE and EN_CHANGE when the text changed.
void replace_selection(Desktop& d, Hwnd hwnd, Text text, Change change) {
    Window* w = d.find(hwnd);
    Edit* e = edit_of(d, hwnd);
    if (w == nullptr || e == nullptr) return;
    const std::size_t start = std::min(e->start(), w->text.size()), end = std::min(e->end(), w->text.size());
    const std::size_t kept = w->text.size() - (end - start);
    const std::size_t room = e->limit > kept ? e->limit - kept : 0;
    bool truncated = false;
    if (text.size() > room) {
        text.resize(room);
        if (!text.empty() && high_surrogate(text.back())) text.pop_back();
        truncated = true;
    }
    if (start != end || !text.empty()) {
        // Typing on from where the last typing stopped joins its undo.
        const bool joins = change == Change::typed && e->typing && e->undo && start == end;
        if (change == Change::final) {
            e->undo.reset();
        } else if (!joins) {
            e->undo = Snapshot{w->text, e->anchor, e->caret};
        }
        e->typing = change == Change::typed;
        w->text.replace(start, end - start, text);
        e->anchor = e->caret = start + text.size();
        e->modified = true;
        show_caret(d, hwnd, *w, *e);
        d.invalidate(hwnd);
        notify(d, hwnd, EN_UPDATE);
        notify(d, hwnd, EN_CHANGE);
    }
    if (truncated) notify(d, hwnd, EN_MAXTEXT);
}

// EM_UNDO: the text before the last change comes back, and the text it
// replaces becomes what a second undo brings back.
bool undo(Desktop& d, Hwnd hwnd, Window& w, Edit& e) {
    if (!e.undo) return false;
    Snapshot before = std::move(*e.undo);
    e.undo = Snapshot{w.text, e.anchor, e.caret};
    e.typing = false;
    w.text = std::move(before.text);
    e.anchor = std::min(before.anchor, w.text.size());
    e.caret = std::min(before.caret, w.text.size());
    e.modified = true;
    show_caret(d, hwnd, w, e);
    d.invalidate(hwnd);
    notify(d, hwnd, EN_UPDATE);
    notify(d, hwnd, EN_CHANGE);
    return true;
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
    replace_selection(d, hwnd, *text, Change::undoable);
}

long long key_down(Desktop& d, Hwnd hwnd, unsigned vk) {
    Window* w = d.find(hwnd);
    Edit* e = edit_of(d, hwnd);
    if (w == nullptr || e == nullptr) return 0;
    if (in_combo(d, *w) && combo_edit_key(d, w->parent, vk, false)) return 0;
    const Text& text = w->text;
    const bool shift = held(d, VK_SHIFT), control = held(d, VK_CONTROL);
    const bool multiline = has(*w, ES_MULTILINE);
    const std::vector<Line> lines = layout(d, *w, *e);
    const std::size_t k = line_of(lines, e->caret);
    std::size_t caret = e->caret;
    switch (vk) {
        case VK_LEFT: caret = e->start() != e->end() && !shift ? e->start() : previous_stop(text, caret); break;
        case VK_RIGHT: caret = e->start() != e->end() && !shift ? e->end() : next_stop(text, caret); break;
        case VK_HOME: caret = multiline && !control ? lines[k].start : 0; break;
        case VK_END: caret = multiline && !control ? lines[k].end : text.size(); break;
        case VK_UP:
        case VK_DOWN: {
            if (!multiline) return 0;
            if (vk == VK_UP ? k == 0 : k + 1 >= lines.size()) return 0;
            const Line& target = lines[vk == VK_UP ? k - 1 : k + 1];
            caret = std::min(target.start + (e->caret - lines[k].start), target.end);
            break;
        }
        case VK_DELETE:
            if (has(*w, ES_READONLY)) return 0;
            if (shift) {
                d.send(hwnd, {WM_CUT, 0, 0});
                return 0;
            }
            if (e->start() == e->end()) e->caret = next_stop(text, e->caret);
            if (e->start() != e->end()) replace_selection(d, hwnd, {}, Change::undoable);
            return 0;
        case VK_INSERT:
            if (control) d.send(hwnd, {WM_COPY, 0, 0});
            if (shift && !has(*w, ES_READONLY)) d.send(hwnd, {WM_PASTE, 0, 0});
            return 0;
        default: return 0;
    }
    e->caret = caret;
    e->typing = false;
    if (!shift) e->anchor = caret;
    show_caret(d, hwnd, *w, *e);
    d.invalidate(hwnd);
    return 0;
}

long long character(Desktop& d, Hwnd hwnd, char16_t c) {
    Window* w = d.find(hwnd);
    Edit* e = edit_of(d, hwnd);
    if (w == nullptr || e == nullptr) return 0;
    const bool read_only = has(*w, ES_READONLY);
    // The control characters of Ctrl+A, C, V, X, Z, which TranslateMessage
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
        case 0x1A:
            if (!read_only) d.send(hwnd, {EM_UNDO, 0, 0});
            return 0;
        case 0x08:
            if (read_only) return 0;
            if (e->start() == e->end()) e->anchor = previous_stop(w->text, e->caret);
            if (e->start() != e->end()) replace_selection(d, hwnd, {}, Change::undoable);
            return 0;
        default: break;
    }
    if (read_only) return 0;
    if (const std::optional<Text> text = typed(*w, c)) replace_selection(d, hwnd, *text, Change::typed);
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
    e.typing = false;
    if (start == -1) {
        e.anchor = e.caret;
        return;
    }
    auto clamp = [&text](long long v) { return v < 0 ? text.size() : std::min(static_cast<std::size_t>(v), text.size()); };
    e.anchor = clamp(start);
    e.caret = clamp(end);
}

// EM_GETLINE: the line copied into the buffer, whose first WORD gives its
// size in characters; no NUL is added. Past the last line, 0.
long long get_line(Desktop& d, const Window& w, const Edit& e, const Message& m) {
    const std::vector<Line> lines = layout(d, w, e);
    const std::size_t k = has(w, ES_MULTILINE) ? static_cast<std::size_t>(m.wparam) : 0;
    if (m.wparam < 0 || k >= lines.size()) return 0;
    const std::size_t size = read_word(d, m.lparam);
    const Text line = w.text.substr(lines[k].start, std::min(lines[k].end - lines[k].start, size));
    d.memory().write(static_cast<std::uintptr_t>(m.lparam), line.data(), line.size() * 2);
    return static_cast<long long>(line.size());
}

// EM_LINELENGTH: the length of the line that holds a character; -1 counts
// the characters of the selected lines that are not selected.
long long line_length(Desktop& d, const Window& w, const Edit& e, long long index) {
    const std::vector<Line> lines = layout(d, w, e);
    if (index == -1) {
        const Line& first = lines[line_of(lines, e.start())];
        const Line& last = lines[line_of(lines, e.end())];
        return static_cast<long long>((e.start() - first.start) + (last.end - std::min(last.end, e.end())));
    }
    if (index < 0 || static_cast<std::size_t>(index) > w.text.size()) return 0;
    const Line& line = lines[line_of(lines, static_cast<std::size_t>(index))];
    return static_cast<long long>(line.end - line.start);
}

// EM_SCROLL and WM_VSCROLL: by a line or a page, or to an end; the lines asked for.
std::optional<long long> scroll_lines(Desktop& d, const Window& w, const Edit& e, long long code) {
    const long long page = std::max(1LL, visible_rows(d, w, e) - 1);
    switch (code) {
        case SB_LINEUP: return -1;
        case SB_LINEDOWN: return 1;
        case SB_PAGEUP: return -page;
        case SB_PAGEDOWN: return page;
        default: return std::nullopt;
    }
}

void vertical_scroll(Desktop& d, Hwnd hwnd, Window& w, Edit& e, const Message& m) {
    const long long code = loword(m.wparam);
    const long long count = static_cast<long long>(layout(d, w, e).size());
    long long to = static_cast<long long>(e.first_line);
    if (const std::optional<long long> lines = scroll_lines(d, w, e, code)) {
        to += *lines;
    } else if (code == SB_TOP) {
        to = 0;
    } else if (code == SB_BOTTOM) {
        to = count - visible_rows(d, w, e);
    } else if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
        to = hiword(m.wparam);
    } else {
        return;
    }
    notify(d, hwnd, EN_VSCROLL);
    scroll_to_line(d, hwnd, w, e, to);
}

void horizontal_scroll(Desktop& d, Hwnd hwnd, Window& w, Edit& e, const Message& m) {
    const long long code = loword(m.wparam);
    const long long step = d.fonts().width(ascii("x"), kSize), page = format_rect(d, w, e).width();
    long long dx = 0;
    switch (code) {
        case SB_LINEUP: dx = -step; break;
        case SB_LINEDOWN: dx = step; break;
        case SB_PAGEUP: dx = -page; break;
        case SB_PAGEDOWN: dx = page; break;
        case SB_TOP: dx = -e.x_offset; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: dx = static_cast<long long>(hiword(m.wparam)) - e.x_offset; break;
        default: return;
    }
    notify(d, hwnd, EN_HSCROLL);
    scroll_by_pixels(d, hwnd, e, dx);
}

void Edit::paint(Desktop& desktop, const Window& w, Canvas& canvas, const Rect& client) const {
    const bool grey = has(w, ES_READONLY) || !desktop.enabled(w);
    canvas.fill(client, Desktop::sys_colour(grey ? COLOR_BTNFACE : COLOR_WINDOW));
    const long long line_height = Fonts::line_height(kSize);
    const Rect f = format_rect(desktop, w, *this);
    Fonts& fonts = desktop.fonts();
    const Text& text = w.text;
    const bool focused = desktop.focus() == w.hwnd;
    // EM_SETCUEBANNER's text shows in grey while the edit is empty (and, unless asked, unfocused).
    if (text.empty() && !cue.empty() && (!focused || cue_when_focused)) {
        canvas.text(fonts, f.left, f.top, cue, Desktop::sys_colour(COLOR_GRAYTEXT), kSize);
        return;
    }
    const Colour ink = text_colour(desktop, w);
    // The selection shows while the control has the focus, or always with ES_NOHIDESEL.
    const bool selection = focused || has(w, ES_NOHIDESEL);
    const Colour highlight = Desktop::sys_colour(COLOR_HIGHLIGHT);
    const Colour highlight_ink = Desktop::sys_colour(COLOR_HIGHLIGHTTEXT);
    const std::vector<Line> lines = layout(desktop, w, *this);
    long long y = f.top;
    for (std::size_t k = first_line; k < lines.size() && y < client.bottom; ++k, y += line_height) {
        long long x = line_left(desktop, w, *this, lines[k]);
        for (std::size_t i = lines[k].start; i < lines[k].end; i = next_stop(text, i)) {
            const Text shown = glyph(*this, text, i);
            const long long a = fonts.width(shown, kSize);
            const bool selected = selection && i >= start() && i < end();
            if (selected) canvas.fill({x, y, x + a, y + line_height}, highlight);
            canvas.text(fonts, x, y, shown, selected ? highlight_ink : ink, kSize);
            x += a;
        }
    }
}

Answer handle(Desktop& d, Hwnd hwnd, Window& window, Edit& state, const Message& m) {
    Window* w = &window;
    Edit* e = &state;
    const bool multiline = has(*w, ES_MULTILINE);
    switch (m.msg) {
        case WM_SETTEXT: {
            d.default_proc(hwnd, m);
            e->anchor = e->caret = 0;
            e->first_line = 0;
            e->x_offset = 0;
            e->undo.reset();
            e->typing = false;
            e->modified = false;
            // "The EN_CHANGE notification is not sent when the ES_MULTILINE
            // style is used and the text is sent through WM_SETTEXT"; nor to
            // the edit part of a combo box.
            if (!multiline && !in_combo(d, *w)) {
                notify(d, hwnd, EN_UPDATE);
                notify(d, hwnd, EN_CHANGE);
            }
            return 1;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (multiline ? DLGC_WANTALLKEYS : 0);
        case WM_CHAR: return character(d, hwnd, static_cast<char16_t>(m.wparam & 0xFFFF));
        case WM_KEYDOWN: return key_down(d, hwnd, static_cast<unsigned>(m.wparam) & 0xFF);
        // Alt+Down and Alt+Up drop and close a combo box's list.
        case WM_SYSKEYDOWN:
            if (in_combo(d, *w) && combo_edit_key(d, w->parent, static_cast<unsigned>(m.wparam) & 0xFF, (m.lparam & (1LL << 29)) != 0))
                return 0;
            return std::nullopt;
        case WM_COPY: copy(d, hwnd); return 0;
        case WM_CUT:
            if (has(*w, ES_READONLY) || has(*w, ES_PASSWORD)) return 0;
            copy(d, hwnd);
            if (e->start() != e->end()) replace_selection(d, hwnd, {}, Change::undoable);
            return 0;
        case WM_CLEAR:
            if (!has(*w, ES_READONLY) && e->start() != e->end()) replace_selection(d, hwnd, {}, Change::undoable);
            return 0;
        case WM_PASTE:
            if (!has(*w, ES_READONLY)) paste(d, hwnd);
            return 0;
        case EM_GETSEL: return get_selection(d, *e, m);
        case EM_SETSEL:
            set_selection(*e, w->text, as_int32(m.wparam), as_int32(m.lparam));
            show_caret(d, hwnd, *w, *e);
            d.invalidate(hwnd);
            return 0;
        // wParam: whether the replacement can be undone.
        case EM_REPLACESEL: {
            const auto address = static_cast<std::uintptr_t>(m.lparam);
            replace_selection(d, hwnd, address == 0 ? Text{} : d.memory().read_wide(address),
                              m.wparam != 0 ? Change::undoable : Change::final);
            return 0;
        }
        case EM_LIMITTEXT:
            // Zero asks for the largest limit.
            e->limit = m.wparam == 0 ? (multiline ? 0xFFFFFFFFULL : 0x7FFFFFFEULL)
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
        case EM_GETMODIFY: return e->modified ? 1 : 0;
        case EM_SETMODIFY: e->modified = m.wparam != 0; return 0;
        // Undo. "For a single-line edit control, the return value is always
        // TRUE. For a multiline edit control, the return value is TRUE if the
        // undo operation is successful, or FALSE if the undo operation fails."
        case EM_CANUNDO: return e->undo ? 1 : 0;
        case EM_UNDO:
        case WM_UNDO: return undo(d, hwnd, *w, *e) || !multiline ? 1 : 0;
        case EM_EMPTYUNDOBUFFER:
            e->undo.reset();
            e->typing = false;
            return 0;
        // Lines.
        case EM_GETLINECOUNT: return static_cast<long long>(layout(d, *w, *e).size());
        case EM_LINEINDEX: {
            const std::vector<Line> lines = layout(d, *w, *e);
            const long long k = as_int32(m.wparam) == -1 ? static_cast<long long>(line_of(lines, e->caret)) : as_int32(m.wparam);
            return k < 0 || k >= static_cast<long long>(lines.size()) ? -1 : static_cast<long long>(lines[static_cast<std::size_t>(k)].start);
        }
        case EM_LINELENGTH: return line_length(d, *w, *e, as_int32(m.wparam));
        // "If this parameter is -1, EM_LINEFROMCHAR retrieves either the line
        // number of the current line (the line containing the caret) or, if
        // there is a selection, the line number of the line containing the
        // beginning of the selection."
        case EM_LINEFROMCHAR: {
            const long long index = as_int32(m.wparam);
            const std::size_t at = index == -1 ? e->start() : std::min(static_cast<std::size_t>(std::max(0LL, index)), w->text.size());
            return static_cast<long long>(line_of(layout(d, *w, *e), at));
        }
        case EM_GETLINE: return get_line(d, *w, *e, m);
        // Scrolling: a multi-line edit by lines, a single-line one by characters.
        case EM_GETFIRSTVISIBLELINE:
            if (multiline) return static_cast<long long>(e->first_line);
            return static_cast<long long>(offset_at(d, *w, *e, format_rect(d, *w, *e).left, format_rect(d, *w, *e).top).first);
        case EM_GETTHUMB: return multiline ? static_cast<long long>(e->first_line) : 0;
        case EM_LINESCROLL: {
            if (!multiline) return 0;
            scroll_by_pixels(d, hwnd, *e, as_int32(m.wparam) * d.fonts().width(ascii("x"), kSize));
            scroll_to_line(d, hwnd, *w, *e, static_cast<long long>(e->first_line) + as_int32(m.lparam));
            return 1;
        }
        // "If the message is successful, the high-order word of the return
        // value is TRUE, and the low-order word is the number of lines that
        // the command scrolls."
        case EM_SCROLL: {
            if (!multiline) return 0;
            const std::optional<long long> lines = scroll_lines(d, *w, *e, as_int32(m.wparam));
            if (!lines) return 0;
            notify(d, hwnd, EN_VSCROLL);
            scroll_to_line(d, hwnd, *w, *e, static_cast<long long>(e->first_line) + *lines);
            return make_long(static_cast<unsigned long long>(*lines) & 0xFFFF, 1);
        }
        case EM_SCROLLCARET: show_caret(d, hwnd, *w, *e); return 1;
        case WM_VSCROLL:
            if (multiline) vertical_scroll(d, hwnd, *w, *e, m);
            return 0;
        case WM_HSCROLL: horizontal_scroll(d, hwnd, *w, *e, m); return 0;
        case WM_MOUSEWHEEL: {
            if (!multiline) return 0;
            const long long notches = static_cast<std::int16_t>(hiword(m.wparam)) / 120;
            if (notches == 0) return 0;
            notify(d, hwnd, EN_VSCROLL);
            scroll_to_line(d, hwnd, *w, *e, static_cast<long long>(e->first_line) - notches * kWheelLines);
            return 0;
        }
        // The formatting rectangle and margins.
        case EM_GETRECT: write_rect(d, m.lparam, format_rect(d, *w, *e)); return 0;
        case EM_SETRECT:
        case EM_SETRECTNP: {
            if (!multiline) return 0;  // "processed only by multiline edit controls"
            if (m.lparam == 0) {
                e->format.reset();
            } else {
                Rect r = read_rect(d, m.lparam);
                // wParam 1: the rectangle's values are added to the current one.
                if (m.wparam == 1) {
                    const Rect now = format_rect(d, *w, *e);
                    r = {now.left + r.left, now.top + r.top, now.right + r.right, now.bottom + r.bottom};
                }
                e->format = r;
            }
            if (m.msg == EM_SETRECT) d.invalidate(hwnd);
            return 0;
        }
        case EM_SETMARGINS: {
            const long long left = loword(m.lparam), right = hiword(m.lparam);
            const bool font = m.wparam == EC_USEFONTINFO;
            if (font || (m.wparam & EC_LEFTMARGIN)) e->left_margin = font ? kMargin : left;
            if (font || (m.wparam & EC_RIGHTMARGIN)) e->right_margin = font ? kMargin : right;
            e->format.reset();
            d.invalidate(hwnd);
            return 0;
        }
        case EM_GETMARGINS:
            return make_long(static_cast<unsigned long long>(e->left_margin), static_cast<unsigned long long>(e->right_margin));
        // "If the specified index is greater than the index of the last
        // character in the control, the control returns -1."
        case EM_POSFROMCHAR: {
            const long long index = as_int32(m.wparam);
            if (index < 0 || static_cast<std::size_t>(index) >= w->text.size()) return -1;
            const Point p = position_of(d, *w, *e, static_cast<std::size_t>(index));
            return make_long(static_cast<unsigned long long>(p.x) & 0xFFFF, static_cast<unsigned long long>(p.y) & 0xFFFF);
        }
        // The nearest character in the low word, its line in the high word.
        case EM_CHARFROMPOS: {
            const auto [offset, line] = offset_at(d, *w, *e, static_cast<std::int16_t>(loword(m.lparam)),
                                                  static_cast<std::int16_t>(hiword(m.lparam)));
            return make_long(offset & 0xFFFF, multiline ? line & 0xFFFF : 0);
        }
        case EM_SETTABSTOPS: {
            if (!multiline) return 0;
            e->tab_stops.clear();
            for (long long i = 0; i < as_int32(m.wparam); ++i) {
                std::int32_t stop = 0;
                d.memory().check(static_cast<std::uintptr_t>(m.lparam + 4 * i), 4, false);
                std::memcpy(&stop, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(m.lparam + 4 * i)), 4);
                e->tab_stops.push_back(stop);
            }
            return 1;
        }
        case EM_SETCUEBANNER:
            e->cue = m.lparam == 0 ? Text{} : d.memory().read_wide(static_cast<std::uintptr_t>(m.lparam));
            e->cue_when_focused = m.wparam != 0;
            d.invalidate(hwnd);
            return 1;
        case EM_GETCUEBANNER: {
            if (m.wparam == 0 || m.lparam <= 0) return 0;
            Text cue = e->cue.substr(0, static_cast<std::size_t>(m.lparam) - 1);
            cue.push_back(0);
            d.memory().write(static_cast<std::uintptr_t>(m.wparam), cue.data(), cue.size() * 2);
            return 1;
        }
        case EM_GETHANDLE: not_modelled("Edit", "EM_GETHANDLE");
        case EM_SETHANDLE: not_modelled("Edit", "EM_SETHANDLE");
        case EM_FMTLINES: not_modelled("Edit", "EM_FMTLINES");
        case EM_SETWORDBREAKPROC: not_modelled("Edit", "EM_SETWORDBREAKPROC");
        case EM_GETWORDBREAKPROC: not_modelled("Edit", "EM_GETWORDBREAKPROC");
        case EM_SETIMESTATUS: not_modelled("Edit", "EM_SETIMESTATUS");
        case EM_GETIMESTATUS: not_modelled("Edit", "EM_GETIMESTATUS");
        case EM_ENABLEFEATURE: not_modelled("Edit", "EM_ENABLEFEATURE");
        case EM_SHOWBALLOONTIP: not_modelled("Edit", "EM_SHOWBALLOONTIP");
        case EM_HIDEBALLOONTIP: not_modelled("Edit", "EM_HIDEBALLOONTIP");
        case EM_SETHILITE: not_modelled("Edit", "EM_SETHILITE");
        case EM_GETHILITE: not_modelled("Edit", "EM_GETHILITE");
        case EM_NOSETFOCUS: not_modelled("Edit", "EM_NOSETFOCUS");
        case EM_TAKEFOCUS: not_modelled("Edit", "EM_TAKEFOCUS");
        case EM_SETEXTENDEDSTYLE: not_modelled("Edit", "EM_SETEXTENDEDSTYLE");
        case EM_GETEXTENDEDSTYLE: not_modelled("Edit", "EM_GETEXTENDEDSTYLE");
        case EM_SETENDOFLINE: not_modelled("Edit", "EM_SETENDOFLINE");
        case EM_GETENDOFLINE: not_modelled("Edit", "EM_GETENDOFLINE");
        case EM_ENABLESEARCHWEB: not_modelled("Edit", "EM_ENABLESEARCHWEB");
        case EM_SEARCHWEB: not_modelled("Edit", "EM_SEARCHWEB");
        case EM_CANSEARCHWEB: not_modelled("Edit", "EM_CANSEARCHWEB");
        case EM_FILELINEFROMCHAR: not_modelled("Edit", "EM_FILELINEFROMCHAR");
        case EM_FILELINEINDEX: not_modelled("Edit", "EM_FILELINEINDEX");
        case EM_FILELINELENGTH: not_modelled("Edit", "EM_FILELINELENGTH");
        case EM_GETFILELINE: not_modelled("Edit", "EM_GETFILELINE");
        case EM_GETFILELINECOUNT: not_modelled("Edit", "EM_GETFILELINECOUNT");
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            d.set_focus(hwnd, w->thread_id);
            w = d.find(hwnd);
            e = edit_of(d, hwnd);
            if (w == nullptr || e == nullptr) return 0;
            const auto x = static_cast<std::int16_t>(loword(m.lparam)), y = static_cast<std::int16_t>(hiword(m.lparam));
            e->caret = offset_at(d, *w, *e, x, y).first;
            e->typing = false;
            if ((m.wparam & MK_SHIFT) == 0) e->anchor = e->caret;
            d.invalidate(hwnd);
            return 0;
        }
        case WM_SETFOCUS:
            d.invalidate(hwnd);
            notify(d, hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            d.invalidate(hwnd);
            notify(d, hwnd, EN_KILLFOCUS);
            return 0;
        default: return std::nullopt;
    }
}

}  // namespace

long long edit_proc(Desktop& d, Hwnd hwnd, const Message& m) { return control_proc<Edit, handle>(d, hwnd, m); }

}  // namespace simdesk::controls
