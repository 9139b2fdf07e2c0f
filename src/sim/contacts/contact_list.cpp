#include "sim/contacts/contact_list.h"

#include <algorithm>

namespace korvane::sim {

using platform::ControlType;

namespace {
constexpr long kLeft = 60, kRight = 250, kTop = 60, kBottom = 758, kRow = 55;
constexpr long kListTop = kTop + 40;
}  // namespace

void ContactList::show() {
    if (container_) return;
    const MemoryNodePtr frame = page_.frame();
    container_ = frame->add_child(
        NodeProps{"", kContainerClass, "", ControlType::Group, page_.at(kLeft, kTop, kRight, kBottom)});
    container_
        ->add_child(NodeProps{"通讯录管理", kManagerButtonClass, "", ControlType::Button,
                              page_.at(kLeft, kTop, kRight, kListTop)})
        ->on_click([this](MemoryNode&, platform::MouseButton) {
            ++manager_clicks_;
            page_.open_manager();
        });
    list_ = container_->add_child(
        NodeProps{"通讯录", "mmui::XTableView", "", ControlType::List, page_.at(kLeft, kListTop, kRight, kBottom)});
    list_->on_key([this](MemoryNode&, platform::Key key, unsigned) {
        long first = first_row_;
        if (key == platform::Key::PageUp) first = std::max(0L, first - kPageRows);
        if (key == platform::Key::PageDown) first += kPageRows;
        first = std::min(first, last_first_row());
        // At an end the list does not move; otherwise it draws the page after its time.
        if (first == first_row_) return;
        first_row_ = first;
        render(page_.client().reaction(kPopupDelay));
    });
    render();
}

void ContactList::hide() {
    container_.reset();
    list_.reset();
    undrawn_.clear();
}

bool ContactList::unfolded(const std::string& group) const {
    return std::find(unfolded_groups_.begin(), unfolded_groups_.end(), group) != unfolded_groups_.end();
}

void ContactList::set_unfolded(const std::string& group, bool on) {
    unfolded_groups_.erase(std::remove(unfolded_groups_.begin(), unfolded_groups_.end(), group),
                           unfolded_groups_.end());
    if (on) unfolded_groups_.push_back(group);
    render();
}

void ContactList::scroll_to_bottom() {
    first_row_ = static_cast<long>(rows().size());
    render();
}

void ContactList::click_header(const std::string& group) {
    ++header_clicks_;
    if (group == stuck_) return;
    // The client takes its time to draw the group folded or unfolded.
    const bool on = !unfolded(group);
    unfolded_groups_.erase(std::remove(unfolded_groups_.begin(), unfolded_groups_.end(), group),
                           unfolded_groups_.end());
    if (on) unfolded_groups_.push_back(group);
    render(page_.client().reaction(kPopupDelay));
}

long ContactList::last_first_row() const {
    // The last page stays full, as a list view scrolls no further than its end.
    return std::max<long>(0, static_cast<long>(rows().size()) - kRowsInView);
}

std::vector<ContactList::Row> ContactList::rows() const {
    using Kind = ContactsSelection::Kind;
    const Account& account = page_.account();
    std::vector<Row> out;
    out.push_back({"新的朋友", kHeaderClass, "新的朋友", std::nullopt});
    if (unfolded("新的朋友"))
        for (std::size_t i = 0; i < account.friend_requests.size(); ++i) {
            const FriendRequest& r = account.friend_requests[i];
            out.push_back({r.name + " " + r.message + (r.accepted ? " 已添加" : " 等待验证"), kRequestClass, "",
                           ContactsSelection{Kind::Request, i}});
        }
    out.push_back({"群聊", kHeaderClass, "群聊", std::nullopt});
    if (unfolded("群聊"))
        for (const SimChat& c : account.chats)
            if (c.group) out.push_back({c.name, kGroupChatClass, "", std::nullopt});
    out.push_back({"联系人", kHeaderClass, "联系人", std::nullopt});
    if (unfolded("联系人"))
        for (std::size_t i = 0; i < account.contacts.size(); ++i)
            out.push_back({account.contacts[i].name, kContactClass, "", ContactsSelection{Kind::Contact, i}});
    return out;
}

void ContactList::render(double redraw) {
    if (!list_) return;
    // The rows on screen stand until the new ones show; a page not yet drawn is dropped for
    // the newer one, so two pages never show at once.
    const double now = page_.client().desktop().clock().steady_seconds();
    const bool drawing = now < drawn_at_;
    for (const MemoryNodePtr& row : list_->memory_children()) {
        const bool undrawn = drawing && std::find(undrawn_.begin(), undrawn_.end(), row) != undrawn_.end();
        if (redraw > 0 && row->is_alive() && !undrawn)
            row->disappear_after(redraw);
        else
            list_->remove_child(row);
    }
    undrawn_.clear();
    drawn_at_ = now + redraw;
    const std::vector<Row> all = rows();
    first_row_ = std::min(first_row_, last_first_row());
    long top = kListTop;
    for (std::size_t i = static_cast<std::size_t>(first_row_); i < all.size() && top + kRow <= kBottom; ++i) {
        const Row& row = all[i];
        MemoryNodePtr cell = list_->add_child(
            NodeProps{row.name, row.class_name, "", ControlType::ListItem, page_.at(kLeft, top, kRight, top + kRow)});
        if (redraw > 0) {
            cell->appear_after(redraw);
            undrawn_.push_back(cell);
        }
        if (!row.group.empty())
            cell->on_click([this, group = row.group](MemoryNode&, platform::MouseButton) { click_header(group); });
        else if (row.selects)
            cell->on_click([this, s = *row.selects](MemoryNode&, platform::MouseButton) { page_.select(s); });
        top += kRow;
    }
}

}  // namespace korvane::sim
