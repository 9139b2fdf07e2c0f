#include "platform/windows/utf16.h"
#include "platform/windows/win32_facilities.h"

namespace korvane::platform::windows::win32 {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide text is UTF-16");

std::wstring wide(const std::string& utf8) {
    const std::u16string u = utf8_to_utf16(utf8);
    return std::wstring(u.begin(), u.end());
}

std::string narrow(const wchar_t* s, std::size_t length) {
    return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(s), length));
}

}  // namespace korvane::platform::windows::win32
