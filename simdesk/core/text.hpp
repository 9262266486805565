// Unicode text between the forms the desktop meets it in: UTF-8 (its own
// strings, from Python), UTF-16 (Windows' wide strings) and code points (the
// host's wide strings where wchar_t is 32 bits).
#pragma once

#include <string>
#include <string_view>

namespace simdesk {

// Code points of UTF-8 text (the core's strings come from Python: valid UTF-8).
std::u32string code_points(std::string_view utf8);
// UTF-8 of code points; a lone surrogate is kept, encoded as Python's surrogatepass would.
std::string to_utf8(const std::u32string& text);
// Code points of UTF-16 units: pairs combined, lone surrogates kept.
std::u32string code_points(const std::u16string& units);

}  // namespace simdesk
