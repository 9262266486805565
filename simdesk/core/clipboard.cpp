#include "clipboard.hpp"

#include <cstring>

namespace simdesk {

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

void Clipboard::discard(GlobalMemory& memory) {
    for (const auto& [format, handle] : data_) memory.release(handle);
    data_.clear();
}

bool Clipboard::empty(Task task, GlobalMemory& memory) {
    if (!held_by(task)) return false;
    discard(memory);
    owner_ = opened_with_;
    ++sequence_;
    return true;
}

Handle Clipboard::set(Task task, unsigned format, Handle data, GlobalMemory& memory) {
    if (!held_by(task) || !memory.known(data)) return 0;
    if (auto it = data_.find(format); it != data_.end() && it->second != data) memory.release(it->second);
    data_[format] = data;
    memory.set_owned_by_system(data, true);
    ++sequence_;
    return data;
}

Handle Clipboard::get(Task task, unsigned format) const {
    if (!held_by(task)) return 0;
    auto it = data_.find(format);
    return it == data_.end() ? 0 : it->second;
}

std::vector<unsigned> Clipboard::formats() const {
    std::vector<unsigned> result;
    for (const auto& [format, handle] : data_) result.push_back(format);
    return result;
}

std::optional<std::u16string> Clipboard::text(const GlobalMemory& memory) const {
    auto it = data_.find(CF_UNICODETEXT);
    if (it == data_.end()) return std::nullopt;
    const std::byte* bytes = memory.data(it->second);
    const std::size_t units = memory.size(it->second) / 2;
    std::u16string text;
    for (std::size_t i = 0; i < units; ++i) {
        char16_t unit = 0;
        std::memcpy(&unit, bytes + 2 * i, 2);
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

void Clipboard::reset(GlobalMemory& memory) {
    discard(memory);
    holder_.reset();
    opened_with_ = owner_ = 0;
    sequence_ = 0;
}

}  // namespace simdesk
