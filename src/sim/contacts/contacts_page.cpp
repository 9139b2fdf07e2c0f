#include "sim/contacts/contacts_page.h"

#include <algorithm>

namespace korvane::sim {

using platform::ControlType;

namespace {
constexpr long kLeft = 60, kRight = 250, kTop = 60, kBottom = 758, kRow = 50;
}  // namespace

void ContactsPage::show() {
    if (container_) return;
    container_ = client_.window()->add_child(NodeProps{"", "mmui::StickyHeaderRecyclerListView", "",
                                                       ControlType::Group, client_.at(kLeft, kTop, kRight, kBottom)});
    container_->add_child(NodeProps{"通讯录管理", "mmui::ContactsCellMangerBtnView", "", ControlType::Button,
                                    client_.at(kLeft, kTop, kRight, kTop + 40)});
    list_ = container_->add_child(
        NodeProps{"通讯录", "mmui::XTableView", "", ControlType::List, client_.at(kLeft, kTop + 40, kRight, kBottom)});
    list_->on_key([this](MemoryNode&, platform::Key key, unsigned) {
        if (key == platform::Key::PageUp) first_row_ = std::max(0L, first_row_ - 13);
        if (key == platform::Key::PageDown) first_row_ += 13;
        render();
        return true;
    });
    render();
}

void ContactsPage::hide() {
    if (container_) container_->remove();
    container_.reset();
    list_.reset();
}

bool ContactsPage::unfolded(const std::string& group) const {
    return std::find(unfolded_groups_.begin(), unfolded_groups_.end(), group) != unfolded_groups_.end();
}

void ContactsPage::set_unfolded(const std::string& group, bool on) {
    unfolded_groups_.erase(std::remove(unfolded_groups_.begin(), unfolded_groups_.end(), group),
                           unfolded_groups_.end());
    if (on) unfolded_groups_.push_back(group);
    render();
}

std::vector<ContactsPage::Row> ContactsPage::rows() const {
    Account& account = client_.account();
    std::vector<Row> out;
    out.push_back({"新的朋友", kHeaderClass, "新的朋友"});
    if (unfolded("新的朋友"))
        for (const FriendRequest& r : account.friend_requests)
            out.push_back({r.name + " " + r.message + (r.accepted ? " 已添加" : " 等待验证"), kEntryClass, ""});
    out.push_back({"联系人", kHeaderClass, "联系人"});
    if (unfolded("联系人"))
        for (const SimContact& c : account.contacts)
            if (!c.deleted) out.push_back({c.name, kEntryClass, ""});
    return out;
}

void ContactsPage::render() {
    if (!list_) return;
    for (const MemoryNodePtr& child : list_->memory_children()) child->remove();
    const std::vector<Row> all = rows();
    first_row_ = std::min<long>(first_row_, std::max<long>(0, static_cast<long>(all.size()) - 1));
    long top = kTop + 40;
    for (std::size_t i = static_cast<std::size_t>(first_row_); i < all.size() && top + kRow <= kBottom; ++i) {
        const Row row = all[i];
        MemoryNodePtr cell = list_->add_child(
            NodeProps{row.name, row.class_name, "", ControlType::ListItem, client_.at(kLeft, top, kRight, top + kRow)});
        if (!row.group.empty()) {
            cell->on_click([this, group = row.group](MemoryNode&, platform::MouseButton) {
                ++header_clicks_;
                set_unfolded(group, !unfolded(group));
            });
        }
        top += kRow;
    }
}

}  // namespace korvane::sim
