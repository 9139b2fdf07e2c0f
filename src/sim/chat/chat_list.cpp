#include "sim/chat/chat_list.h"

#include <algorithm>

namespace korvane::sim {

using platform::ControlType;
using platform::Key;

namespace {
constexpr long kTop = 60, kBottom = 758, kLeft = 60, kRight = 300;
constexpr long kTopCell = 10;
constexpr long kEntryHeight = 64;
constexpr long kPage = kBottom - kTop - kEntryHeight;
}  // namespace

ChatList::ChatList(ChatShell& client) : client_(client) {
    const MemoryNodePtr w = client_.window();
    list_ = w->add_child(NodeProps{"会话", "mmui::XTableView", "session_list", ControlType::List,
                                   client_.at(kLeft, kTop, kRight, kBottom)});
    list_->on_key([this](MemoryNode&, Key key, unsigned) {
        if (key == Key::PageUp) scroll_by(-kPage);
        if (key == Key::PageDown) scroll_by(kPage);
    });
    list_->on_wheel([this](MemoryNode&, int delta) { scroll_by(-delta); });
    list_->on_click([this](MemoryNode& target, platform::MouseButton) {
        if (auto index = chat_of(target)) client_.open_chat(*index);
    });
}

std::vector<std::size_t> ChatList::shown_chats() const {
    std::vector<std::size_t> pinned, others;
    for (std::size_t i = 0; i < client_.chats().size(); ++i)
        (client_.chats()[i].pinned ? pinned : others).push_back(i);
    if (pinned_folded_) return others;
    pinned.insert(pinned.end(), others.begin(), others.end());
    return pinned;
}

long ChatList::content_height() const {
    return kTopCell + kEntryHeight * static_cast<long>(shown_chats().size());
}

void ChatList::scroll_by(long pixels) {
    const long most = std::max(0L, content_height() - (kBottom - kTop));
    scroll_ = std::clamp(scroll_ + pixels, 0L, most);
    render();
}

void ChatList::set_pinned_folded(bool folded) {
    pinned_folded_ = folded;
    scroll_by(0);
}

void ChatList::render() {
    const bool any_pinned = std::any_of(client_.chats().begin(), client_.chats().end(),
                                        [](const SimChat& c) { return c.pinned; });
    // The fold button exists only while pinned chats are folded away.
    if (pinned_folded_ && any_pinned && !fold_button_) {
        fold_button_ = client_.window()->add_child(NodeProps{"折叠的置顶聊天", "mmui::XButton", "bottom_sticky_folder.button",
                                                             ControlType::Button, client_.at(kLeft, kBottom - 40, kRight, kBottom)});
        fold_button_->on_click([this](MemoryNode&, platform::MouseButton) { set_pinned_folded(false); });
    } else if (!(pinned_folded_ && any_pinned) && fold_button_) {
        fold_button_->remove();
        fold_button_.reset();
    }

    // The rows in view: the blank top cell (key kTopKey) and the entries. Elements of rows
    // that stay in view are kept, as the client keeps its cells; the others are dropped.
    constexpr std::size_t kTopKey = static_cast<std::size_t>(-1);
    struct Row {
        std::size_t key;
        long top;
        long bottom;
    };
    std::vector<Row> rows;
    if (scroll_ < kTopCell) rows.push_back({kTopKey, kTop - scroll_, kTop + kTopCell - scroll_});
    const std::vector<std::size_t> shown = shown_chats();
    for (std::size_t r = 0; r < shown.size(); ++r) {
        const long top = kTop + kTopCell + kEntryHeight * static_cast<long>(r) - scroll_;
        if (top + kEntryHeight > kTop && top < kBottom) rows.push_back({shown[r], top, top + kEntryHeight});
    }
    std::map<std::size_t, MemoryNodePtr> old = std::move(elements_);
    elements_.clear();
    for (const Row& row : rows)
        if (auto it = old.find(row.key); it != old.end()) {
            elements_[row.key] = it->second;
            old.erase(it);
        }
    for (auto& [key, node] : old) node->remove();
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        const Row& row = rows[pos];
        MemoryNodePtr& node = elements_[row.key];
        const bool top_cell = row.key == kTopKey;
        if (!node)
            node = list_->insert_child(pos, NodeProps{"", top_cell ? "mmui::XTableCell" : "mmui::ChatSessionCell", "",
                                                      ControlType::ListItem, Rect{}});
        node->set_name(top_cell ? "" : client_.chats()[row.key].entry_name());
        node->set_rect(client_.at(kLeft, row.top, kRight, row.bottom));
    }
}

std::optional<std::size_t> ChatList::chat_of(const MemoryNode& element) const {
    for (const auto& [key, node] : elements_)
        if (node.get() == &element && key != static_cast<std::size_t>(-1)) return key;
    return std::nullopt;
}

}  // namespace korvane::sim
