/*
 * Hands out heap blocks under handles and checks reads and writes by address against those blocks
 * and the buffers callers lend. A block is owned by its map entry, so erasing the entry frees the
 * memory, while a lent region is only a recorded range that must be taken back before its buffer
 * goes. `write` and `read_wide` pass through `check`, which throws instead of touching memory
 * outside a known region. The running byte total kept by `alloc` and `release` is what the
 * optional limit is measured against.
 */
#include "memory.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace simdesk {

namespace {

// Beyond this a request fails as an exhausted heap would, before it can
// exhaust the test machine.
constexpr std::size_t kLargestBlock = std::size_t{1} << 30;

// What fresh, not zero-initialised memory holds: never a tidy NUL.
constexpr std::byte kFreshFill{0xCD};

}  // namespace

// --- global memory -----------------------------------------------------------

Handle GlobalMemory::alloc(unsigned flags, std::size_t bytes) {
    // With a limit of 100 and 90 in use, 10 bytes fit and 11 fail. The `min` keeps the subtraction
    // from wrapping when the limit was set below what is already in use.
    if (bytes > kLargestBlock || (limit_ && bytes > *limit_ - std::min(*limit_, in_use_))) return 0;
    Block block;
    // A zero-byte block still has an address of its own.
    block.data.reset(new (std::nothrow) std::byte[std::max<std::size_t>(bytes, 1)]);
    if (!block.data) return 0;
    std::memset(block.data.get(), static_cast<int>((flags & GMEM_ZEROINIT) ? std::byte{0} : kFreshFill),
                std::max<std::size_t>(bytes, 1));
    // Keeps the size asked for, so a zero-byte block reports 0 although one byte was allocated.
    block.size = bytes;
    block.moveable = (flags & GMEM_MOVEABLE) != 0;
    Handle handle = reinterpret_cast<Handle>(block.data.get());
    if (block.moveable) {
        // A moveable block's handle is not its address.
        block.moveable_id.reset(new char);
        // The one-char allocation lives as long as the block, so its address stays unique among
        // live handles.
        handle = reinterpret_cast<Handle>(block.moveable_id.get());
    }
    in_use_ += bytes;
    blocks_.emplace(handle, std::move(block));
    return handle;
}

void* GlobalMemory::lock(Handle handle) {
    auto it = blocks_.find(handle);
    if (it == blocks_.end()) return nullptr;
    // Fixed blocks are not counted, so `unlock` returns false for them.
    if (it->second.moveable) ++it->second.locks;
    return it->second.data.get();
}

bool GlobalMemory::unlock(Handle handle) {
    auto it = blocks_.find(handle);
    if (it == blocks_.end() || it->second.locks == 0) return false;
    // After two locks, the first unlock returns true and the second false.
    return --it->second.locks > 0;
}

Handle GlobalMemory::free(Handle handle) {
    auto it = blocks_.find(handle);
    if (it == blocks_.end() || it->second.system_owned) return handle;
    release(handle);
    return 0;
}

void GlobalMemory::release(Handle handle) {
    auto it = blocks_.find(handle);
    if (it == blocks_.end()) return;
    // The size must be read before the erase destroys the block.
    in_use_ -= it->second.size;
    blocks_.erase(it);
}

std::size_t GlobalMemory::size(Handle handle) const {
    auto it = blocks_.find(handle);
    return it == blocks_.end() ? 0 : it->second.size;
}

const std::byte* GlobalMemory::data(Handle handle) const {
    auto it = blocks_.find(handle);
    return it == blocks_.end() ? nullptr : it->second.data.get();
}

void GlobalMemory::set_owned_by_system(Handle handle, bool owned) {
    if (auto it = blocks_.find(handle); it != blocks_.end()) it->second.system_owned = owned;
}

std::size_t GlobalMemory::room(std::uintptr_t address) const {
    auto inside = [address](std::uintptr_t begin, std::size_t size) {
        // Comparing the offset avoids overflow in `begin + size`; the end address itself is
        // outside.
        return address >= begin && address - begin < size;
    };
    for (const auto& [handle, block] : blocks_) {
        const auto begin = reinterpret_cast<std::uintptr_t>(block.data.get());
        if (inside(begin, block.size)) return block.size - (address - begin);
    }
    for (const Region& r : lent_) {
        if (inside(r.begin, r.size)) return r.size - (address - r.begin);
    }
    return 0;
}

bool GlobalMemory::accessible(std::uintptr_t address, std::size_t bytes, bool write) const {
    auto within = [address, bytes](std::uintptr_t begin, std::size_t size) {
        // For 10 bytes at 100, address 104 allows 6 bytes but not 7. Address 110 passes with 0
        // bytes.
        return address >= begin && address - begin <= size && bytes <= size - (address - begin);
    };
    for (const auto& [handle, block] : blocks_) {
        if (within(reinterpret_cast<std::uintptr_t>(block.data.get()), block.size)) return true;
    }
    return std::any_of(lent_.begin(), lent_.end(),
                       [&](const Region& r) { return (r.writable || !write) && within(r.begin, r.size); });
}

void GlobalMemory::check(std::uintptr_t address, std::size_t bytes, bool write) const {
    if (!accessible(address, bytes, write)) throw AccessViolation(address, write);
}

void GlobalMemory::write(std::uintptr_t address, const void* data, std::size_t bytes) {
    check(address, bytes, true);
    std::memcpy(reinterpret_cast<void*>(address), data, bytes);
}

std::u16string GlobalMemory::read_wide(std::uintptr_t address) const {
    check(address, 0, false);
    // An odd trailing byte is dropped: 5 bytes give 2 whole units, and a third would need 6.
    const std::size_t units = room(address) / 2;
    std::u16string text;
    for (std::size_t i = 0;; ++i) {
        if (i == units) check(address, (i + 1) * 2, false);  // ran off the end: no NUL
        char16_t unit = 0;
        // Copied bytewise because the address may be odd.
        std::memcpy(&unit, reinterpret_cast<const char*>(address) + 2 * i, 2);
        if (unit == 0) return text;
        text.push_back(unit);
    }
}

void GlobalMemory::lend(std::uintptr_t address, std::size_t bytes, bool writable) {
    lent_.push_back({address, bytes, writable});
}

void GlobalMemory::take_back(std::uintptr_t address) {
    // Searches from the back so that nested lendings of one address end newest first.
    // `std::next(it).base()` is the forward iterator to the element `it` names.
    auto it = std::find_if(lent_.rbegin(), lent_.rend(), [address](const Region& r) { return r.begin == address; });
    if (it != lent_.rend()) lent_.erase(std::next(it).base());
}

void GlobalMemory::reset() {
    blocks_.clear();
    lent_.clear();
    limit_.reset();
    in_use_ = 0;
}

}  // namespace simdesk
