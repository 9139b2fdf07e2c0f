#pragma once
// Identifiers the monitoring loop alone looks for, beside the shared facts of
// weixin_surface.h; the surface check reads them from here too.

namespace korvane::monitoring {

// The button that unfolds pinned chats folded away at the bottom of the chat list: its
// automation ID, or failing that the class of its cell.
inline constexpr const char* kStickyFolderId = "bottom_sticky_folder.button";
inline constexpr const char* kStickyFoldCell = "mmui::ChatStickyFoldCell";

}  // namespace korvane::monitoring
