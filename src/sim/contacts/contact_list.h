#pragma once
// The left half of the contacts page: the container "mmui::StickyHeaderRecyclerListView" with
// the contacts-manager button and the List "通讯录". The list shows a header per group
// ("新的朋友", "群聊", "联系人") and, below an unfolded header, its entries: a friend request
// reads "{name} {message} 等待验证" (or "已添加" once accepted), a group or a contact its name.
// A click on a header folds or unfolds its group, a click on a request or a contact shows it in
// the detail pane; Page Up and Page Down scroll by a page (the edge row stays in view), drawn
// after the client's reaction (at an end the list stays as it is). A
// deleted account stays listed until its profile's "删除" is clicked.

#include <string>
#include <vector>

#include "sim/contacts/contacts_shell.h"

namespace korvane::sim {

class ContactList {
public:
    static constexpr const char* kContainerClass = "mmui::StickyHeaderRecyclerListView";
    static constexpr const char* kManagerButtonClass = "mmui::ContactsCellMangerBtnView";
    static constexpr const char* kHeaderClass = "mmui::ContactsCellGroupView";
    // Entry classes by group.
    static constexpr const char* kRequestClass = "mmui::XTableCell";
    static constexpr const char* kGroupChatClass = "mmui::ContactsCellClassifyView";
    static constexpr const char* kContactClass = "mmui::ContactsCellItemView";
    // Rows in view (55 px each); a page key scrolls by one row less, so the row at an edge
    // stays in view.
    static constexpr long kRowsInView = 11;
    static constexpr long kPageRows = kRowsInView - 1;

    explicit ContactList(ContactsShell& page) : page_(page) {}

    // Builds the container in the page's frame.
    void show();
    void hide();
    // Lays the rows out again from the account; the rows shown now stay until the new ones
    // show, `redraw` seconds later.
    void render(double redraw = 0);

    void set_unfolded(const std::string& group, bool unfolded);
    bool unfolded(const std::string& group) const;
    // A header that ignores clicks, as a changed client's might.
    void set_header_stuck(const std::string& group) { stuck_ = group; }
    // Scrolls so that the last page of rows is in view.
    void scroll_to_bottom();
    int header_clicks() const { return header_clicks_; }
    int manager_clicks() const { return manager_clicks_; }

private:
    struct Row {
        std::string name;
        const char* class_name;
        std::string group;  // the group a header stands for; empty for entries
        std::optional<ContactsSelection> selects;
    };
    std::vector<Row> rows() const;
    long last_first_row() const;
    void click_header(const std::string& group);

    ContactsShell& page_;
    MemoryNodePtr container_;
    MemoryNodePtr list_;
    std::vector<std::string> unfolded_groups_{"新的朋友", "群聊", "联系人"};
    std::string stuck_;
    long first_row_ = 0;  // index of the first row in view
    std::vector<MemoryNodePtr> undrawn_;  // the rows of the last render, shown from drawn_at_
    double drawn_at_ = 0;
    int header_clicks_ = 0;
    int manager_clicks_ = 0;
};

}  // namespace korvane::sim
