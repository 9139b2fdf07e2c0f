#include "view/message_log_file.h"

#include <cstdio>
#include <iostream>
#include <system_error>

namespace korvane::view {

namespace fs = std::filesystem;

std::string message_log_line(const platform::LocalTime& at, const std::string& message) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", at.year, at.month, at.day,
                  at.hour, at.minute, at.second);
    return stamp + message;
}

std::string MessageLogFile::file_name(const platform::LocalTime& t) {
    char name[64];
    std::snprintf(name, sizeof name, "debug_%04d-%02d-%02d_%02d-%02d-%02d_%06d.log", t.year, t.month,
                  t.day, t.hour, t.minute, t.second, t.microsecond);
    return name;
}

MessageLogFile::MessageLogFile(const fs::path& directory, const platform::LocalTime& opened_at)
    : directory_(directory), path_(directory / file_name(opened_at)) {
    std::error_code ec;
    fs::create_directories(directory_, ec);
    if (ec) {
        std::cerr << "log: cannot create " << directory_.string() << ": " << ec.message() << '\n';
        return;
    }
    file_ = std::fopen(path_.string().c_str(), "wb");
    if (!file_) std::cerr << "log: cannot open " << path_.string() << '\n';
}

MessageLogFile::~MessageLogFile() {
    if (file_) std::fclose(file_);
}

void MessageLogFile::write_record(const std::string& line) {
    if (!file_) return;
    const std::string record = line + "\n";
    if (std::fwrite(record.data(), 1, record.size(), file_) != record.size() || std::fflush(file_) != 0)
        std::cerr << "log: cannot write to " << path_.string() << '\n';
}

int MessageLogFile::close_and_prune(fs::file_time_type now) {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    int deleted = 0;
    std::error_code ec;
    fs::directory_iterator it(directory_, ec);
    if (ec) return 0;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        const bool ours = name.size() >= 10 && name.rfind("debug_", 0) == 0 &&
                          name.compare(name.size() - 4, 4, ".log") == 0;
        if (!ours || !it->is_regular_file(ec)) continue;
        const fs::file_time_type changed = fs::last_write_time(it->path(), ec);
        if (ec) continue;
        if (now - changed >= kRetention) {
            std::error_code rm;
            if (fs::remove(it->path(), rm)) ++deleted;
        }
    }
    return deleted;
}

}  // namespace korvane::view
