#include <windows.h>

#include "platform/long_path.h"
#include "platform/png_writer.h"
#include "platform/windows/win32_facilities.h"

namespace korvane::platform::windows::win32 {

bool write_file_replacing(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Beyond 260 characters only the extended form reaches the file where the system does
    // not take long paths by itself.
    const std::wstring target = extended_path(wide(path));
    const std::wstring temp = target + L".part" + std::to_wstring(GetCurrentProcessId());
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    if (ok && MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temp.c_str());
    return false;
}

bool session_locked() {
    HDESK input = OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
    if (!input) return true;
    wchar_t name[64] = {};
    DWORD needed = 0;
    const bool named = GetUserObjectInformationW(input, UOI_NAME, name, sizeof name, &needed) != FALSE;
    CloseDesktop(input);
    // The user's desktop is "Default"; the locked screen and the log-on screen are "Winlogon".
    return named && lstrcmpiW(name, L"Default") != 0;
}

bool capture_screen(const Rect& area, const std::string& png_path) {
    const long width = area.width(), height = area.height();
    if (width <= 0 || height <= 0) return false;
    if (session_locked()) return false;
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = memory ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    bool ok = false;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY | CAPTUREBLT) != FALSE;
        GdiFlush();
        SelectObject(memory, old);
        if (ok) {
            // The bitmap holds BGRA quadruples; the picture wants RGB.
            const auto* bgra = static_cast<const std::uint8_t*>(bits);
            const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
            std::vector<std::uint8_t> rgb(count * 3);
            bool black = true;
            for (std::size_t i = 0; i < count; ++i) {
                rgb[3 * i] = bgra[4 * i + 2];
                rgb[3 * i + 1] = bgra[4 * i + 1];
                rgb[3 * i + 2] = bgra[4 * i];
                black = black && (bgra[4 * i] | bgra[4 * i + 1] | bgra[4 * i + 2]) == 0;
            }
            // A session without a screen (disconnected, locked a moment ago) reads black.
            ok = !black;
            // Written here rather than by write_png_rgb: the path is UTF-8 and needs the wide call.
            ok = ok && write_file_replacing(png_path, encode_png_rgb(static_cast<int>(width), static_cast<int>(height), rgb));
        }
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace korvane::platform::windows::win32
