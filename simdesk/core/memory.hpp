// Global memory blocks.
//
// Blocks are real memory at real (full-width) addresses, as kernel32 gives
// them: a caller that keeps only 32 bits of a handle or pointer loses it here
// as it would on 64-bit Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace simdesk {

using Handle = std::uintptr_t;

// A read or write outside every global block and lent buffer.
struct AccessViolation : std::exception {
    AccessViolation(std::uintptr_t address, bool write) : address(address), write(write) {}
    const char* what() const noexcept override { return "access violation"; }
    std::uintptr_t address;
    bool write;
};

class GlobalMemory {
  public:
    static constexpr unsigned GMEM_MOVEABLE = 0x2;
    static constexpr unsigned GMEM_ZEROINIT = 0x40;

    // GlobalAlloc: 0 when the block cannot be had (over the limit).
    Handle alloc(unsigned flags, std::size_t bytes);
    // GlobalLock: the block's address, null for an unknown handle.
    void* lock(Handle handle);
    // GlobalUnlock: whether the block is still locked.
    bool unlock(Handle handle);
    // GlobalFree: 0 on success, else the handle (unknown, or owned by the clipboard).
    Handle free(Handle handle);
    // GlobalSize: 0 for an unknown handle.
    std::size_t size(Handle handle) const;

    bool known(Handle handle) const { return blocks_.contains(handle); }
    const std::byte* data(Handle handle) const;
    void set_owned_by_system(Handle handle, bool owned);
    void release(Handle handle);  // the system's free: ignores ownership

    // Whether [address, address + bytes) lies inside one block, or one buffer
    // lent to a sent message; writes need a writable one.
    bool accessible(std::uintptr_t address, std::size_t bytes, bool write) const;
    // The bytes from `address` to the end of the region that holds it; 0 if none.
    std::size_t room(std::uintptr_t address) const;
    // What a window procedure does with a pointer it was given: reads or
    // writes through it, or meets an access violation (thrown).
    void check(std::uintptr_t address, std::size_t bytes, bool write) const;
    void write(std::uintptr_t address, const void* data, std::size_t bytes);
    // The NUL-terminated UTF-16 string at an address.
    std::u16string read_wide(std::uintptr_t address) const;

    // A caller's buffer lent for the length of a sent message.
    void lend(std::uintptr_t address, std::size_t bytes, bool writable);
    void take_back(std::uintptr_t address);

    void set_limit(std::optional<std::size_t> bytes) { limit_ = bytes; }
    std::size_t in_use() const { return in_use_; }
    std::size_t count() const { return blocks_.size(); }
    void reset();

  private:
    struct Block {
        std::unique_ptr<std::byte[]> data;
        std::unique_ptr<char> moveable_id;  // the handle of a moveable block
        std::size_t size = 0;
        unsigned locks = 0;
        bool moveable = false;
        bool system_owned = false;
    };
    struct Region {
        std::uintptr_t begin = 0;
        std::size_t size = 0;
        bool writable = false;
    };

    std::map<Handle, Block> blocks_;
    std::vector<Region> lent_;
    std::optional<std::size_t> limit_;
    std::size_t in_use_ = 0;
};

// UTF-16 units lent to a window for the length of a sent message (the text
// of WM_SETTEXT, the buffer WM_GETTEXT fills): its procedure reads, and if
// writable writes, them through the address it is given. The one lender
// every call that sends a pointer uses.
class Lent {
  public:
    Lent(GlobalMemory& memory, std::u16string units, bool writable) : memory_(memory), units_(std::move(units)) {
        memory_.lend(address(), units_.size() * 2, writable);
    }
    ~Lent() { memory_.take_back(address()); }
    Lent(const Lent&) = delete;
    Lent& operator=(const Lent&) = delete;

    std::uintptr_t address() const { return reinterpret_cast<std::uintptr_t>(units_.data()); }
    const std::u16string& units() const { return units_; }

  private:
    GlobalMemory& memory_;
    std::u16string units_;
};

}  // namespace simdesk
