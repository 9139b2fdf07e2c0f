#pragma once
// Unicode lower-casing (the full mapping of the character database, one code point to one,
// plus İ to two), for comparisons that ignore case.

#include <string>
#include <string_view>

namespace korvane::utf8 {

char32_t lower(char32_t c);
// Ill-formed sequences come out as U+FFFD.
std::string lower(std::string_view s);

}  // namespace korvane::utf8
