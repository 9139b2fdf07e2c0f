#pragma once
// The profile card a click on the friend's avatar in a chat's info panel opens: a Window
// "Weixin" inside the main window with the friend's name and, when the account has the
// friend's album, the album summary "mmui::AlbumSummary" whose button
// "mmui::XMouseEventView" opens the album (and closes the card). The card shows after a
// reaction, the summary a reaction later, as its preview loads.

#include <string>

#include "sim/chat/chat_shell.h"

namespace korvane::sim {

class ProfileCard {
public:
    explicit ProfileCard(ChatShell& client) : client_(client) {}

    void open(const std::string& friend_name);
    void close();
    bool is_open() const { return card_ != nullptr; }

private:
    ChatShell& client_;
    MemoryNodePtr card_;
};

}  // namespace korvane::sim
