#pragma once
// The run's log file: log/debug_{YYYY-MM-DD_HH-MM-SS_ffffff}.log, opened before the window
// is built, one record per message log line, and a 30-minute retention applied when the
// program ends normally. Plain C++: the window hands it finished lines.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/clock.h"

namespace korvane::view {

// "2024-03-05 09:07:02 abc": the message log line for a message written at that time.
std::string message_log_line(const platform::LocalTime& at, const std::string& message);

class MessageLogFile {
public:
    static constexpr std::chrono::minutes kRetention{30};

    // "debug_2024-03-05_09-07-02_123456.log"
    static std::string file_name(const platform::LocalTime& opened_at);

    // Creates the directory when missing and opens a new file in it. When that fails the
    // reason goes to standard error and the log carries on without a file.
    MessageLogFile(const std::filesystem::path& directory, const platform::LocalTime& opened_at);
    ~MessageLogFile();
    MessageLogFile(const MessageLogFile&) = delete;
    MessageLogFile& operator=(const MessageLogFile&) = delete;

    bool is_open() const { return file_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& directory() const { return directory_; }

    // Writes the line and a line break, flushed at once so a killed run keeps its lines.
    // A failed write is reported on standard error.
    void write_record(const std::string& line);

    // Closes the file and deletes every debug_*.log in the directory last changed at least
    // kRetention before `now`, this run's file included. Returns the number deleted.
    int close_and_prune(std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

private:
    std::filesystem::path directory_;
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

}  // namespace korvane::view
