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

// The window's contact list: one search by the desktop below the window (a walk would list
// every node on the way).
platform::UiElement contact_list(const platform::UiElement& window);

// Clicks the window's "通讯录" button, pages the contact list to its top and folds every group
// (the first look waits until the paged list is drawn and holds still, up to 3 s; after a click
// until it has changed and holds still, up to 4 s). A missing button or list before the paging throws
// ElementNotFound; later failures end the step with a console line.
void folder_contact_cell_group(const flow::FlowContext& ctx, const platform::UiElement& window);

// What the contact list may take to draw a group unfolded after a click on its header: the
// client's slowest with room, where the fixed wait was 0.5 s.
inline constexpr double kRedrawTimeout = 2.0;

// The list's children once the client holds it still: two reads in a row alike and not empty,
// and with `before` also unlike it (the list has changed since a click); when `timeout`
// seconds pass first, or a stop comes, the last read.
std::vector<platform::UiElement> settled_children(const flow::FlowContext& ctx, const platform::UiElement& list,
                                                  double timeout,
                                                  const std::vector<platform::UiElement>* before = nullptr);

// What the client may take to draw a page turned by a key in the contact list: its slowest with
// room (a page key once had no wait of its own).
inline constexpr double kPageTimeout = 2.0;

// Scrolls the list by `pages` page keys (scroll_screen, key method) and waits until the client
// has drawn the page: the children unlike those before the keys and holding still, up to
// `timeout`. At an end of the list nothing changes and the wait runs to its time-out. Returns the
// last read; a stop ends the wait with it. (The fold pages the same way, its wait guarded.)
std::vector<platform::UiElement> turn_pages(const flow::FlowContext& ctx, const platform::UiElement& list,
                                            const std::string& direction, int pages, double timeout);

// Folds the groups as above, logs "✅ 已折叠所有通讯录组", clicks the contacts-manager
// button and waits until the client shows the manager window (up to a lookup's time-out).
// A missing container or button throws ElementNotFound.
void open_contacts_manager(const flow::FlowContext& ctx, const platform::UiElement& window);

}  // namespace korvane::contacts
