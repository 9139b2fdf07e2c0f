#include "sim/chat_client.h"

#include <algorithm>

#include "platform/clock.h"
#include "sim/chat_list.h"
#include "sim/chat_panel.h"
#include "sim/forward_dialog.h"
#include "sim/group_panel.h"
#include "sim/message_list.h"
#include "sim/search_panel.h"

namespace korvane::sim {

using platform::ControlType;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace {
bool has_button(const MemoryNodePtr& node, const std::string& name) {
    for (const auto& child : node->memory_children()) {
        if (child->control_type() == ControlType::Button && child->name() == name) return true;
        if (has_button(child, name)) return true;
    }
    return false;
}
}  // namespace

ChatClient::ChatClient(MemoryDesktop& desktop, MemoryNodePtr main_window)
    : desktop_(desktop), window_(std::move(main_window)) {
    Lock lock(desktop_.mutex());
    add_navigation();
    list_ = std::make_unique<ChatList>(*this);
    messages_ = std::make_unique<MessageList>(*this);
    panel_ = std::make_unique<ChatPanel>(*this);
    forward_ = std::make_unique<ForwardDialog>(*this);
    group_ = std::make_unique<GroupPanel>(*this);
    // Created last: its result list lies over the chat list.
    search_ = std::make_unique<SearchPanel>(*this);
    list_->render();
}

ChatClient::~ChatClient() = default;

void ChatClient::add_navigation() {
    if (!has_button(window_, "微信")) {
        window_->add_child(NodeProps{"微信", "mmui::XTabBarItem", "", ControlType::Button, at(12, 70, 48, 106)})
            ->on_click([this](MemoryNode&, platform::MouseButton) { ++chat_list_clicks_; });
    }
    if (!has_button(window_, "通讯录"))
        window_->add_child(NodeProps{"通讯录", "mmui::XTabBarItem", "", ControlType::Button, at(12, 120, 48, 156)});
}

Rect ChatClient::at(long left, long top, long right, long bottom) const {
    // Relative to where the window stands now, so surfaces opened after a move land inside it.
    const Rect w = window_->bounding_rectangle();
    return Rect{w.left + left, w.top + top, w.left + right, w.top + bottom};
}

double ChatClient::now() const { return desktop_.clock().steady_seconds(); }

SimChat& ChatClient::add_chat(SimChat chat) {
    Lock lock(desktop_.mutex());
    chats_.push_back(std::move(chat));
    list_->render();
    return chats_.back();
}

void ChatClient::add_contact(const std::string& name) {
    Lock lock(desktop_.mutex());
    contacts_.push_back(name);
}

void ChatClient::set_pinned_folded(bool folded) {
    Lock lock(desktop_.mutex());
    list_->set_pinned_folded(folded);
}

void ChatClient::scroll_chat_list(long pixels) {
    Lock lock(desktop_.mutex());
    list_->scroll_by(pixels);
}

void ChatClient::watch_transfers() {
    desktop_.on_read([this](const MemoryNode&) { refresh_transfers(); });
}

void ChatClient::refresh_transfers() {
    if (refreshing_) return;
    refreshing_ = true;
    messages_->refresh_names();
    refreshing_ = false;
}

SimChat* ChatClient::chat(const std::string& name) {
    Lock lock(desktop_.mutex());
    auto index = index_of(name);
    return index ? &chats_[*index] : nullptr;
}

std::optional<std::string> ChatClient::open_chat_name() const {
    Lock lock(desktop_.mutex());
    if (!open_) return std::nullopt;
    return chats_[*open_].name;
}

std::optional<std::size_t> ChatClient::index_of(const std::string& name) const {
    for (std::size_t i = 0; i < chats_.size(); ++i)
        if (chats_[i].name == name) return i;
    return std::nullopt;
}

std::vector<std::string> ChatClient::known_names() const {
    std::vector<std::string> out;
    for (const auto& c : chats_) out.push_back(c.name);
    for (const auto& c : contacts_)
        if (!index_of(c)) out.push_back(c);
    return out;
}

bool ChatClient::is_contact(const std::string& name) const {
    if (auto index = index_of(name)) return !chats_[*index].group && chats_[*index].account_kind.empty();
    return std::find(contacts_.begin(), contacts_.end(), name) != contacts_.end();
}

void ChatClient::open_chat(std::size_t index) {
    group_->close();
    forward_->close();
    open_ = index;
    chats_[index].unread = 0;
    panel_->show_title(chats_[index].name);
    messages_->show(index);
    list_->render();
}

void ChatClient::deliver(std::size_t index, const SimMessage& message) {
    chats_[index].history.push_back(message);
    if (open_ == index) messages_->appended();
    list_->render();
}

void ChatClient::refresh_chat_list() { list_->render(); }

}  // namespace korvane::sim
