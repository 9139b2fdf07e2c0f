#include "sim/chat/message_list.h"

#include <algorithm>

#include "sim/chat/context_menu.h"

namespace korvane::sim {

using platform::ControlType;
using platform::Key;

namespace {
constexpr long kTop = 60, kBottom = 560, kLeft = 300, kRight = 692;
constexpr long kPadding = 10;
constexpr long kPage = kBottom - kTop - 60;
// Older messages are loaded while less than this much content lies above the view.
constexpr long kPreload = 100;
}  // namespace

MessageList::MessageList(ChatShell& client) : client_(client), menu_(std::make_unique<ContextMenu>(client)) {
    list_ = client_.window()->add_child(
        NodeProps{"消息", "mmui::RecyclerListView", "chat_message_list", ControlType::List, rect()});
    list_->on_key([this](MemoryNode&, Key key, unsigned) {
        if (key == Key::PageUp) scroll_by(kPage);
        if (key == Key::PageDown) scroll_by(-kPage);
    });
    list_->on_wheel([this](MemoryNode&, int delta) { scroll_by(delta); });
    list_->on_click([this](MemoryNode& target, platform::MouseButton button) {
        if (button != platform::MouseButton::Right || !chat_) return;
        for (std::size_t k = 0; k < items_.size(); ++k)
            if (items_[k].get() == &target &&
                client_.chats()[*chat_].history[loaded_from_ + k].kind != MessageKind::TimeSeparator) {
                menu_->open(*chat_, loaded_from_ + k, client_.desktop().pointer_position());
                return;
            }
    });
}

MessageList::~MessageList() = default;

Rect MessageList::rect() const { return client_.at(kLeft, kTop, kRight, kBottom); }

void MessageList::show(std::optional<std::size_t> chat, double draw_after) {
    list_->remove_all_children();
    items_.clear();
    chat_ = chat;
    scroll_ = 0;
    loaded_from_ = chat ? client_.chats()[*chat].history.size() : 0;
    layout();
    if (draw_after > 0)
        for (const MemoryNodePtr& item : items_) item->appear_after(draw_after);
}

void MessageList::appended(double draw_after) {
    scroll_ = 0;
    const std::size_t had = items_.size();
    layout();
    if (draw_after > 0)
        for (std::size_t k = had; k < items_.size(); ++k) items_[k]->appear_after(draw_after);
}

void MessageList::scroll_by(long pixels) {
    if (!chat_) return;
    long total = 2 * kPadding;
    for (const auto& m : client_.chats()[*chat_].history) total += m.height();
    scroll_ = std::clamp(scroll_ + pixels, 0L, std::max(0L, total - (kBottom - kTop)));
    layout();
}

long MessageList::top_of(std::size_t message) const {
    const auto& history = client_.chats()[*chat_].history;
    long above_bottom = kPadding;
    for (std::size_t k = message; k < history.size(); ++k) above_bottom += history[k].height();
    return kBottom - above_bottom + scroll_;
}

void MessageList::layout() {
    if (!chat_) return;
    const auto& history = client_.chats()[*chat_].history;
    const std::size_t loaded_to = loaded_from_ + items_.size();
    for (std::size_t k = loaded_to; k < history.size(); ++k)
        items_.push_back(list_->add_child(NodeProps{"", history[k].class_name(), "", ControlType::ListItem, Rect{}}));
    while (loaded_from_ > 0 && (items_.empty() || top_of(loaded_from_) > kTop - kPreload)) {
        --loaded_from_;
        items_.insert(items_.begin(), list_->insert_child(0, NodeProps{"", history[loaded_from_].class_name(), "",
                                                                       ControlType::ListItem, Rect{}}));
    }
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const SimMessage& m = history[loaded_from_ + k];
        const long top = top_of(loaded_from_ + k);
        const long left = m.outgoing ? kLeft + 120 : kLeft + 20;
        items_[k]->set_rect(client_.at(left, top, left + 250, top + m.height()));
    }
    refresh_names();
}

void MessageList::refresh_names() {
    if (!chat_) return;
    const auto& history = client_.chats()[*chat_].history;
    for (std::size_t k = 0; k < items_.size(); ++k)
        items_[k]->set_name(history[loaded_from_ + k].item_name(client_.now()));
}

}  // namespace korvane::sim
