// Where the grid model puts a post's pictures, and which file name a proposed picture name
// becomes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "utils/moments/picture_grid.h"
#include "utils/moments/picture_name.h"

namespace korvane::moments {
namespace {

using platform::Point;

TEST(PictureGridTest, PointsForAPostAt720x100OfHeight600) {
    const struct {
        long long count;
        std::vector<Point> points;
    } cases[] = {
        {0, {}},
        {1, {{852, 587}}},
        {3, {{852, 587}, {980, 587}, {1107, 587}}},
        {4, {{852, 459}, {980, 459}, {852, 587}, {980, 587}}},
        {5, {{852, 459}, {980, 459}, {1107, 459}, {852, 587}, {980, 587}}},
        {9, {{852, 332}, {980, 332}, {1107, 332}, {852, 459}, {980, 459}, {1107, 459}, {852, 587}, {980, 587}, {1107, 587}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(estimate_image_positions(720, 100, 550, 600, c.count), c.points) << c.count << " pictures";
        // The width takes no part.
        EXPECT_EQ(estimate_image_positions(720, 100, 10, 600, c.count), c.points) << c.count << " pictures";
    }
}

TEST(PictureNameTest, OnlyAPlainFileNameIsKept) {
    const struct {
        const char* proposed;
        const char* kept;
    } cases[] = {
        {"微信图片_20240305.jpg", "微信图片_20240305.jpg"},
        {"../../逃出.png", "逃出.png"},
        {"..\\..\\a.png", "a.png"},
        {"C:\\Windows\\System32\\evil.png", "evil.png"},
        {"C:evil.png", "evil.png"},
        {"/etc/passwd", "passwd"},
        {"a|b?c*<d>\"e\".png", "a_b_c__d__e_.png"},
        {"tab\there.png", "tab_here.png"},
        {"name.png. . ", "name.png"},
        {"CON.png", "_CON.png"},
        {"lpt9", "_lpt9"},
        {"COM10.png", "COM10.png"},
        {"..", ""},
        {".", ""},
        {"dir/", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(safe_picture_name(c.proposed), c.kept) << c.proposed;
}

TEST(PictureNameTest, TakenNamesGetTheNextFreeNumber) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("korvane_picture_names_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string folder = dir.string();
    EXPECT_EQ(free_picture_path(folder, "a.png"), (dir / "a.png").string());
    std::ofstream(dir / "a.png") << "x";
    std::ofstream(dir / "a (2).png") << "x";
    EXPECT_EQ(free_picture_path(folder, "a.png"), (dir / "a (3).png").string());
    std::ofstream(dir / "noext") << "x";
    EXPECT_EQ(free_picture_path(folder, "noext"), (dir / "noext (2)").string());
    fs::remove_all(dir);

    EXPECT_EQ(image_folder_path("/data/dl/"), "/data/dl");
    EXPECT_EQ(image_folder_path("dl/./x/.."), (fs::current_path() / "dl").string());
    EXPECT_EQ(fallback_picture_name({2024, 3, 5, 9, 7, 4, 0, 2}), "图片_20240305_090704.png");
}

}  // namespace
}  // namespace korvane::moments
