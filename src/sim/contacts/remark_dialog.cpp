#include "sim/contacts/remark_dialog.h"

#include <algorithm>
#include <set>

namespace korvane::sim {

using platform::ControlType;

namespace {
const char* const kCreateTag = "创建新标签";
const char* const kTagChipClass = "mmui::TagChipView";
constexpr long kChipWidth = 70;
}  // namespace

RemarkDialog::RemarkDialog(ContactsShell& page)
    : page_(page),
      tags_([this](NodeProps props) { return dialog_->add_child(props); },
            [this](const std::string& query) { return tag_candidates(query); },
            [](const std::set<std::string>&) {}) {
    tags_.on_toggle([this](const std::string& tag, bool picked) { tag_toggled(tag, picked); });
    tags_.on_search([this] { settle_pick(); });
}

void RemarkDialog::close_menu() {
    if (menu_) menu_->remove();
    menu_.reset();
}

void RemarkDialog::open_menu(std::size_t contact, long x, long y) {
    close_menu();
    const char* const entries[] = {"设置备注和标签", "把他推荐给朋友", "设为星标朋友", "删除联系人"};
    // Laid out at 100 % scaling: a padding above the first entry, as menus have.
    const ClientShell& client = page_.client();
    const long width = client.scaled(180), row = client.scaled(kMenuRow), top = y + client.scaled(kMenuPadding);
    menu_ = page_.client().open_popup(NodeProps{"", "mmui::XMenuView", "", ControlType::Menu,
                                                Rect{x, y, x + width, top + row * 4}},
                                                kPopupDelay);
    // A pop-up menu stands above every window, the served one (raised always-on-top) included.
    page_.client().desktop().set_topmost(menu_->native_window_handle(), true);
    for (long i = 0; i < 4; ++i) {
        const MemoryNodePtr entry = menu_->add_child(NodeProps{entries[i], "mmui::XMenuItemView", "", ControlType::MenuItem,
                                                               Rect{x, top + i * row, x + width, top + (i + 1) * row}});
        entry->on_click([this, contact, i](MemoryNode&, platform::MouseButton) {
            close_menu();
            if (i == 0) open(contact);
        });
    }
}

void RemarkDialog::open(std::size_t contact) {
    close();
    contact_ = contact;
    const SimContact& c = page_.account().contacts.at(contact);
    picked_ = c.tags;
    dialog_ = page_.window()->add_child(
        NodeProps{"设置备注和标签", "mmui::ContactRemarkWindow", "", ControlType::Window, page_.at(150, 80, 550, 640)});
    dialog_->add_child(NodeProps{"备注名", "mmui::XTextView", "", ControlType::Text, page_.at(170, 95, 530, 115)});
    remark_ = dialog_->add_child(
        NodeProps{"修改备注名", "mmui::XLineEdit", "", ControlType::Edit, page_.at(170, 120, 530, 150)});
    remark_->assign_value(c.remark);
    dialog_->add_child(NodeProps{"标签", "mmui::XTextView", "", ControlType::Text, page_.at(170, 160, 230, 178)});
    tag_field_ = dialog_->add_child(NodeProps{"", "mmui::XView", "", ControlType::Group, page_.at(240, 158, 530, 178)});
    pending_.reset();
    show_picked_tags();
    dialog_->add_child(NodeProps{"修改标签", "mmui::XOutlineButton", "", ControlType::Button, page_.at(170, 180, 530, 210)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { toggle_picker(); });
    description_ = dialog_->add_child(
        NodeProps{"修改描述", "mmui::XTextEdit", "", ControlType::Edit, page_.at(170, 240, 530, 300)});
    description_->assign_value(c.description);
    dialog_->add_child(NodeProps{"完成", "mmui::XOutlineButton", "", ControlType::Button, page_.at(350, 590, 430, 620)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { finish(); });
    dialog_->add_child(NodeProps{"取消", "mmui::XOutlineButton", "", ControlType::Button, page_.at(440, 590, 520, 620)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { close(); });
}

void RemarkDialog::close() {
    pending_.reset();
    tags_.close();
    if (dialog_) dialog_->remove();
    dialog_.reset();
    remark_.reset();
    description_.reset();
    tag_field_.reset();
}

void RemarkDialog::toggle_picker() {
    settle_pick();
    if (tags_.is_open()) {
        tags_.close();
        return;
    }
    // Below the button, so the button stays clickable while the picker is open.
    const Rect r = page_.at(170, 255, 530, 580);
    PickerLayout layout;
    layout.window = {"Weixin", "mmui::TagPickerWindow", "", ControlType::Window, page_.at(170, 212, 530, 585)};
    layout.search = {"搜索", "mmui::XLineEdit", "", ControlType::Edit, page_.at(180, 218, 520, 248)};
    layout.results = {"", "mmui::XTableView", "", ControlType::List, r};
    layout.rows_fill(r);
    layout.row_height = 35;
    layout.row_type = ControlType::ListItem;
    layout.row_class = "mmui::TagCellView";
    layout.list_when_empty = true;
    ClientShell& client = page_.client();
    layout.show_after = client.reaction(kPopupDelay);
    layout.lookup = [&client] { return client.reaction(kPopupDelay); };
    tags_.open(layout, std::set<std::string>(picked_.begin(), picked_.end()));
}

std::vector<PickerCandidate> RemarkDialog::tag_candidates(const std::string& query) const {
    std::vector<PickerCandidate> out;
    bool exact = false;
    for (const std::string& tag : page_.account().tags) {
        if (tag.find(query) == std::string::npos) continue;
        out.push_back({tag, false, ""});
        exact = exact || tag == query;
    }
    if (!query.empty() && !exact) out.push_back({std::string(kCreateTag) + "\"" + query + "\"", false, query});
    return out;
}

void RemarkDialog::tag_toggled(const std::string& tag, bool picked) {
    settle_pick();
    const double delay = page_.client().reaction(kPopupDelay);
    pending_ = PendingPick{tag, picked, page_.client().desktop().clock().steady_seconds() + delay};
    // The field shows the change once the client has taken the click.
    if (picked) {
        const long left = tag_field_->bounding_rectangle().left + page_.client().scaled(kChipWidth) *
                                                                      static_cast<long>(picked_.size());
        const Rect field = tag_field_->bounding_rectangle();
        tag_field_
            ->add_child(NodeProps{tag, kTagChipClass, "", ControlType::Text,
                                  Rect{left, field.top, left + page_.client().scaled(kChipWidth), field.bottom}})
            ->appear_after(delay);
        return;
    }
    for (const MemoryNodePtr& chip : tag_field_->memory_children())
        if (chip->name() == tag) chip->disappear_after(delay);
}

void RemarkDialog::settle_pick() {
    if (!pending_) return;
    const PendingPick pick = *pending_;
    pending_.reset();
    if (page_.client().desktop().clock().steady_seconds() < pick.taken_at) {
        tags_.untoggle(pick.tag, pick.picked);
        show_picked_tags();
        return;
    }
    std::vector<std::string>& tags = page_.account().tags;
    if (std::find(tags.begin(), tags.end(), pick.tag) == tags.end()) tags.push_back(pick.tag);  // created
    picked_.erase(std::remove(picked_.begin(), picked_.end(), pick.tag), picked_.end());
    if (pick.picked) picked_.push_back(pick.tag);
}

void RemarkDialog::show_picked_tags() {
    for (const MemoryNodePtr& chip : tag_field_->memory_children()) chip->remove();
    const Rect field = tag_field_->bounding_rectangle();
    long left = field.left;
    const long width = page_.client().scaled(kChipWidth);
    for (const std::string& tag : picked_) {
        tag_field_->add_child(NodeProps{tag, kTagChipClass, "", ControlType::Text, Rect{left, field.top, left + width, field.bottom}});
        left += width;
    }
}

void RemarkDialog::finish() {
    settle_pick();
    Account& account = page_.account();
    SimContact& c = account.contacts.at(contact_);
    c.remark = remark_->value();
    if (!c.remark.empty()) c.name = c.remark;
    c.tags = picked_;
    c.description = description_->value();
    account.record.filed.push_back({c.nickname, c.remark, c.tags, c.description});
    const std::size_t contact = contact_;
    close();
    page_.contact_changed(contact);
}

}  // namespace korvane::sim
