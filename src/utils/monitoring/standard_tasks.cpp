#include "utils/monitoring/standard_tasks.h"

#include "utils/chat/chat_actions.h"
#include "utils/monitoring/fast_task.h"

namespace korvane::monitoring {

MonitorTasks standard_tasks() {
    MonitorTasks tasks;
    tasks.fast = [](MonitorContext& ctx, const platform::UiElement& window) {
        chat::ChatActions actions(ctx.desktop, ctx.stop_flag, ctx.log_sink, ctx.request_stop_tasks);
        const FastTaskEnv env{ctx.settings, random_uniform_int(), template_reply_source(ctx.settings, ctx.log_sink)};
        check_for_target_feature_fast(window, ctx.t, actions, env);
    };
    return tasks;
}

}  // namespace korvane::monitoring
