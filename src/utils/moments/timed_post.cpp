#include "utils/moments/timed_post.h"

#include <cstdio>

#include "utils/automation/weixin_surface.h"
#include "utils/core/utf8.h"
#include "utils/moments/moments_database.h"
#include "utils/moments/moments_window.h"
#include "utils/moments/publish.h"
#include "utils/settings/setting_keys.h"

namespace korvane::moments {

using flow::StepOutcome;
using platform::Conditions;
using platform::ControlType;
using platform::UiElement;

std::string clock_text(const platform::LocalTime& t) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour % 100, t.minute % 100);
    return buf;
}

StepOutcome timed_post_step(flow::FlowContext& ctx, const RandomInt& random) {
    ctx.log(">> 👫定时发朋友圈检查中...");
    const std::string path = settings::keys::circle_database.read(ctx.settings);
    MomentsDatabase database(path, ctx.clock());
    // A row typed in by hand has no key, so its posting time could never be stamped and it
    // would go out at every time point: it gets its key before anything is chosen.
    try {
        if (const int keyed = database.fix_keys(path); keyed > 0)
            ctx.log("🔑 已为朋友圈数据库中 " + std::to_string(keyed) + " 行内容补上键: " + path);
    } catch (const formats::XlsxError& e) {
        if (!e.permission_denied()) throw;
        ctx.log("❌ 朋友圈数据库有行缺少键，但文件无法写入（可能正被 Excel 打开），本次不发表: " + path);
        return StepOutcome::EndSlowTask;
    }
    const MomentsPost post = database.read_one_post_from_excel(path, "", kNotPosted);
    if (post.text.empty() || post.image_paths.empty()) {
        // Nothing left to post: every pass would find the same until the database changes.
        ctx.log_once("❌ 未找到有效内容或图片路径");
        return StepOutcome::EndSlowTask;
    }
    const std::string times = settings::keys::post_time.read_trimmed(ctx.settings);
    if (times.empty()) {
        ctx.log("定时发朋友圈未设置时间，请重新配置...");
        return StepOutcome::Continue;
    }
    for (const std::string& piece : utf8::split(times, "|")) {
        if (ctx.stopped_with_line()) return StepOutcome::EndSlowTask;
        const std::string point = utf8::trim(piece);
        if (clock_text(ctx.clock().local_now()) != point) {
            ctx.log("定时发朋友圈未到时间点:" + point);
            continue;
        }
        ctx.log("定时发朋友圈已勾选，时间点:" + point);
        if (!CirclePublisher(ctx, random).publish_circle(post.text, post.image_paths, post.key)) continue;
        ctx.log("本次定时发朋友圈任务完成...");
        close_moments_window(UiElement::desktop_root(ctx.desktop)
                                 .find_first(ControlType::Window, Conditions::by_name(weixin::kMomentsWindowName), 1));
        return StepOutcome::Continue;
    }
    return StepOutcome::Continue;
}

}  // namespace korvane::moments
