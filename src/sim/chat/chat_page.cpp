#include "sim/chat/chat_page.h"

#include "sim/chat/chat_list.h"
#include "sim/chat/chat_panel.h"
#include "sim/chat/forward_dialog.h"
#include "sim/chat/group_panel.h"
#include "sim/chat/message_list.h"
#include "sim/chat/search_panel.h"

namespace korvane::sim {

ChatPage::ChatPage(ClientShell& client) : ChatShell(client) {
    list_ = std::make_unique<ChatList>(*this);
    messages_ = std::make_unique<MessageList>(*this);
    panel_ = std::make_unique<ChatPanel>(*this);
    forward_ = std::make_unique<ForwardDialog>(*this);
    group_ = std::make_unique<GroupPanel>(*this);
    // Made last: its result list lies over the chat list.
    search_ = std::make_unique<SearchPanel>(*this);
    list_->render();
}

ChatPage::~ChatPage() = default;

void ChatPage::refresh() { list_->render(); }

void ChatPage::set_pinned_folded(bool folded) { list_->set_pinned_folded(folded); }

void ChatPage::scroll_chat_list(long pixels) { list_->scroll_by(pixels); }

void ChatPage::refresh_transfers() {
    if (refreshing_) return;
    refreshing_ = true;
    messages_->refresh_names();
    refreshing_ = false;
}

void ChatPage::open_chat(std::size_t index) {
    // The client loads the chat's history before it draws its messages.
    show_chat(index, reaction(kPopupDelay));
}

void ChatPage::show_chat(std::size_t index, double draw_after) {
    // Opening a chat (also from a search on another page) shows the chat page.
    client().show_page(Page::Chats);
    group_->close();
    forward_->close();
    open_ = index;
    chat_at(index).unread = 0;
    panel_->show_title(chat_at(index).name);
    messages_->show(index, draw_after);
    list_->render();
}

void ChatPage::deliver(std::size_t index, const SimMessage& message, double draw_after) {
    chat_at(index).history.push_back(message);
    if (open_ == index) messages_->appended(draw_after);
    list_->render();
    if (deliver_hook_) deliver_hook_(chat_at(index), message);
}

void ChatPage::open_forward_dialog(std::size_t chat, std::size_t message) { forward_->open(chat, message); }

bool ChatPage::forward_dialog_open() const { return forward_->is_open(); }

MemoryNodePtr ChatPage::chat_input() const { return panel_->input(); }

void ChatPage::toggle_group_panel() { group_->toggle(); }

}  // namespace korvane::sim
