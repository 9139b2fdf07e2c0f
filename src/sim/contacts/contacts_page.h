#pragma once
// The contacts page of one simulated client (what its "通讯录" button shows): the container
// "mmui::StickyHeaderRecyclerListView" holding the List "通讯录" and the contacts-manager
// button. The list shows a header per group ("新的朋友", "联系人"), and below an unfolded
// header its entries: a friend request reads "{name} {message} 等待验证", a contact its name.
// A click on a header folds or unfolds its group; Page Up brings the list to its top.

#include <string>
#include <vector>

#include "sim/shell.h"

namespace korvane::sim {

class ContactsPage {
public:
    static constexpr const char* kHeaderClass = "mmui::ContactsCellGroupView";
    static constexpr const char* kEntryClass = "mmui::ContactsCellItemView";

    explicit ContactsPage(ClientShell& client) : client_(client) {}

    void show();
    void hide();
    bool is_shown() const { return container_ != nullptr; }
    // Lays the list out again from the account (after the account changed).
    void render();
    void set_unfolded(const std::string& group, bool unfolded);
    // Clicks on group headers, for tests of the folding.
    int header_clicks() const { return header_clicks_; }

private:
    struct Row {
        std::string name;
        const char* class_name;
        std::string group;  // the group a header stands for; empty for entries
    };
    std::vector<Row> rows() const;
    bool unfolded(const std::string& group) const;

    ClientShell& client_;
    MemoryNodePtr container_;
    MemoryNodePtr list_;
    std::vector<std::string> unfolded_groups_{"新的朋友", "联系人"};
    long first_row_ = 0;  // index of the first row in view
    int header_clicks_ = 0;
};

}  // namespace korvane::sim
