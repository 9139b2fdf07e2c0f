#pragma once
// Blank and letter-case rules the file readers share. A blank is one of U+0009 to U+000D,
// U+001C to U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F
// and U+3000 (the rules the configuration and template files have always been read by); case
// folding covers ASCII, Latin-1, Greek, Cyrillic and full-width Latin letters.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::formats {

bool is_blank(char32_t c);
std::u32string strip_space(std::u32string_view s);
std::u32string rstrip_space(std::u32string_view s);
std::size_t leading_space_count(std::u32string_view s);
char32_t fold_case(char32_t c);
std::u32string fold_case(std::u32string_view s);

// A whole number: blanks around, an optional sign, decimal digits with single underscores
// between them. Values beyond 64 bits saturate. Empty when malformed.
std::optional<std::int64_t> parse_whole_number(std::string_view text);

// The 1-based line of the first byte that is not part of well-formed UTF-8, or 0 when the
// bytes are well-formed. Lines end at CR LF, CR or LF.
int first_invalid_utf8_line(std::string_view bytes);

}  // namespace korvane::formats
