#include "utils/moments/picture_grid.h"

namespace korvane::moments {

namespace {
constexpr double kTotalWidth = 550, kLeftMargin = 70, kRightMargin = 100, kSpacing = 2, kBottomMargin = 50;
}  // namespace

std::vector<platform::Point> estimate_image_positions(long left, long top, long /*width*/, long height,
                                                      long long count) {
    const double side = (kTotalWidth - kLeftMargin - kRightMargin - 2 * kSpacing) / 3;
    const double area_bottom = static_cast<double>(top + height) - kBottomMargin;
    const long long columns = count == 4 ? 2 : 3;
    const long long rows = count == 4 ? 2 : (count + 2) / 3;
    std::vector<platform::Point> points;
    for (long long i = 0; i < count; ++i) {
        const long long row = i / columns, column = i % columns;
        // Evaluated left to right, so the truncation falls as the grid model's own sums do
        // (650 − 127.33… − 62.66… lands just below 460).
        const double x = static_cast<double>(left) + kLeftMargin + side / 2 + static_cast<double>(column) * (side + kSpacing);
        const double y = area_bottom - static_cast<double>(rows - 1 - row) * (side + kSpacing) - side / 2;
        points.push_back(platform::Point{static_cast<long>(x), static_cast<long>(y)});
    }
    return points;
}

}  // namespace korvane::moments
