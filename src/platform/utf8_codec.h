#pragma once
// The one UTF-8 decoder and encoder of the program; text helpers and the Windows text
// conversion both build on it.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at s[i] and advances i. An ill-formed sequence gives U+FFFD and
// consumes its longest prefix that could have started a valid sequence (at least one byte),
// as Unicode recommends; *ok is set to false then.
char32_t decode_utf8_at(std::string_view s, std::size_t& i, bool* ok = nullptr);

// Appends one code point; surrogates and values past U+10FFFF become U+FFFD.
void append_utf8(std::string& out, char32_t cp);

}  // namespace korvane::platform
