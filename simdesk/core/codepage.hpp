// The two code pages of a US-English system: ANSI (1252), which CF_TEXT and
// the A functions use, and OEM (437), which CF_OEMTEXT uses.
#pragma once

#include <string>

namespace simdesk {

enum class CodePage { ansi, oem };

// MultiByteToWideChar: every byte has a character (the five bytes 1252 leaves
// undefined map to the C1 controls of the same value, as Windows maps them).
std::u16string to_unicode(const std::string& bytes, CodePage page);
// WideCharToMultiByte: '?' for each character the code page lacks (a
// surrogate pair is one character).
std::string from_unicode(const std::u16string& units, CodePage page);

}  // namespace simdesk
