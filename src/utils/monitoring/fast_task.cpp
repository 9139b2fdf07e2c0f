#include "utils/monitoring/fast_task.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <random>

#include "platform/clock.h"
#include "utils/automation/control_search.h"
#include "utils/automation/screen_scale.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/chat/chat_entry.h"
#include "utils/chat/sync_batches.h"
#include "utils/chat/template_answer.h"
#include "utils/monitoring/monitor_surface.h"
#include "utils/core/utf8.h"
#include "utils/flow/retry.h"
#include "utils/replies/reply_template.h"
#include "utils/settings/setting_keys.h"

namespace korvane::monitoring {

using platform::ControlType;

namespace {

UniformInt uniform_over(std::shared_ptr<std::mt19937> engine) {
    auto mutex = std::make_shared<std::mutex>();
    return [engine, mutex](long lo, long hi) {
        if (lo > hi) std::swap(lo, hi);
        std::lock_guard<std::mutex> lock(*mutex);
        return std::uniform_int_distribution<long>(lo, hi)(*engine);
    };
}

std::string first20(const std::string& s) { return utf8::substr(s, 0, 20); }

// How a scrolling scan of a list ended; no value: not yet, scroll and look again.
enum class Scan { Done, Stopped };

struct Settings {
    bool sync_group;
    std::string sync_source;
    std::string sync_keyword;
    std::string sync_list;
    long batch_size;
    long pause_min;
    long pause_max;
    std::string reply_file;

    static Settings read(const LiveSettings& s) {
        return {settings::keys::sync_group.read(s),
                settings::keys::sync_group_edit.read_trimmed(s),
                settings::keys::sync_group_keyword.read_trimmed(s),
                settings::keys::sync_group_list.read(s),
                static_cast<long>(settings::keys::sync_pause_count.read(s)),
                static_cast<long>(settings::keys::sync_pause_min.read(s)),
                static_cast<long>(settings::keys::sync_pause_max.read(s)),
                settings::keys::reply_message_file.read_trimmed(s)};
    }

    // An empty box matches nothing: an empty keyword would otherwise forward every private
    // chat into the sync groups.
    bool triggers_sync(const std::string& sender, const std::string& text) const {
        if (!sync_group) return false;
        if (!sync_source.empty() && sender == sync_source) return true;
        return !sync_keyword.empty() && text.find(sync_keyword) != std::string::npos;
    }
};

// One unread chat, from its opening to the last collected message. Returns no when the task
// for this window has to end.
class UnreadChat {
public:
    UnreadChat(const UiElement& window, chat::ChatActions& actions, const UniformInt& random)
        : window_(window), actions_(actions), random_(random), desktop_(actions.desktop()) {}

    bool handle(const UiElement& entry, const std::string& sender, long unread_count) {
        entry.click_centre();
        list_ = window_.find_first(ControlType::List, platform::Conditions{weixin::kMessageListName, {}, {}});
        // The chat is open once its entry no longer shows it unread and its messages are drawn;
        // read before that, the list is empty or still the previous chat's.
        // The last look's answers are kept. The entry is read until it shows the chat read (an
        // open chat does not turn unread again), then the list is listed until it is drawn.
        bool unread = true;
        std::vector<UiElement> drawn;
        const bool shown = flow::retry_until(
            desktop_.clock(), kChatOpenTimeout, flow::kSettlePoll, &actions_.context().stop_flag, [&] {
                if (unread) unread = still_unread(entry);
                if (unread) return false;
                drawn = list_.child_elements();
                return !drawn.empty();
            });
        // A stop cuts the wait short between looks: the entry is read again as it is now.
        if (!shown && actions_.context().stop_flag.load()) unread = still_unread(entry);
        // Still unread: the chat did not open, and the messages on show are another chat's;
        // answering them would answer the wrong one.
        if (unread) {
            actions_.log("⚠️ 点击后『" + sender + "』的聊天没有打开，本轮跳过该聊天");
            return true;
        }
        // Open but not drawn yet: scrolling an empty list makes the client load older messages
        // first, and the newest one read would be an earlier message, answered again.
        if (!shown) {
            if (actions_.stopped_with_line()) return false;
            actions_.log("⚠️ 『" + sender + "』的聊天打开后未显示消息，本轮跳过该聊天");
            return true;
        }
        list_rect_ = list_.BoundingRectangle();
        if (!collect(unread_count, std::move(drawn))) return false;
        for (std::size_t i = 0; i < collected_.size(); ++i)
            if (!answer(collected_[i], static_cast<int>(i + 1), sender)) return false;
        return true;
    }

private:
    static bool still_unread(const UiElement& entry) {
        try {
            entry.refresh();  // a found element keeps the name it was found with
            return chat::is_unread_chat_entry(entry.Name());
        } catch (const platform::ElementUnavailable&) {
            return false;  // the client drew the list anew
        }
    }

    // Reads the newest messages of the list, scrolling for more until `unread` are collected,
    // starting from the listing just read; false when a stop was answered.
    bool collect(long unread, std::vector<UiElement> listed) {
        const auto enough = [&] { return static_cast<long>(collected_.size()) >= unread; };
        if (enough()) return true;
        const std::optional<Scan> scan =
            flow::retry_times(desktop_.clock(), kCollectScrollAttempts, kCollectScrollWait, nullptr, [&]() -> std::optional<Scan> {
                if (actions_.stopped_with_line()) return Scan::Stopped;
                const std::vector<UiElement> children = listed.empty() ? list_.child_elements() : std::move(listed);
                listed.clear();
                for (auto it = children.rbegin(); it != children.rend(); ++it) {
                    if (actions_.stopped_with_line()) return Scan::Stopped;
                    const std::string name = utf8::trim(it->Name());
                    if (chat::is_time_separator(name)) continue;
                    if (std::any_of(collected_.begin(), collected_.end(),
                                    [&](const UiElement& c) { return c.same_element(*it); }))
                        continue;
                    collected_.push_back(*it);
                    actions_.log("已获取一条消息：" + first20(name));
                    if (enough()) return Scan::Done;
                }
                list_.focus();
                automation::scroll_screen(list_, "down", 1);
                return std::nullopt;
            });
        return scan != Scan::Stopped;
    }

    bool make_visible(const UiElement& message, int i) {
        for (int scrolls = 0;; ++scrolls) {
            const auto seen = automation::safe_click(message, list_rect_, 0, 0, automation::ClickButton::NoClick, true);
            if (seen.done) {
                actions_.log("✅ 已看到消息" + std::to_string(i));
                return true;
            }
            if (scrolls >= kVisibleScrollAttempts) {
                actions_.log("⚠️ 未能看到消息" + std::to_string(i) + "，尝试" + std::to_string(kVisibleScrollAttempts) +
                             "次后仍未找到");
                return false;
            }
            actions_.log("⚠️ 未能看到消息" + std::to_string(i) + "：" + first20(message.Name()) + "，可能需要翻页");
            desktop_.move_pointer(automation::ScreenScale::of(window_).offset({list_rect_.left, list_rect_.top}, 100, 100));
            // Towards the message: newer content when it lies below the band, older when above.
            // Scrolling only towards newer content would leave every collected message that
            // lies above the band (a chat with more than a screen of unread messages) unanswered.
            const bool above = seen.y <= list_rect_.top + 40;
            automation::scroll_screen(list_, above ? "down" : "up", 5, "mouse");
        }
    }

    bool answer(const UiElement& message, int i, const std::string& sender) {
        if (actions_.stopped_with_line()) return false;
        if (!make_visible(message, i)) return false;
        const std::string text = utf8::trim(message.Name());
        actions_.log("发现消息" + std::to_string(i) + ":内容：" + text);

        const Settings s = Settings::read(actions_.context().settings);
        if (s.triggers_sync(sender, text)) return sync(message, text, s);
        reply(text, sender, s);
        return true;
    }

    bool sync(const UiElement& message, const std::string& text, const Settings& s) {
        actions_.log(">>>> 👣 触发群同步： 「" + text + "」");
        const auto batches = chat::make_batches(chat::split_sync_targets(s.sync_list), s.batch_size);
        if (!actions_.sync_group_messages(message, text).value_or(false)) return true;
        for (std::size_t b = 0; b < batches.size(); ++b) {
            if (actions_.stopped_with_line()) return false;
            actions_.log("📤 正在转发第 " + std::to_string(b + 1) + " 批，共 " + std::to_string(batches[b].size()) +
                         " 个");
            const std::optional<bool> forwarded = actions_.forward_message(batches[b]);
            std::string groups;
            for (const auto& g : batches[b]) groups += (groups.empty() ? "" : "、") + g;
            actions_.context().record(journal::kind::kForward, groups, text,
                                      forwarded.value_or(false) ? journal::Outcome::Done : journal::Outcome::Failed,
                                      !forwarded ? "已停止" : *forwarded ? "" : "转发对话框没有搜索框");
            if (b + 1 == batches.size()) break;
            // The pause blocks the whole loop for minutes; a stop ends it within a second.
            const long minutes = random_(s.pause_min, s.pause_max);
            actions_.log("⏳ 等待 " + std::to_string(minutes) + " 分钟后继续下一批...");
            if (!actions_.context().pause(static_cast<double>(minutes) * 60.0)) {
                actions_.stopped_with_line();
                return false;
            }
            if (!actions_.sync_group_messages(message, text).value_or(false)) break;
        }
        return true;
    }

    void reply(const std::string& text, const std::string& sender, const Settings& s) {
        const bool strict = settings::keys::strict_matching.read(actions_.context().settings);
        const std::string answer =
            replies::get_reply_from_csv(s.reply_file, text, replies::ReplyMode::Simple, strict, actions_.context().log_sink).answer;
        if (answer.empty()) {
            actions_.log("👤 未触发模版回复或群同步，忽略...");
            return;
        }
        actions_.log(">>>> 👤 触发模版响应： 「" + answer + "」");
        const chat::TemplateAction action = chat::parse_template_answer(answer);
        switch (action.kind) {
            case chat::TemplateAction::Kind::InviteIntoGroup:
                actions_.log("加群申请 「" + action.value + "」");
                actions_.add_friend_into_group(action.value, sender);
                break;
            case chat::TemplateAction::Kind::SendFile:
                actions_.log("附件发送 「" + action.value + "」");
                actions_.send_attachment(action.value, sender);
                break;
            case chat::TemplateAction::Kind::SendText:
                actions_.log("回复信息 「" + action.value + "」");
                actions_.send_message(action.value);
                break;
            case chat::TemplateAction::Kind::None:
                return;
        }
        actions_.context().record(journal::kind::kReply, sender, answer);
    }

    const UiElement& window_;
    chat::ChatActions& actions_;
    const UniformInt& random_;
    platform::Desktop& desktop_;
    UiElement list_;
    platform::Rect list_rect_;
    std::vector<UiElement> collected_;
};

}  // namespace

UniformInt seeded_uniform_int(std::uint32_t seed) { return uniform_over(std::make_shared<std::mt19937>(seed)); }

UniformInt random_uniform_int() { return uniform_over(std::make_shared<std::mt19937>(std::random_device{}())); }

namespace {

platform::ElementQuery lookup(std::optional<ControlType> type, platform::Conditions conditions) {
    return platform::ElementQuery{type, std::move(conditions), std::nullopt};
}

// What a fast pass looks for in the window, all answered by one search.
const platform::ElementQuery kChatButton = lookup(ControlType::Button, platform::Conditions::by_name(weixin::kChatListButton));
const platform::ElementQuery kStickyById = lookup(std::nullopt, platform::Conditions::by_automation_id(kStickyFolderId));
const platform::ElementQuery kStickyByName = lookup(std::nullopt, platform::Conditions::by_name(kStickyFoldCell));
const platform::ElementQuery kSearchByClass = lookup(std::nullopt, platform::Conditions::by_class(weixin::kSearchBoxClass));
const platform::ElementQuery kSearchByName = lookup(std::nullopt, platform::Conditions::by_name(weixin::kSearchBoxName));
const platform::ElementQuery kChatList = lookup(std::nullopt, platform::Conditions::by_name(weixin::kChatListName));

// The first answer of the first lookup that has one.
std::optional<UiElement> first_found(const std::vector<UiElement>& found,
                                     std::initializer_list<const platform::ElementQuery*> lookups) {
    for (const platform::ElementQuery* l : lookups)
        if (auto e = automation::found_by(found, *l)) return e;
    return std::nullopt;
}

void click_sticky_folder(chat::ChatActions& actions, const std::optional<UiElement>& button) {
    if (!button) {
        // No folded sticky chats is the normal state of most clients.
        actions.context().log_once("❌ 未找到底部的折叠置顶聊天按钮");
        return;
    }
    const platform::Rect r = button->BoundingRectangle();
    if (r.left > 0 && r.top > 0) {
        button->click_centre();
        return;
    }
    actions.log("⚠️ 找到按钮但未显示（位置：" + std::to_string(r.left) + ", " + std::to_string(r.top) + "）");
}

// A search that an earlier step typed and left (it failed before picking a result) keeps its
// results over the chat list, where the clicks on the entries would land on them instead.
void clear_left_search(chat::ChatActions& actions, const std::optional<UiElement>& box) {
    if (!box) return;
    try {
        if (box->Value().empty()) return;
    } catch (const platform::ElementUnavailable&) {
        return;
    }
    box->set_text_value("");
    actions.context().console("⚠️ 搜索框中留有上一步的文字，已清空");
}

}  // namespace

void click_blank_of_chat_list(chat::ChatActions& actions, const UiElement& window, const UiElement& chat_list) {
    // A point of the placed window (at 0, 0), which grows with the screen scaling.
    const platform::Point p = automation::ScreenScale::of(window).offset({0, 0}, kBlankClickX, kBlankClickY);
    // When the entries reach that far down, the point is an entry: a click there would open
    // that chat and clear its unread mark before it was answered. The entries stand one below
    // the other in list order, so the last one tells: the point is free below its bottom or
    // beside it (one read, not one per entry).
    const std::vector<UiElement> entries = chat_list.child_elements();
    if (!entries.empty()) {
        const platform::Rect last = entries.back().BoundingRectangle();
        if (p.y < last.bottom && p.x >= last.left && p.x < last.right) {
            actions.context().console("会话列表在 (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") 处是会话，不点击");
            return;
        }
    }
    automation::click_in_client(window, p);
}

void check_for_target_feature_fast(flow::FlowContext& ctx, const UiElement& window, int& window_counter,
                                   const UniformInt& random) {
    chat::ChatActions actions(ctx);
    actions.set_served_window(window);
    if (actions.stop_flag().load()) return;
    if (!settings::keys::auto_reply.read(ctx.settings)) return;
    if (actions.stopped_with_line()) return;
    actions.log(">>>> 📚 自动回复检查中...");

    // The pass's lookups in one search of the window. A window that shows another view than the
    // chats has no chat list until the chat button is clicked: searched again after the click.
    const std::vector<platform::ElementQuery> lookups{kChatButton, kStickyById,    kStickyByName,
                                                      kSearchByClass, kSearchByName, kChatList};
    std::vector<UiElement> found;
    try {
        found = automation::search_controls(window, lookups);
    } catch (const platform::ClientBusy&) {
        // Asked again below: the chat button's lookup waits for an answer before it gives up.
    }
    const bool chats_shown = automation::found_by(found, kChatList).has_value();
    if (window_counter < 3) {
        const auto button = automation::found_by(found, kChatButton);
        // Not found at once: the pending lookup waits for it, and fails with its line.
        (button ? *button : window.find_first(kChatButton.type, kChatButton.conditions)).click_centre();
    }
    if (!chats_shown) found = automation::search_controls(window, lookups);
    click_sticky_folder(actions, first_found(found, {&kStickyById, &kStickyByName}));
    clear_left_search(actions, first_found(found, {&kSearchByClass, &kSearchByName}));

    const auto chat_list = automation::found_by(found, kChatList);
    if (!chat_list) throw platform::ElementNotFound("element not found: List [Name=\"会话\"]");

    // The list is at its top when an entry without a name (the search row) shows.
    std::vector<UiElement> entries;
    const std::optional<Scan> top =
        flow::retry_times(actions.desktop().clock(), kChatListTopAttempts, kChatListScrollWait, nullptr, [&]() -> std::optional<Scan> {
            if (actions.stopped_with_line()) return Scan::Stopped;
            entries = chat_list->child_elements();
            if (std::any_of(entries.begin(), entries.end(), [](const UiElement& e) { return utf8::trim(e.Name()).empty(); })) {
                actions.log("✅ 会话列表已回到顶部");
                return Scan::Done;
            }
            automation::scroll_screen(*chat_list, "down", 1);
            return std::nullopt;
        });
    if (top == Scan::Stopped) return;

    for (const UiElement& entry : entries) {
        if (actions.stopped_with_line()) return;
        const std::string name = entry.Name();
        if (!chat::is_unread_chat_entry(name)) continue;
        window_counter = 0;
        const auto parsed = chat::parse_chat_entry(name);
        if (!parsed) return;
        const long unread = chat::unread_count(parsed->count_part);
        actions.log("发现" + std::to_string(unread) + "条未读消息，来自" + parsed->sender + "，时间：" + parsed->time);
        if (!UnreadChat(window, actions, random).handle(entry, parsed->sender, unread)) return;
        click_blank_of_chat_list(actions, window, *chat_list);
    }
}

}  // namespace korvane::monitoring
