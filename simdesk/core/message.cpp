// The message queue: posted messages and input, in one FIFO.
#include <cstdint>

#include "desktop.hpp"
#include "win32.hpp"

namespace simdesk {

using namespace win32;

long long make_long(unsigned long long low, unsigned long long high) {
    const auto packed = static_cast<std::uint32_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
    return static_cast<std::int32_t>(packed);
}

bool Desktop::post(Hwnd hwnd, Message message) {
    if (find(hwnd) == nullptr) return false;
    queue_.push_back({hwnd, message, std::nullopt});
    return true;
}

std::optional<Queued> Desktop::take_queued() {
    if (queue_.empty()) return std::nullopt;
    Queued next = queue_.front();
    queue_.pop_front();
    return next;
}

}  // namespace simdesk
