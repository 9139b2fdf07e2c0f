#include "utils/chat/member_grid.h"

namespace korvane::chat {

std::optional<platform::Point> add_member_cell(long n) {
    if (n < kMinMembersForGrid || n > kMaxMembersForGrid) return std::nullopt;
    // The row counts n + 1 cells, the column n: the first row holds one cell fewer.
    const long row = (n + 1) / 4;
    const long col = n % 4;
    return platform::Point{515 + 55 * col, 145 + 60 * row};
}

}  // namespace korvane::chat
