#pragma once
// The first steps of every flow that starts in a main window's contacts view (friend requests,
// contact export, tag export): open the view and bring its contact list into one known state,
// every group folded and the list at its top; and open the contacts manager from there.

#include "platform/ui_element.h"
#include "utils/flow/flow_context.h"

namespace korvane::contacts {

// Identifiers of the contacts view.
inline constexpr const char* kContactListName = "通讯录";
inline constexpr const char* kListContainerClass = "mmui::StickyHeaderRecyclerListView";
inline constexpr const char* kManagerButtonClass = "mmui::ContactsCellMangerBtnView";
inline constexpr const char* kManagerWindowName = "通讯录管理";
// A child of the contact list of one of these classes is an entry of an unfolded group.
inline constexpr const char* kEntryClasses[] = {"mmui::XTableCell", "mmui::ContactsCellClassifyView",
                                                "mmui::ContactsCellItemView"};

// A header still there after this many clicks does not fold: the fold ends there, so a client
// whose list behaves otherwise cannot hold the worker in the loop.
inline constexpr int kMaxClicksPerHeader = 3;
// And the fold ends after this many clicks in all, whatever the headers are called.
inline constexpr int kMaxFoldClicks = 60;

// Clicks the window's "通讯录" button, pages the contact list to its top and folds every group
// (a pass of at least 3 s per look at the list, 1 s more per click). A missing button or list
// before the paging throws ElementNotFound; later failures end the step with a console line.
void folder_contact_cell_group(const flow::FlowContext& ctx, const platform::UiElement& window);

// Folds the groups as above, logs "✅ 已折叠所有通讯录组", clicks the contacts-manager
// button and waits until the client shows the manager window (up to a lookup's time-out).
// A missing container or button throws ElementNotFound.
void open_contacts_manager(const flow::FlowContext& ctx, const platform::UiElement& window);

}  // namespace korvane::contacts
