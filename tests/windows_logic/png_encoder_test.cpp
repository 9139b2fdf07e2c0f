#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "platform/windows/png_encoder.h"

namespace korvane::platform::windows {
namespace {

std::uint32_t be32(const std::vector<std::uint8_t>& v, std::size_t at) {
    return (std::uint32_t(v[at]) << 24) | (std::uint32_t(v[at + 1]) << 16) | (std::uint32_t(v[at + 2]) << 8) | v[at + 3];
}

struct Chunk {
    std::string type;
    std::vector<std::uint8_t> data;
};

// Splits a PNG into chunks, checking each CRC with zlib's.
std::vector<Chunk> read_chunks(const std::vector<std::uint8_t>& png) {
    const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    std::vector<Chunk> out;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t len = be32(png, at);
        Chunk c;
        c.type.assign(png.begin() + at + 4, png.begin() + at + 8);
        c.data.assign(png.begin() + at + 8, png.begin() + at + 8 + len);
        const uLong crc = ::crc32(0, png.data() + at + 4, 4 + len);
        EXPECT_EQ(be32(png, at + 8 + len), crc) << c.type;
        out.push_back(c);
        at += 12 + len;
    }
    return out;
}

TEST(Png, PixelsSurviveAStandardInflate) {
    // Sizes small and large enough for several stored blocks; a stride wider than the row.
    const std::pair<std::size_t, std::size_t> sizes[] = {{1, 1}, {3, 2}, {200, 150}};
    for (const auto& [w, h] : sizes) {
        const std::size_t stride = w * 4 + 8;
        std::vector<std::uint8_t> bgra(stride * h, 0xEE);
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x) {
                std::uint8_t* p = &bgra[y * stride + 4 * x];
                p[0] = std::uint8_t(x * 7 + y);  // blue
                p[1] = std::uint8_t(y * 3);      // green
                p[2] = std::uint8_t(x ^ y);      // red
                p[3] = 0x55;
            }
        const auto png = encode_png_from_bgra(w, h, bgra.data(), stride);
        const auto chunks = read_chunks(png);
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(be32(chunks[0].data, 0), w);
        EXPECT_EQ(be32(chunks[0].data, 4), h);
        EXPECT_EQ(chunks[0].data[8], 8);  // bit depth
        EXPECT_EQ(chunks[0].data[9], 2);  // RGB
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");

        std::vector<std::uint8_t> raw(h * (1 + 3 * w) + 1);
        uLongf raw_len = raw.size();
        ASSERT_EQ(uncompress(raw.data(), &raw_len, chunks[1].data.data(), chunks[1].data.size()), Z_OK);
        ASSERT_EQ(raw_len, h * (1 + 3 * w));
        for (std::size_t y = 0; y < h; ++y) {
            const std::uint8_t* row = &raw[y * (1 + 3 * w)];
            ASSERT_EQ(row[0], 0);
            for (std::size_t x = 0; x < w; ++x) {
                ASSERT_EQ(row[1 + 3 * x], std::uint8_t(x ^ y));
                ASSERT_EQ(row[2 + 3 * x], std::uint8_t(y * 3));
                ASSERT_EQ(row[3 + 3 * x], std::uint8_t(x * 7 + y));
            }
        }
    }
}

TEST(Png, RejectsAnEmptyPicture) {
    std::vector<std::uint8_t> none(4);
    EXPECT_THROW(encode_png_from_bgra(0, 1, none.data(), 4), std::invalid_argument);
    EXPECT_THROW(encode_png_from_bgra(2, 1, none.data(), 4), std::invalid_argument);
}

}  // namespace
}  // namespace korvane::platform::windows
