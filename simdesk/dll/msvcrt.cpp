// The C run time's functions for ctypes (see export.hpp), where the host's
// differ from Windows'.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "desktop.hpp"
#include "export.hpp"
#include "text.hpp"

namespace {

using simdesk::exports::guarded;

simdesk::Desktop& d() { return simdesk::desktop(); }
std::uintptr_t handle_of(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

// The C run time's wcsncpy with the platform's 16-bit wide characters. The
// source is a wide string of this host (what ctypes makes of a str), the
// destination and the count are in UTF-16 code units: characters beyond the
// Basic Multilingual Plane become surrogate pairs, a pair the count cuts keeps
// its first half, and the rest of the count is NUL. A destination outside
// every global block and lent buffer is an access violation, with nothing
// written (see exception_escaped).
SIMDESK_EXPORT void* simdesk_wcsncpy(void* dest, const wchar_t* src, std::size_t count) {
    return guarded(
        [=]() -> void* {
            const auto address = handle_of(dest);
            if (count > SIZE_MAX / 2 || !d().memory().accessible(address, count * 2, true)) {
                throw simdesk::AccessViolation(address, true);
            }
            if (src == nullptr && count > 0) throw simdesk::AccessViolation(0, false);
            auto* out = static_cast<std::byte*>(dest);
            std::size_t written = 0;
            auto put = [&](char16_t unit) {
                std::memcpy(out + 2 * written, &unit, 2);
                ++written;
            };
            for (const wchar_t* p = src; written < count && *p != 0; ++p) {
                // A 16-bit host's units pass as they are; a 32-bit host's are code points.
                for (char16_t unit : simdesk::to_utf16(std::u32string(1, static_cast<char32_t>(*p)))) {
                    if (written < count) put(unit);
                }
            }
            while (written < count) put(0);
            return dest;
        },
        "wcsncpy");
}
