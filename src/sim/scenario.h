#pragma once
// Builders of the simulated client's data, shared by the Linux demo and the end-to-end tests,
// so both set up clients the same way.

#include <string>
#include <vector>

#include "sim/account.h"

namespace korvane::sim::scenario {

Account account(const std::string& nickname, const std::string& wechat_id);

// A person's chat: a time separator, the read messages, then the unread ones.
SimChat person(const std::string& name, const std::vector<std::string>& unread = {},
               const std::vector<std::string>& read = {"早上好"}, const std::string& time = "12:30");
// A group chat; with needs_invite, adding someone sends an invitation instead.
SimChat group(const std::string& name, std::vector<std::string> members, bool needs_invite = false,
              const std::vector<std::string>& read = {"欢迎"});
// An official ("公众号") or service ("服务号") account's chat.
SimChat official(const std::string& name, const std::string& kind, const std::vector<std::string>& unread);

SimContact contact(const std::string& name, const std::string& wechat_id = "", const std::string& region = "");
FriendRequest friend_request(const std::string& name, const std::string& message);
MomentsPost post(const std::string& author, const std::string& text, std::vector<std::string> pictures = {},
                 const std::string& time = "1小时前");
FriendAlbum album(const std::string& owner, std::vector<MomentsPost> posts);

}  // namespace korvane::sim::scenario
