#include "utils/moments/follow_post.h"

#include "utils/automation/weixin_surface.h"
#include "utils/core/utf8.h"
#include "utils/moments/album_collect.h"
#include "utils/moments/publish.h"
#include "utils/settings/setting_keys.h"

namespace korvane::moments {

using flow::StepOutcome;
using platform::Conditions;
using platform::ControlType;
using platform::UiElement;

StepOutcome follow_posting_step(flow::FlowContext& ctx, const RandomInt& random) {
    ctx.log(">> 👫朋友圈跟圈检查中...");
    const std::string friends = settings::keys::follow_friend_edit.read_trimmed(ctx.settings);
    for (const std::string& name : utf8::split(friends, "|")) {
        if (ctx.stopped_with_line()) return StepOutcome::EndSlowTask;
        ctx.log("跟圈已勾选，正在检查..." + name);
        const std::optional<CollectedPost> post = collect_friend_circle(ctx, name, 1);
        // A stop during the collection, which does not test it, is answered before a post.
        if (ctx.stopped_with_line()) return StepOutcome::EndSlowTask;
        if (!post || post->empty()) continue;
        if (!has_pictures(post->image_paths)) {
            ctx.log("❌ 这条新圈没有图片，不能转发（纯文字朋友圈不能自动发表）");
            continue;
        }
        ctx.log("🔨 开始转发这条新圈");
        CirclePublisher(ctx, random).publish_circle(post->text, post->image_paths, post->key);
        ctx.record(journal::kind::kFollowPost, name, post->text);
        ctx.console("✅ 转发完成，等待下一次跟圈任务");
        UiElement::desktop_root(ctx.desktop)
            .find_first(ControlType::Window, Conditions::by_name(weixin::kMomentsWindowName), 1)
            .find_first(ControlType::Button, Conditions::by_name(weixin::kMomentsCloseButton))
            .click_centre();
        return StepOutcome::EndSlowTask;
    }
    return StepOutcome::Continue;
}

}  // namespace korvane::moments
