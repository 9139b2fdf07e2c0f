#include "utils/monitoring/monitor_steps.h"

#include <stdexcept>

#include "utils/friends/friend_verification.h"
#include "utils/moments/auto_like.h"
#include "utils/moments/follow_post.h"
#include "utils/moments/timed_post.h"

namespace korvane::monitoring {

namespace keys = settings::keys;

namespace {

// What posting reads: the next post from the database, its pictures from the image folder.
std::vector<StepFile> posting_files() {
    return {{"朋友圈数据文件", &keys::circle_database, FileKind::Moments},
            {"朋友圈图片保存", &keys::image_save, FileKind::ImageFolder}};
}

const std::vector<std::string> kPublishSurface = {"main-window",    "moments-button", "moments-window",   "moments-toolbar",
                                                  "moments-close",  "moments-post",   "publish-panel",    "post-box",
                                                  "visibility-button"};

}  // namespace

MonitorStep& MonitorSteps::at(const settings::Flag& setting) {
    for (MonitorStep& s : steps)
        if (s.setting->key() == setting.key()) return s;
    throw std::logic_error("no monitoring step is switched by " + std::string(setting.key()));
}

const MonitorStep& MonitorSteps::at(const settings::Flag& setting) const {
    return const_cast<MonitorSteps&>(*this).at(setting);
}

MonitorSteps standard_steps(UniformInt random) {
    if (!random) random = random_uniform_int();
    const moments::RandomInt gaps = [random](int low, int high) { return static_cast<int>(random(low, high)); };
    MonitorSteps registry;
    registry.steps = {
        {Cadence::Fast, &keys::auto_reply, "自动回复", "",
         {{"回复模板", &keys::reply_message_file, FileKind::Replies}},
         "监控", {"main-window", "chats-button", "chat-list", "sticky-folder", "message-list"},
         [random](flow::FlowContext& ctx, const platform::UiElement& window, int& window_counter) {
             check_for_target_feature_fast(ctx, window, window_counter, random);
             return StepOutcome::Continue;
         }},
        {Cadence::Slow, &keys::auto_friend, "自动通过好友", ">> 未勾选自动验证好友，跳过...",
         {{"验证规则文件", &keys::auto_pass_friend, FileKind::Rules}},
         "好友验证",
         {"main-window", "contacts-button", "splitter", "contact-list", "request-head", "go-verify", "verify-window",
          "verify-confirm", "more-button", "remark-dialog", "remark-field", "tags-button", "description-field",
          "remark-done", "tag-picker", "tag-list", "tag-search", "picked-tag"},
         [](flow::FlowContext& ctx, const platform::UiElement&, int&) {
             friends::FriendVerification(ctx).friend_request_step();
             return ctx.stop_requested() ? StepOutcome::EndSlowTask : StepOutcome::Continue;
         }},
        {Cadence::Slow, &keys::auto_like, "自动点赞", ">> 未勾选自动点赞，跳过检查...", {},
         "朋友圈",
         {"main-window", "moments-button", "moments-window", "moments-toolbar", "moments-close", "moments-list",
          "moments-refresh", "like-menu", "like-button"},
         [](flow::FlowContext& ctx, const platform::UiElement& window, int&) { return moments::auto_like_step(ctx, window); }},
        {Cadence::Slow, &keys::timed_post, "定时发圈", ">> 未勾选定时发朋友圈，跳过检查...", posting_files(),
         "朋友圈", kPublishSurface,
         [gaps](flow::FlowContext& ctx, const platform::UiElement&, int&) { return moments::timed_post_step(ctx, gaps); }},
        {Cadence::Slow, &keys::follow_friend, "跟圈", ">>未勾选朋友圈跟圈，跳过检查...", posting_files(),
         "朋友圈", kPublishSurface,
         [gaps](flow::FlowContext& ctx, const platform::UiElement&, int&) {
             return moments::follow_posting_step(ctx, gaps);
         }},
    };
    return registry;
}

}  // namespace korvane::monitoring
