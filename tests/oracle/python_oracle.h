#pragma once
// Differential tests run Debian's /usr/bin/python3 (which sees python3-openpyxl) on the same
// inputs and compare its reading with ours. A missing interpreter or module skips the test with
// the reason; CI installs both.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korvane::testing {

// Empty when /usr/bin/python3 runs and imports every module; otherwise why it does not.
std::optional<std::string> python_missing(const std::vector<std::string>& modules);

// Runs tests/oracle/scripts/<script> with the arguments; returns its standard output.
// Fails the current test (and returns empty) when the script exits with an error.
std::string run_python_script(const std::string& script, const std::vector<std::string>& args);

// Writes a file plainly (no flush to disk): corpora of hundreds of files stay fast.
void write_bytes(const std::string& path, const std::string& bytes);

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace korvane::testing

#define KORVANE_REQUIRE_PYTHON(...)                                                         \
    do {                                                                                    \
        if (auto why = ::korvane::testing::python_missing({__VA_ARGS__})) GTEST_SKIP() << *why; \
    } while (0)
