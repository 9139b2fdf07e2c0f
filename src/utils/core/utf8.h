#pragma once
// UTF-8 helpers. Rules that count characters count code points, never bytes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::utf8 {

// Whether the bytes are well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_valid(std::string_view s);
// Decodes, replacing each ill-formed sequence by U+FFFD.
std::u32string decode(std::string_view s);
std::string encode(std::u32string_view s);
std::string encode(char32_t c);
// The bytes with each ill-formed sequence replaced by U+FFFD.
std::string sanitize(std::string_view s);
// Number of code points (ill-formed sequences count one each).
std::size_t length(std::string_view s);
// Code points [start, start + count), clamped to the text.
std::string substr(std::string_view s, std::size_t start, std::size_t count = std::string::npos);
// Unicode white space: ASCII white space, the separators, U+00A0, U+3000 and the like.
bool is_blank(char32_t c);
// Removes blanks at both ends.
std::string trim(std::string_view s);
// Splits on every occurrence of a separator (a non-empty text).
std::vector<std::string> split(std::string_view s, std::string_view separator);

}  // namespace korvane::utf8
