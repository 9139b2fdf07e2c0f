// Every seed and every input that once crashed a fuzz target (fuzz/regressions/TARGET/) goes
// through the same check again in the normal suite, so a fixed crash stays fixed.

#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/fuzz_checks.h"
#include "utils/formats/file_io.h"

namespace korvane::fuzz {
namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressions, SeedsAndPastCrashesPassTheirChecks) {
    for (const Target& target : targets()) {
        for (const char* folder : {"corpus", "regressions"}) {
            const fs::path dir = fs::path(KORVANE_FUZZ_DIR) / folder / target.name;
            if (!fs::is_directory(dir)) continue;
            for (const auto& entry : fs::directory_iterator(dir)) {
                const std::string bytes = formats::read_file(entry.path().string());
                EXPECT_NO_THROW(target.check(bytes)) << entry.path();
            }
        }
        EXPECT_TRUE(fs::is_directory(fs::path(KORVANE_FUZZ_DIR) / "corpus" / target.name)) << target.name << " has no seeds";
    }
}

}  // namespace
}  // namespace korvane::fuzz
