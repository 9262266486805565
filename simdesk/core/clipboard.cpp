/*
 * Keeps one handle per placed format and derives the missing text formats on demand. A task opens
 * the clipboard, may empty it, sets or gets data and closes it; the calls that take a task refuse
 * one that is not the holder. Placed blocks sit in data_, with order_ listing the same formats by
 * time of placing, and derived blocks are cached in rendered_ until the next set or discard.
 */
#include "clipboard.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "codepage.hpp"

namespace simdesk {

// The holder may open again, which succeeds and replaces the window that a later empty() makes the
// owner.
bool Clipboard::open(Task task, long long window) {
    if (holder_ && *holder_ != task) return false;
    holder_ = task;
    opened_with_ = window;
    return true;
}

bool Clipboard::close(Task task) {
    if (!held_by(task)) return false;
    holder_.reset();
    return true;
}

// Handles are released before the maps that list them are cleared. Holder, owner and sequence
// number are left to the callers.
void Clipboard::discard(GlobalMemory& memory) {
    for (const auto& [format, handle] : data_) memory.release(handle);
    for (const auto& [format, handle] : rendered_) memory.release(handle);
    data_.clear();
    order_.clear();
    rendered_.clear();
}

bool Clipboard::empty(Task task, GlobalMemory& memory) {
    if (!held_by(task)) return false;
    discard(memory);
    // Ownership changes here, not in open(), so opening just to read leaves the previous owner in
    // place.
    owner_ = opened_with_;
    ++sequence_;
    return true;
}

Handle Clipboard::set(Task task, unsigned format, Handle data, GlobalMemory& memory) {
    if (!held_by(task) || !memory.known(data)) return 0;
    // Setting the same handle again must not release it, as that block is about to be stored. A
    // replaced format keeps its old place in order_.
    if (auto it = data_.find(format); it != data_.end() && it->second != data) memory.release(it->second);
    if (!data_.contains(format)) order_.push_back(format);
    data_[format] = data;
    memory.set_owned_by_system(data, true);
    // What was rendered from the text before is stale now.
    for (const auto& [rendered, handle] : rendered_) memory.release(handle);
    rendered_.clear();
    ++sequence_;
    return data;
}

namespace {

constexpr unsigned kTextFormats[] = {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT};
constexpr std::uint32_t kInputLanguage = 0x0409;  // the LCID of English (United States)

bool is_text(unsigned format) { return std::find(std::begin(kTextFormats), std::end(kTextFormats), format) != std::end(kTextFormats); }

// A block's text up to its NUL: the 16-bit units of CF_UNICODETEXT, the bytes of the others.
template <class Char>
std::basic_string<Char> text_of(const GlobalMemory& memory, Handle handle) {
    const std::byte* bytes = memory.data(handle);
    std::basic_string<Char> text;
    // The size bound ends the text when the block has no NUL, and skips a trailing odd byte: 5
    // bytes give at most two 16-bit units.
    for (std::size_t i = 0; i + sizeof(Char) <= memory.size(handle); i += sizeof(Char)) {
        Char c{};
        std::memcpy(&c, bytes + i, sizeof(Char));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

}  // namespace

std::vector<unsigned> Clipboard::synthesised() const {
    const bool has_text = std::any_of(order_.begin(), order_.end(), is_text);
    std::vector<unsigned> formats;
    if (!has_text) return formats;
    // CF_LOCALE first, then the text formats missing, as Windows enumerates them.
    if (!data_.contains(CF_LOCALE)) formats.push_back(CF_LOCALE);
    for (unsigned format : kTextFormats) {
        if (!data_.contains(format)) formats.push_back(format);
    }
    return formats;
}

bool Clipboard::available(unsigned format) const {
    const std::vector<unsigned> extra = synthesised();
    return data_.contains(format) || std::find(extra.begin(), extra.end(), format) != extra.end();
}

// With only CF_TEXT placed, the walk from 0 gives 1, 16, 13, 7 and then 0. An `after` that is not
// in the list also gives 0, while nullopt means the caller is not the holder.
std::optional<unsigned> Clipboard::next_format(Task task, unsigned after) const {
    if (!held_by(task)) return std::nullopt;
    std::vector<unsigned> all = order_;
    for (unsigned format : synthesised()) all.push_back(format);
    auto it = after == 0 ? all.begin() : std::find(all.begin(), all.end(), after);
    if (after != 0 && it != all.end()) ++it;
    return it == all.end() ? 0 : *it;
}

Handle Clipboard::get(Task task, unsigned format, GlobalMemory& memory) {
    if (!held_by(task)) return 0;
    if (auto it = data_.find(format); it != data_.end()) return it->second;
    if (auto it = rendered_.find(format); it != rendered_.end()) return it->second;
    // available() guards render(), which needs a placed text format to work from.
    return available(format) ? render(format, memory) : 0;
}

// The synthesised format from the placed text: its first text format placed.
Handle Clipboard::render(unsigned format, GlobalMemory& memory) {
    std::string bytes;
    if (format == CF_LOCALE) {
        bytes.assign(reinterpret_cast<const char*>(&kInputLanguage), sizeof kInputLanguage);
    } else {
        const std::u16string text = placed_text(memory);
        if (format == CF_UNICODETEXT) {
            // Sizes here are in bytes and include the terminator: "Hi" takes 6 as CF_UNICODETEXT
            // and 3 as CF_TEXT.
            bytes.assign(reinterpret_cast<const char*>(text.data()), text.size() * 2);
            bytes.append(2, '\0');
        } else {
            bytes = from_unicode(text, format == CF_TEXT ? CodePage::ansi : CodePage::oem);
            bytes.push_back('\0');
        }
    }
    const Handle block = memory.alloc(GlobalMemory::GMEM_MOVEABLE, bytes.size());
    // Nothing is cached on failure, so a later get() tries again.
    if (block == 0) return 0;
    std::memcpy(memory.lock(block), bytes.data(), bytes.size());
    memory.unlock(block);
    memory.set_owned_by_system(block, true);
    rendered_[format] = block;
    return block;
}

std::vector<unsigned> Clipboard::formats() const {
    std::vector<unsigned> result;
    for (const auto& [format, handle] : data_) result.push_back(format);
    return result;
}

// The text the first text format placed holds, in UTF-16: what every text
// format is synthesised from.
std::u16string Clipboard::placed_text(const GlobalMemory& memory) const {
    // The iterator is dereferenced unchecked, so callers must first make sure that order_ holds a
    // text format.
    const unsigned source = *std::find_if(order_.begin(), order_.end(), is_text);
    const Handle from = data_.at(source);
    return source == CF_UNICODETEXT ? text_of<char16_t>(memory, from)
                                    : to_unicode(text_of<char>(memory, from), source == CF_TEXT ? CodePage::ansi : CodePage::oem);
}

// Needs no holder and caches nothing. Placed CF_UNICODETEXT wins even if another text format was
// placed earlier.
std::optional<std::u16string> Clipboard::text(const GlobalMemory& memory) const {
    if (auto it = data_.find(CF_UNICODETEXT); it != data_.end()) return text_of<char16_t>(memory, it->second);
    if (!std::any_of(order_.begin(), order_.end(), is_text)) return std::nullopt;
    return placed_text(memory);
}

void Clipboard::reset(GlobalMemory& memory) {
    discard(memory);
    holder_.reset();
    opened_with_ = owner_ = 0;
    sequence_ = 0;
}

}  // namespace simdesk
