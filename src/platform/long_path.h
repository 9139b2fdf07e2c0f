#pragma once
// Paths longer than the plain Win32 limit (260 characters): where the system does not take
// them by itself (long paths not enabled), only the extended form \\?\C:\... or
// \\?\UNC\server\share\... reaches the file. Windows only; Korvane builds such paths for
// pictures and workbooks in deep folders.

#ifdef _WIN32
#include <windows.h>

#include <string>

namespace korvane::platform {

// The path in the extended form when it is too long for the plain one; otherwise as given.
inline std::wstring extended_path(const std::wstring& path) {
    constexpr std::size_t kRoom = 20;  // for the temporary name written beside a file
    if (path.size() + kRoom < MAX_PATH || path.rfind(L"\\\\?\\", 0) == 0) return path;
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (!size) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (!length || length >= size) return path;
    full.resize(length);
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace korvane::platform
#endif
