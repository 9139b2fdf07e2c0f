#pragma once
// Whole-file reads and atomic whole-file writes. Every file the program owns is written
// to a temporary file in the target's folder and then renamed over the target, so a
// crash or a failed write never leaves half a file behind. Paths are UTF-8.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane::formats {

class FileError : public std::runtime_error {
public:
    explicit FileError(const std::string& what, bool permission_denied = false)
        : std::runtime_error(what), permission_denied_(permission_denied) {}
    // Another program holds the file (a spreadsheet keeps it open) or access is refused.
    bool permission_denied() const { return permission_denied_; }

private:
    bool permission_denied_;
};

// The file's bytes. Throws FileError when it cannot be opened or read.
std::string read_file(const std::string& path);

bool file_exists(const std::string& path);

// Replaces the target with the bytes: temporary file in the same folder, flushed to disk,
// then renamed over the target. The folder is never created; a missing folder, a failed
// write or a failed rename throws FileError and leaves the old target as it was.
void write_file_atomically(const std::string& path, std::string_view bytes);

// Lets `write` produce the file under a temporary name in the target's folder (it must create
// that file itself), flushes it to disk and renames it over the target. Whatever `write` throws
// passes through after the temporary file is removed; a failed rename throws FileError.
void replace_file_atomically(const std::string& path, const std::function<void(const std::string& temp_path)>& write);

// Copies a file that failed to load beside itself ("NAME.unreadable", then "NAME.unreadable-2", …)
// before anything replaces it, so the operator's text is never lost. Gives the copy's path, or
// an empty string when no copy could be made.
std::string keep_unreadable_copy(const std::string& path);

}  // namespace korvane::formats
