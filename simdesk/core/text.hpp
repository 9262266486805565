// Window text as Windows keeps it (UTF-16) and the comparisons made on it.
#pragma once

#include <string>

#include "types.hpp"

namespace simdesk {

// Code points of UTF-16 text (an unpaired surrogate stands for itself).
std::u32string code_points(const Text& text);
// UTF-16 code units of code points.
std::u16string to_utf16(const std::u32string& text);
// Class names and titles match without regard to case, as window lookups
// compare them (the simple upper-case mapping of the Latin, Greek and
// Cyrillic letters).
bool same_ignoring_case(const Text& a, const Text& b);
// Text of plain ASCII.
Text ascii(const char* text);

}  // namespace simdesk
