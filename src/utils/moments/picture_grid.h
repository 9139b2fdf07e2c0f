#pragma once
// Where the client shows a post's pictures: a fixed grid model in screen pixels. The Moments
// window is 550 px wide; pictures start 70 px right of the post's left edge, leave 100 px on
// the right and 2 px between them, so a cell is (380 − 4) / 3 px square. Rows of three (two
// for exactly four pictures) end 50 px above the post's bottom edge.

#include <vector>

#include "platform/ui_element.h"

namespace korvane::moments {

// One point per picture, in reading order, truncated to whole pixels. The width is not used.
std::vector<platform::Point> estimate_image_positions(long left, long top, long width, long height, long long count);

}  // namespace korvane::moments
