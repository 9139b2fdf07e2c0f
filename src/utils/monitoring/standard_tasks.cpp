#include "utils/monitoring/standard_tasks.h"

#include "utils/chat/chat_actions.h"
#include "utils/friends/friend_verification.h"
#include "utils/moments/auto_like.h"
#include "utils/moments/follow_post.h"
#include "utils/moments/timed_post.h"
#include "utils/monitoring/fast_task.h"

namespace korvane::monitoring {

MonitorTasks standard_tasks(UniformInt random) {
    if (!random) random = random_uniform_int();
    MonitorTasks tasks;
    tasks.fast = [random](flow::FlowContext& ctx, const platform::UiElement& window, int& window_counter) {
        chat::ChatActions actions(ctx);
        const FastTaskEnv env{ctx.settings, random, template_reply_source(ctx.settings, ctx.log_sink)};
        check_for_target_feature_fast(window, window_counter, actions, env);
    };
    tasks.friend_request = [](flow::FlowContext& ctx, const platform::UiElement&) {
        friends::FriendVerification(ctx).friend_request_step();
        return ctx.stop_requested() ? StepOutcome::EndSlowTask : StepOutcome::Continue;
    };
    tasks.auto_like = moments::auto_like_step;
    const moments::RandomInt gaps = [random](int low, int high) { return static_cast<int>(random(low, high)); };
    tasks.timed_post = [gaps](flow::FlowContext& ctx, const platform::UiElement&) {
        return moments::timed_post_step(ctx, gaps);
    };
    tasks.follow_posting = [gaps](flow::FlowContext& ctx, const platform::UiElement&) {
        return moments::follow_posting_step(ctx, gaps);
    };
    return tasks;
}

}  // namespace korvane::monitoring
