#pragma once
// The fast task of the monitoring loop for one main window: scan the chat list for unread
// chats, collect each chat's unread messages and answer them from the reply template, or
// forward them into the sync groups in batches with random pauses.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui_element.h"
#include "utils/chat/chat_actions.h"
#include "utils/flow/flow_context.h"

namespace korvane::monitoring {

using platform::UiElement;

// A whole number drawn uniformly from [lo, hi].
using UniformInt = std::function<long(long lo, long hi)>;
UniformInt seeded_uniform_int(std::uint32_t seed);
UniformInt random_uniform_int();

inline constexpr int kChatListTopAttempts = 10;
inline constexpr int kCollectScrollAttempts = 10;
inline constexpr double kChatListScrollWait = 0.3;
inline constexpr double kCollectScrollWait = 0.5;
inline constexpr int kVisibleScrollAttempts = 3;
// What an opened chat may take to show. Longer than the 2 s once waited after clicking its
// entry: a client slowed down draws a chat later, and a chat not drawn in time is skipped
// unanswered. A quick client costs nothing more.
inline constexpr double kChatOpenTimeout = 4.0;
inline constexpr long kBlankClickX = 150;  // a point of the chat-list column of a placed window
inline constexpr long kBlankClickY = 700;

// Clicks the chat list's blank point below its entries, unless an entry lies there.
void click_blank_of_chat_list(chat::ChatActions& actions, const UiElement& window, const UiElement& chat_list);

// window_counter is the loop's per-tick counter: the chat-list button is clicked only while
// it is below 3, and an unread chat sets it back to 0. The context's served window is set to
// `window` first; random draws the group-sync pauses. Answers come from the reply template,
// read afresh at every lookup.
void check_for_target_feature_fast(flow::FlowContext& ctx, const UiElement& window, int& window_counter,
                                   const UniformInt& random);

}  // namespace korvane::monitoring
