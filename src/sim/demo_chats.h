#pragma once
// The demo clients' chats: a few people with unread messages that the demo reply template
// (demo/自动回复响应设置.csv) answers with a text, a file and a group invitation, an official
// account that is never answered, and a group to invite into.

#include "sim/chat_client.h"

namespace korvane::sim {

// The chats of the n-th demo client (0 for the first).
void add_demo_chats(ChatClient& client, int n);

}  // namespace korvane::sim
