// The system's classes and what the standard controls share.
#include "controls.hpp"

#include <cstring>
#include <string>

#include "api.hpp"
#include "text.hpp"

namespace simdesk {

using namespace win32;

// The standard controls' classes, as user32 registers them (each takes
// double clicks; they paint their own background).
void Desktop::register_system_classes() {
    // ListBox and ComboLBox share one procedure, so the list inside a combo box answers the same
    // LB_ messages as a free-standing one; the combo box relies on this when it passes its CB_
    // messages on as LB_ ones.
    static constexpr struct {
        const char* name;
        NativeProc procedure;
    } kClasses[] = {
        {"Button", controls::button_proc},
        {"Edit", controls::edit_proc},
        {"Static", controls::static_proc},
        {"ListBox", controls::listbox_proc},
        {"#32770", api::dialog_proc},  // dialogs: DefDlgProc
        {"ComboBox", controls::combobox_proc},
        {"ComboLBox", controls::listbox_proc},
        {"ScrollBar", controls::scrollbar_proc},
    };
    for (const auto& c : kClasses) {
        WindowClass cls;
        cls.name = ascii(c.name);
        cls.style = CS_DBLCLKS;
        cls.procedure.native = c.procedure;
        cls.system = true;
        // The move leaves cls spent, which is harmless because each pass of the loop builds a new
        // one.
        register_class(std::move(cls));
    }
}

namespace controls {

// Always throws, so control never comes back: the CB_DIR case in the combo box's handler needs no
// return after it and cannot fall into the next case. The text reads like "ComboBox: CB_DIR".
void not_modelled(const char* control, const char* message) {
    throw NotModelled(std::string(control) + ": " + message);
}

std::uint16_t read_word(Desktop& desktop, long long address) {
    const auto at = static_cast<std::uintptr_t>(address);
    // The range is checked before it is touched; false asks for reading only, where code about to
    // write passes true.
    desktop.memory().check(at, 2, false);
    std::uint16_t word = 0;
    // Copied bytewise, so an odd address works too.
    std::memcpy(&word, reinterpret_cast<const void*>(at), 2);
    return word;
}

void write_rect(Desktop& desktop, long long address, const Rect& r) {
    // A RECT in the program's memory is four 32-bit values, 16 bytes in all, while Rect counts in
    // 64 bits: each side is narrowed first.
    const std::int32_t values[4] = {static_cast<std::int32_t>(r.left), static_cast<std::int32_t>(r.top),
                                    static_cast<std::int32_t>(r.right), static_cast<std::int32_t>(r.bottom)};
    desktop.memory().write(static_cast<std::uintptr_t>(address), values, sizeof values);
}

Rect read_rect(Desktop& desktop, long long address) {
    const auto at = static_cast<std::uintptr_t>(address);
    desktop.memory().check(at, 16, false);
    std::int32_t values[4] = {};
    std::memcpy(values, reinterpret_cast<const void*>(at), sizeof values);
    // Widening from signed 32-bit values keeps negative coordinates negative.
    return {values[0], values[1], values[2], values[3]};
}

// Tells which parameters of a message are pointers and what they point to: wParam first, then
// lParam. A message not listed gets the default, an empty entry.
PointerParams pointer_params(unsigned msg) {
    using enum Points;
    switch (msg) {
        case EM_GETSEL: return {dword_out, dword_out};
        case EM_GETRECT: return {nothing, rect_out};
        case EM_SETRECT:
        case EM_SETRECTNP: return {nothing, rect_in};
        case EM_REPLACESEL: return {nothing, text_in};
        case EM_GETLINE: return {nothing, line_out};
        case EM_SETTABSTOPS: return {nothing, ints_in};
        case EM_SETCUEBANNER: return {nothing, text_in};
        case EM_GETCUEBANNER: return {text_out, nothing};
        case LB_ADDSTRING:
        case LB_INSERTSTRING:
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
        case LB_SELECTSTRING:
        case CB_ADDSTRING:
        case CB_INSERTSTRING:
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
        case CB_SELECTSTRING:
        case CB_SETCUEBANNER: return {nothing, text_in};
        // LB_GETTEXT is given no buffer size, so the entry also names the message that tells the
        // item's length.
        case LB_GETTEXT: return {nothing, item_text_out, LB_GETTEXTLEN};
        case CB_GETLBTEXT: return {nothing, item_text_out, CB_GETLBTEXTLEN};
        case LB_GETITEMRECT:
        case CB_GETDROPPEDCONTROLRECT: return {nothing, rect_out};
        case LB_GETSELITEMS: return {nothing, ints_out};
        case LB_SETTABSTOPS: return {nothing, ints_in};
        case CB_GETEDITSEL: return {dword_out, dword_out};
        case CB_GETCUEBANNER: return {text_out, nothing};
        case CB_GETCOMBOBOXINFO: return {nothing, combobox_info};
        case BCM_GETIDEALSIZE: return {nothing, size_out};
        case BCM_SETTEXTMARGIN: return {nothing, rect_in};
        case BCM_GETTEXTMARGIN: return {nothing, rect_out};
        case BCM_SETNOTE: return {nothing, text_in};
        case SBM_GETRANGE: return {dword_out, dword_out};
        case SBM_SETSCROLLINFO:
        case SBM_GETSCROLLINFO: return {nothing, scroll_info};
        case SBM_GETSCROLLBARINFO: return {nothing, scroll_bar_info};
        default: return {};
    }
}

Colour text_colour(const Desktop& desktop, const Window& w) {
    return Desktop::sys_colour(desktop.enabled(w) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
}

// A key that is down has the sign bit set, as with GetKeyState; a toggle such as Caps Lock being
// on does not make the value negative.
bool held(const Desktop& desktop, unsigned vk) { return desktop.key_state(static_cast<int>(vk)) < 0; }

// Drops the & that marks a mnemonic: "&File" gives "File", "A && B" gives "A & B", and an & at the
// very end stays.
Text without_prefixes(const Text& text) {
    Text shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character after the & is copied unexamined below, which is how the second of a pair
        // survives.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown.push_back(text[i]);
    }
    return shown;
}

// Splits text at its line breaks and, if wrap is set, between words where the next would pass
// width. The result has at least one line, even for empty text.
std::vector<Text> wrapped_lines(Fonts& fonts, const Text& text, long long width, bool wrap, int size) {
    std::vector<Text> lines;
    Text line;
    std::size_t i = 0;
    auto flush = [&] {
        lines.push_back(line);
        line.clear();
    };
    while (i < text.size()) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            // CR LF counts as one break, a lone CR or LF as one each.
            i += (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
            flush();
            continue;
        }
        // The next word and the spaces after it.
        std::size_t end = i;
        while (end < text.size() && text[end] != u' ' && text[end] != u'\r' && text[end] != u'\n') ++end;
        while (end < text.size() && text[end] == u' ') ++end;
        const Text word = text.substr(i, end - i);
        // The line is measured with the word's trailing spaces included. A word wider than width
        // gets a line to itself and is not split; without the test for an empty line, a blank one
        // would come before it.
        if (wrap && !line.empty() && fonts.width(line + word, size) > width) flush();
        line += word;
        i = end;
    }
    // A closing break opens one more, empty line: "a\n" gives "a" and "". Testing lines.empty()
    // first keeps text.back() from being called on empty text.
    if (!line.empty() || lines.empty() || text.back() == u'\n' || text.back() == u'\r') flush();
    return lines;
}

}  // namespace controls
}  // namespace simdesk
