#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/png_writer.h"

using korvane::platform::encode_png_rgb;
using korvane::platform::write_png_rgb;

TEST(PngWriter, EncodesSignatureHeaderAndSize) {
    const std::vector<std::uint8_t> px(3 * 4 * 2, 0xAB);
    const auto bytes = encode_png_rgb(4, 2, px);
    ASSERT_GT(bytes.size(), 8u + 25u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
    EXPECT_EQ(bytes[19], 4);  // width, big-endian
    EXPECT_EQ(bytes[23], 2);  // height
    EXPECT_EQ(std::string(bytes.end() - 8, bytes.end() - 4), "IEND");
}

TEST(PngWriter, LargePictureSpansSeveralStoredBlocksAndWritesAtomically) {
    const int w = 300, h = 200;  // 180,200 raw bytes: three stored blocks
    const std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 3), 7);
    const std::string path = ::testing::TempDir() + "korvane_png_test.png";
    ASSERT_TRUE(write_png_rgb(path, w, h, px));
    std::ifstream f(path, std::ios::binary);
    const std::vector<char> data((std::istreambuf_iterator<char>(f)), {});
    EXPECT_EQ(data.size(), encode_png_rgb(w, h, px).size());
    std::ifstream tmp(path + ".tmp");
    EXPECT_FALSE(tmp.good());
    std::remove(path.c_str());
    EXPECT_FALSE(write_png_rgb(path, 0, 10, px));
}
