#pragma once
// UTF-8 <-> UTF-16 at the Windows seam. Ill-formed input becomes U+FFFD, never an error,
// because the texts come from other programs' windows.

#include <string>
#include <string_view>

namespace korvane::platform::windows {

std::u16string utf8_to_utf16(std::string_view utf8);
std::string utf16_to_utf8(std::u16string_view utf16);

}  // namespace korvane::platform::windows
