/*
 * Converts window text between UTF-16 units and code points, and compares it without regard to
 * case. The two conversions are inverses for text that starts as UTF-16, lone surrogates included.
 * The comparison folds single units through a fixed mapping, so the result does not depend on the
 * locale.
 */
#include "text.hpp"

#include <algorithm>

namespace simdesk {

namespace {

char16_t upper(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return static_cast<char16_t>(c - 0x20);
    if (c == 0x3C2) return 0x3A3;  // final sigma
    if (c == 0xFF) return 0x178;
    if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
    // The excluded letters have no partner one below: 0x149 would otherwise become 0x148, a
    // different letter.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs: the capital is even up to U+0137 and after U+0178, odd between.
        const bool odd_capitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x101 becomes 0x100 and 0x13A becomes 0x139; capitals fail the parity test and stay as
        // they are.
        if (odd_capitals ? (c % 2 == 0) : (c % 2 == 1)) return static_cast<char16_t>(c - 1);
    }
    return c;
}

}  // namespace

std::u32string code_points(const Text& text) {
    std::u32string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The length check comes before the look ahead, so a high surrogate ending the text is
        // kept alone.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            result.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            result.push_back(unit);
        }
    }
    return result;
}

std::u16string to_utf16(const std::u32string& text) {
    std::u16string units;
    for (char32_t c : text) {
        if (c > 0xFFFF && c <= 0x10FFFF) {
            // This leaves 20 bits, ten for each surrogate: 0x1F600 gives 0xF600, then 0xD83D and
            // 0xDE00.
            c -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    return units;
}

bool same_ignoring_case(const Text& a, const Text& b) {
    // Passing both ends makes texts of different length unequal, with no read past the shorter
    // one. Surrogates pass through upper unchanged, so characters above 0xFFFF must match exactly.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char16_t p, char16_t q) { return upper(p) == upper(q); });
}

Text ascii(const char* text) {
    Text result;
    for (const char* p = text; *p != 0; ++p) result.push_back(static_cast<char16_t>(*p));
    return result;
}

}  // namespace simdesk
