// Whole-file reads and atomic writes: large files come back byte for byte, a write the system
// refuses halfway leaves nothing but the old file, and unreadable files are kept aside.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <random>
#include <set>

#include "utils/formats/file_io.h"

namespace korvane::formats {
namespace {

namespace fs = std::filesystem;

class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("korvane-file-io-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::set<std::string> folder() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
        return names;
    }

    fs::path dir_;
};

TEST_F(FileIoTest, LargeFilesRoundTripByteForByte) {
    // Several hundred KB with every byte value, so a read that stops at a buffer's end or at a
    // NUL or a CR shows.
    std::string bytes(300 * 1024 + 17, '\0');
    std::mt19937 random(7);
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    write_file_atomically(path("big.bin"), bytes);
    EXPECT_EQ(fs::file_size(path("big.bin")), bytes.size());
    EXPECT_TRUE(read_file(path("big.bin")) == bytes);
}

TEST_F(FileIoTest, AWriteTheSystemRefusesLeavesTheOldFileAndNoTemporary) {
    write_file_atomically(path("config.ini"), "[General]\nold = 1\n");
    // The file size limit makes the write fail part way, as a full disk would.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        write_file_atomically(path("config.ini"), std::string(4096, 'x'));
    } catch (const FileError&) {
        threw = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_TRUE(threw);
    EXPECT_EQ(read_file(path("config.ini")), "[General]\nold = 1\n");
    EXPECT_EQ(folder(), std::set<std::string>{"config.ini"});
}

TEST_F(FileIoTest, UnreadableFilesAreCopiedAsideUnderTheNextFreeName) {
    write_file_atomically(path("config.ini"), "first");
    EXPECT_EQ(keep_unreadable_copy(path("config.ini")), path("config.ini.unreadable"));
    write_file_atomically(path("config.ini"), "second");
    EXPECT_EQ(keep_unreadable_copy(path("config.ini")), path("config.ini.unreadable-2"));
    EXPECT_EQ(read_file(path("config.ini.unreadable")), "first");
    EXPECT_EQ(read_file(path("config.ini.unreadable-2")), "second");
    EXPECT_EQ(keep_unreadable_copy(path("missing.ini")), "");
}

}  // namespace
}  // namespace korvane::formats
