#include "utils/formats/file_io.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <process.h>
#include <windows.h>

#include "platform/long_path.h"
#else
#include <unistd.h>
#endif

namespace korvane::formats {

namespace fs = std::filesystem;

namespace {

// Why a file operation failed, in the operator's words where the cause is a common one.
std::string reason(int e) {
    switch (e) {
        case ENOENT: return "文件或文件夹不存在";
        case EACCES:
        case EPERM: return "没有权限";
        case ENOSPC: return "磁盘空间不足";
        case EROFS: return "磁盘是只读的";
        case EISDIR: return "这是一个文件夹";
        case ENOTDIR: return "路径中有一段不是文件夹";
        case EBUSY: return "文件正被占用";
        default: return std::strerror(e);
    }
}


fs::path to_path(const std::string& utf8_path) {
#ifdef _WIN32
    return fs::path(platform::extended_path(fs::u8path(utf8_path).make_preferred().native()));
#else
    return fs::u8path(utf8_path);
#endif
}

// A name no other writer uses: a random part drawn once per process, the process ID (a forked
// child shares the random part) and a counter.
std::string temp_suffix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
#ifdef _WIN32
    const long pid = _getpid();
#else
    const long pid = ::getpid();
#endif
    std::ostringstream s;
    s << ".~tmp" << std::hex << seed << '-' << pid << '-' << counter.fetch_add(1);
    return s.str();
}

std::FILE* open_exclusive(const fs::path& p) {
#ifdef _WIN32
    return _wfopen(p.c_str(), L"wbx");
#else
    return std::fopen(p.c_str(), "wbx");
#endif
}

bool denied(int error_number) {
    return error_number == EACCES || error_number == EPERM;
}

bool flush_to_disk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return ::fsync(fileno(f)) == 0;
#endif
}

}  // namespace

std::string read_file(const std::string& path) {
    const fs::path p = to_path(path);
#ifdef _WIN32
    std::FILE* f = _wfopen(p.c_str(), L"rb");
#else
    std::FILE* f = std::fopen(p.c_str(), "rb");
#endif
    if (f == nullptr) {
        const int e = errno;
        throw FileError("无法打开 " + path + "：" + reason(e), denied(e));
    }
    std::string bytes;
    std::error_code size_error;
    const auto size = fs::file_size(p, size_error);
    if (!size_error && size < (std::uintmax_t{1} << 31)) bytes.reserve(static_cast<std::size_t>(size) + 1);
    char buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, f);
        bytes.append(buffer, n);
        if (n < sizeof buffer) break;
    }
    const bool failed = std::ferror(f) != 0;
    const int saved_errno = errno;
    std::fclose(f);
    if (failed) throw FileError("无法读取 " + path + "：" + reason(saved_errno), denied(saved_errno));
    return bytes;
}

bool file_exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(to_path(path), ec);
}

namespace {
// Replaces the target in one step: a reader sees the old file or the new one, never a mix.
// On Windows the move is written through to disk before it returns; a file that another
// program holds open (a spreadsheet) refuses the replace with a sharing violation.
void rename_over(const fs::path& temp, const fs::path& target, const std::string& path) {
    std::error_code ec;
#ifdef _WIN32
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD e = GetLastError();
        const bool refused = e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION;
        fs::remove(temp, ec);
        throw FileError("无法替换 " + path + "：" + std::system_category().message(static_cast<int>(e)), refused);
    }
#else
    fs::rename(temp, target, ec);
    if (ec) {
        const std::string why = ec.message();
        const bool refused = ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
        fs::remove(temp, ec);
        throw FileError("无法替换 " + path + "：" + why, refused);
    }
#endif
}

bool sync_file(const fs::path& p) {
#ifdef _WIN32
    std::FILE* f = _wfopen(p.c_str(), L"rb+");
#else
    std::FILE* f = std::fopen(p.c_str(), "rb+");
#endif
    if (f == nullptr) return false;
    const bool ok = flush_to_disk(f);
    return std::fclose(f) == 0 && ok;
}
}  // namespace

void replace_file_atomically(const std::string& path, const std::function<void(const std::string& temp_path)>& write) {
    const fs::path target = to_path(path);
    fs::path temp = target;
    temp += temp_suffix();
    std::error_code ec;
    for (int attempt = 0; attempt < 100 && fs::exists(temp, ec); ++attempt) {
        temp = target;
        temp += temp_suffix();
    }
    if (!fs::is_directory(target.has_parent_path() ? target.parent_path() : fs::path("."), ec)) {
        throw FileError("无法写入 " + path + "：文件夹不存在");
    }
    try {
        write(temp.u8string());
    } catch (...) {
        fs::remove(temp, ec);
        throw;
    }
    if (!sync_file(temp)) {
        const int e = errno;
        fs::remove(temp, ec);
        throw FileError("无法写入 " + path + "：" + reason(e), denied(e));
    }
    rename_over(temp, target, path);
}

void write_file_atomically(const std::string& path, std::string_view bytes) {
    const fs::path target = to_path(path);
    fs::path temp;
    std::FILE* f = nullptr;
    // A temporary file left by a writer that was killed may hold the name: take the next one.
    for (int attempt = 0; attempt < 100 && f == nullptr; ++attempt) {
        temp = target;
        temp += temp_suffix();
        f = open_exclusive(temp);
        if (f == nullptr && errno != EEXIST) break;
    }
    if (f == nullptr) {
        const int e = errno;
        throw FileError("无法在 " + path + " 旁边创建临时文件：" + reason(e), denied(e));
    }
    const bool written = (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size()) &&
                         flush_to_disk(f);
    const int saved_errno = errno;
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (!written || !closed) {
        fs::remove(temp, ec);
        throw FileError("无法写入 " + path + "：" + reason(saved_errno), denied(saved_errno));
    }
    rename_over(temp, target, path);
}

std::string keep_unreadable_copy(const std::string& path) {
    const fs::path source = to_path(path);
    std::error_code ec;
    for (int n = 1; n < 1000; ++n) {
        fs::path copy = source;
        copy += n == 1 ? ".unreadable" : ".unreadable-" + std::to_string(n);
        if (fs::exists(copy, ec)) continue;
        if (ec || !fs::copy_file(source, copy, ec) || ec) return {};
        return copy.u8string();
    }
    return {};
}

}  // namespace korvane::formats
