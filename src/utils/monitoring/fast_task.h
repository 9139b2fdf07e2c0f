#pragma once
// The fast task of the monitoring loop for one main window: scan the chat list for unread
// chats, collect each chat's unread messages and answer them from the reply template, or
// forward them into the sync groups in batches with random pauses.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui_element.h"
#include "utils/chat/chat_actions.h"
#include "utils/core/live_settings.h"

namespace korvane::monitoring {

using platform::UiElement;

// A whole number drawn uniformly from [lo, hi].
using UniformInt = std::function<long(long lo, long hi)>;
UniformInt seeded_uniform_int(std::uint32_t seed);
UniformInt random_uniform_int();

// The reply template's answer for a message text ("" when nothing matches).
using ReplySource = std::function<std::string(const std::string& csv_path, const std::string& message_text)>;
// The operator's reply template file, read afresh at every lookup; its lines go to log.
ReplySource template_reply_source(const LiveSettings& settings, LineSink log);

struct FastTaskEnv {
    const LiveSettings& settings;
    UniformInt random;
    ReplySource reply;
};

inline constexpr int kChatListTopAttempts = 10;
inline constexpr int kCollectScrollAttempts = 10;
inline constexpr double kChatListScrollWait = 0.3;
inline constexpr double kCollectScrollWait = 0.5;
inline constexpr int kVisibleScrollAttempts = 3;
inline constexpr long kBlankClickX = 150;  // a point of the chat-list column of a placed window
inline constexpr long kBlankClickY = 700;

// Clicks the fold button of the pinned chats when it is shown.
void click_sticky_folder_button(chat::ChatActions& actions);

// window_counter is the loop's per-tick counter: the chat-list button is clicked only while
// it is below 3, and an unread chat sets it back to 0. The actions' served window is set to
// `window` first.
void check_for_target_feature_fast(const UiElement& window, int& window_counter, chat::ChatActions& actions,
                                   const FastTaskEnv& env);

}  // namespace korvane::monitoring
