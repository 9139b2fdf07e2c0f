// The atomic replace of owned files on Win32: the new file replaces the old one in one move,
// written through; a target that a spreadsheet program holds open refuses the replace, keeps
// the old content and leaves no temporary file behind.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "utils/formats/file_io.h"

namespace korvane::formats {
namespace {

namespace fs = std::filesystem;

class AtomicWriteWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / fs::u8path("korvane 原子写入");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string file(const char* name) const { return (dir_ / fs::u8path(name)).u8string(); }
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {})); }

    fs::path dir_;
};

TEST_F(AtomicWriteWin32, ReplacesAnExistingFileAndLeavesNothingElse) {
    const std::string path = file("朋友圈数据库文件.json");
    write_file_atomically(path, "old");
    write_file_atomically(path, "新的内容\r\n");
    EXPECT_EQ(read_file(path), "新的内容\r\n");
    replace_file_atomically(path, [](const std::string& temp) { write_file_atomically(temp, "third"); });
    EXPECT_EQ(read_file(path), "third");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicWriteWin32, AFileHeldOpenByAnotherProgramKeepsItsContent) {
    const std::string path = file("好友_小柯助手.xlsx");
    write_file_atomically(path, "stored rows");
    // A spreadsheet program opens the file for reading and writing and shares reading only.
    const std::wstring wide = fs::u8path(path).wstring();
    HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    try {
        write_file_atomically(path, "new rows");
        ADD_FAILURE() << "the replace went through a held file";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.permission_denied()) << e.what();
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    CloseHandle(held);
    EXPECT_EQ(read_file(path), "stored rows");
    EXPECT_EQ(entries(), 1u) << "the temporary file was removed";
}

// A workbook in a deep folder: past 260 characters the file is still written, replaced and
// read (the path is handed to the system in its extended form).
TEST_F(AtomicWriteWin32, AFileBeyondTheShortPathLimitIsWrittenAndReplaced) {
    fs::path deep = dir_;
    std::wstring extended = L"\\\\?\\" + fs::absolute(dir_).make_preferred().native();
    for (int level = 0; level < 6; ++level) {
        const std::wstring part = L"\\" + std::wstring(50, static_cast<wchar_t>(L'a' + level));
        extended += part;
        ASSERT_TRUE(CreateDirectoryW(extended.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        deep /= fs::path(std::wstring(50, static_cast<wchar_t>(L'a' + level)));
    }
    const std::string path = (deep / fs::u8path("好友_客服.xlsx")).u8string();
    ASSERT_GT(path.size(), 300u);
    write_file_atomically(path, "old");
    write_file_atomically(path, "新的内容");
    EXPECT_EQ(read_file(path), "新的内容");
    EXPECT_TRUE(file_exists(path));
}

}  // namespace
}  // namespace korvane::formats
