#pragma once
// The add-member cell of a group's member grid in the info panel, for a main window placed at
// 0, 0 with size 692 × 758: the cell follows the last member.

#include <optional>

#include "platform/ui_element.h"

namespace korvane::chat {

inline constexpr long kMinMembersForGrid = 3;
inline constexpr long kMaxMembersForGrid = 15;

// Screen point of the cell for n members; nothing outside 3..15, where the grid is not used.
std::optional<platform::Point> add_member_cell(long members);

}  // namespace korvane::chat
