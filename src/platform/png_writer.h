#pragma once
// A small PNG encoder (8-bit RGB, stored deflate blocks) for screen pictures, so the
// platform layer needs no image library.

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::platform {

// pixels: width * height * 3 bytes, rows top to bottom. Writes atomically; false on failure.
bool write_png_rgb(const std::string& path, int width, int height, const std::vector<std::uint8_t>& pixels);

// The encoded file's bytes.
std::vector<std::uint8_t> encode_png_rgb(int width, int height, const std::vector<std::uint8_t>& pixels);

}  // namespace korvane::platform
