// The system's classes and what the standard controls share.
#include "controls.hpp"

#include "api.hpp"

#include "text.hpp"

namespace simdesk {

using namespace win32;

// The standard controls' classes, as user32 registers them (each takes
// double clicks; they paint their own background).
void Desktop::register_system_classes() {
    static constexpr struct {
        const char* name;
        NativeProc procedure;
    } kClasses[] = {
        {"Button", controls::button_proc},
        {"Edit", controls::edit_proc},
        {"Static", controls::static_proc},
        {"ListBox", controls::listbox_proc},
        {"#32770", api::dialog_proc},  // dialogs: DefDlgProc
    };
    for (const auto& c : kClasses) {
        WindowClass cls;
        cls.name = ascii(c.name);
        cls.style = CS_DBLCLKS;
        cls.procedure.native = c.procedure;
        cls.system = true;
        register_class(std::move(cls));
    }
}

namespace controls {

Colour text_colour(const Desktop& desktop, const Window& w) {
    return Desktop::sys_colour(desktop.enabled(w) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
}

bool held(const Desktop& desktop, unsigned vk) { return desktop.key_state(static_cast<int>(vk)) < 0; }

Text without_prefixes(const Text& text) {
    Text shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown.push_back(text[i]);
    }
    return shown;
}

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
            i += (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
            flush();
            continue;
        }
        // The next word and the spaces after it.
        std::size_t end = i;
        while (end < text.size() && text[end] != u' ' && text[end] != u'\r' && text[end] != u'\n') ++end;
        while (end < text.size() && text[end] == u' ') ++end;
        const Text word = text.substr(i, end - i);
        if (wrap && !line.empty() && fonts.width(line + word, size) > width) flush();
        line += word;
        i = end;
    }
    if (!line.empty() || lines.empty() || text.back() == u'\n' || text.back() == u'\r') flush();
    return lines;
}

}  // namespace controls
}  // namespace simdesk
