#pragma once
// A small PNG writer for screen captures: 8-bit RGB, no filtering, zlib stored blocks.
// Captures are small crops, so size matters less than having no image library.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane::platform::windows {

// pixels: `height` rows of `width` BGRA quadruples (as GetDIBits gives them), top row first,
// each row `stride` bytes apart. Alpha is dropped.
std::vector<std::uint8_t> encode_png_from_bgra(std::size_t width, std::size_t height,
                                               const std::uint8_t* pixels, std::size_t stride);

std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t adler32(const std::uint8_t* data, std::size_t size);

}  // namespace korvane::platform::windows
