#pragma once
// MD5 digest (RFC 1321), used only as the Moments database's key of a post text.

#include <string>
#include <string_view>

namespace korvane::moments {

// 32 lowercase hexadecimal digits.
std::string md5_hex(std::string_view bytes);

}  // namespace korvane::moments
