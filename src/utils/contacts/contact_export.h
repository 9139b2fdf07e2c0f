#pragma once
// The contact list export: walks the "联系人" group of a main window's contact list screen by
// screen, opens each contact's profile, reads its eight fields and appends them in batches to
// "exports/好友_{account}.xlsx", rebuilding the "_去重" copy after each batch. A new run skips
// the names the copy holds and pre-scrolls to about where the last run stopped.

#include <optional>
#include <string>

#include "platform/ui_element.h"
#include "utils/contacts/contacts_workbook.h"
#include "utils/flow/flow_context.h"

namespace korvane::contacts {

// Profile pane identifiers.
inline constexpr const char* kProfilePaneClass = "mmui::ProfileResizeVBoxView";
inline constexpr const char* kContactCellClass = "mmui::ContactsCellItemView";
inline constexpr const char* kDeletedMarkerId = "right_v_view.user_info_center_view.delete_account_text";
inline constexpr const char* kInfoBlockId = "right_v_view.user_info_center_view";
inline constexpr const char* kRemarkId =
    "main_part_v_view.line_v_view.remark_line.reader_hover_stacked_view_.reader_text_button_h_view."
    "reader_text_button_stacked_view.ContactProfileTextView";
inline constexpr const char* kTagsId =
    "main_part_v_view.line_v_view.tag_line.reader_hover_stacked_view_.reader_text_button_h_view."
    "reader_text_button_stacked_view.ContactProfileTextView";
inline constexpr const char* kCommonGroupsId =
    "wx_friend_v_view.line_v_view.chatroom_intersection.reader_hover_stacked_view_.reader_text_button_h_view."
    "reader_text_button_stacked_view.ContactProfileTextView";
inline constexpr const char* kPermissionId =
    "main_part_v_view.line_v_view.friend_per_line.reader_hover_stacked_view_.reader_text_button_h_view."
    "reader_text_button_stacked_view.ContactProfileTextView";
inline constexpr const char* kSourceId =
    "wx_friend_v_view.line_v_view.source.reader_hover_stacked_view_.reader_text_button_h_view."
    "reader_text_button_stacked_view.ContactProfileTextView";

// Screen geometry of the contact list at the main window's fixed size.
inline constexpr std::size_t kContactsPerPage = 13;  // the resume estimate
inline constexpr long kFirstScreenPitch = 55;        // px between rows on the first screen
inline constexpr int kUnchangedScreensAtEnd = 3;

// The account as a file-name part: "unknown" when empty; path separators and characters a
// file name cannot hold become "_", so the name never leaves the exports folder.
std::string export_file_part(const std::string& account);
// The raw file for the account of the ticked instance.
std::string contact_list_path(const std::string& account);

// The trimmed Name of the first element with that automation ID below `element` (one search
// by the desktop); empty text when there is none.
std::string safe_get(const platform::UiElement& element, const std::string& automation_id);

// The eight fields of the profile pane, or nothing for a deleted account (whose "删除" button
// is clicked; the caller waits for the client to drop it from the list). An empty pane gives
// eight empty texts. A display name the caller has read from the pane already is taken as it.
std::optional<ContactDetails> get_contact_details(const flow::FlowContext& ctx, const platform::UiElement& pane,
                                                 const std::optional<std::string>& display_name = std::nullopt);

// The export on the window. False when it ended early: the stop flag, or a raw file that
// cannot be read at a batch write (its log line is written).
bool export_contact_list(const flow::FlowContext& ctx, const platform::UiElement& window);

}  // namespace korvane::contacts
