#include "sim/scenario.h"

namespace korvane::sim::scenario {

Account account(const std::string& nickname, const std::string& wechat_id) {
    Account a;
    a.nickname = nickname;
    a.wechat_id = wechat_id;
    return a;
}

SimChat person(const std::string& name, const std::vector<std::string>& unread, const std::vector<std::string>& read,
               const std::string& time) {
    SimChat c;
    c.name = name;
    c.time = time;
    c.history.push_back(SimMessage::time("09:41"));
    for (const auto& t : read) c.history.push_back(SimMessage::text_from(t));
    for (const auto& t : unread) c.history.push_back(SimMessage::text_from(t));
    c.unread = static_cast<int>(unread.size());
    return c;
}

SimChat group(const std::string& name, std::vector<std::string> members, bool needs_invite,
              const std::vector<std::string>& read) {
    SimChat c;
    c.name = name;
    c.group = true;
    c.members = std::move(members);
    c.invite_needs_confirm = needs_invite;
    for (const auto& t : read) c.history.push_back(SimMessage::text_from(t));
    return c;
}

SimChat official(const std::string& name, const std::string& kind, const std::vector<std::string>& unread) {
    SimChat c = person(name, unread, {});
    c.account_kind = kind;
    return c;
}

SimContact contact(const std::string& name, const std::string& wechat_id, const std::string& region) {
    SimContact c;
    c.name = name;
    c.nickname = name;
    c.wechat_id = wechat_id;
    c.region = region;
    return c;
}

FriendRequest friend_request(const std::string& name, const std::string& message) {
    return FriendRequest{name, message, false};
}

MomentsPost post(const std::string& author, const std::string& text, std::vector<std::string> pictures,
                 const std::string& time) {
    MomentsPost p;
    p.author = author;
    p.text = text;
    p.pictures = std::move(pictures);
    p.time = time;
    return p;
}

FriendAlbum album(const std::string& owner, std::vector<MomentsPost> posts) {
    return FriendAlbum{owner, std::move(posts)};
}

}  // namespace korvane::sim::scenario
