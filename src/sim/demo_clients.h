#pragma once
// The demo clients' data: a few people with unread messages that the demo reply template
// (demo/自动回复响应设置.csv) answers with a text, a file and a group invitation, an official
// account that is never answered, a group to invite into, friends, friend requests that the
// demo rules (demo/自动验证规则配置.csv) accept and file, and friends' albums with pictures
// to collect and follow.

#include "sim/account.h"

namespace korvane::sim {

// The account of the n-th demo client (0 for the first), with its chats and friends.
Account demo_account(int n);
// Whether the demo's first client folds its pinned chats away (the second does).
bool demo_pins_folded(int n);
// The albums of two friends who have a chat with the n-th demo client: the first has 8
// posts (a few pages), the second 2.
std::vector<FriendAlbum> demo_albums(int n);

}  // namespace korvane::sim
