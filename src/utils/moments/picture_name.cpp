#include "utils/moments/picture_name.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace korvane::moments {

namespace fs = std::filesystem;

namespace {

bool reserved_character(unsigned char c) {
    return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*' || c == 0x7F;
}

// CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, whatever follows a dot.
bool device_name(const std::string& name) {
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

}  // namespace

std::string safe_picture_name(const std::string& proposed) {
    const auto cut = proposed.find_last_of("/\\");
    std::string name = cut == std::string::npos ? proposed : proposed.substr(cut + 1);
    // A drive without a folder ("C:a.png") names a file on that drive.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') name.erase(0, 2);
    for (char& c : name)
        if (reserved_character(static_cast<unsigned char>(c))) c = '_';
    // Windows drops trailing dots and blanks, which also turns "." and ".." into nothing.
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    if (name.empty()) return name;
    if (device_name(name)) name = "_" + name;
    return name;
}

std::string fallback_picture_name(const platform::LocalTime& now) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "图片_%04d%02d%02d_%02d%02d%02d.png", now.year % 10000, now.month % 100,
                  now.day % 100, now.hour % 100, now.minute % 100, now.second % 100);
    return buf;
}

std::string image_folder_path(const std::string& setting) {
    const fs::path given = fs::u8path(setting);
    const fs::path whole = given.is_absolute() ? given : fs::current_path() / given;
    fs::path normal = whole.lexically_normal();
    // "dl/" and "dl" are the same folder.
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) normal = normal.parent_path();
    return normal.u8string();
}

std::optional<std::string> free_picture_path(const std::string& folder, const std::string& name) {
    const fs::path dir = fs::u8path(folder);
    const fs::path file = fs::u8path(name);
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        const fs::path candidate =
            n == 1 ? dir / file
                   : dir / fs::u8path(file.stem().u8string() + " (" + std::to_string(n) + ")" + file.extension().u8string());
        if (!fs::exists(candidate, ec)) return candidate.u8string();
    }
    return std::nullopt;
}

}  // namespace korvane::moments
