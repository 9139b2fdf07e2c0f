#include "utils/moments/selected_collect.h"

#include "utils/automation/control_search.h"
#include "utils/automation/screen_scale.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/core/utf8.h"
#include "utils/moments/collection.h"
#include "utils/moments/moments_database.h"
#include "utils/moments/moments_surface.h"
#include "utils/moments/moments_window.h"
#include "utils/moments/picture_save.h"
#include "utils/moments/publish.h"
#include "utils/settings/setting_keys.h"

namespace korvane::moments {

using platform::Conditions;
using platform::ControlType;
using platform::UiElement;

namespace {
const char* const kGridPostClass = "mmui::TimelineGridImageCell";
const char* const kTextPostClass = "mmui::TimelineContentCell";
constexpr long kAvatarOffset = 45;  // from the post's top-left corner
constexpr long kFirstFullRow = 15;  // a post starting above this screen row is cut off
constexpr long kLeft = 720, kTop = 0, kWidth = 550, kHeight = 750;
constexpr double kPopUpTimeout = 1.0;

std::optional<UiElement> top_window(platform::Desktop& desktop, const std::string& name) {
    for (const UiElement& w : UiElement::desktop_root(desktop).child_elements()) {
        try {
            if (w.GetControlType() == ControlType::Window && w.Name() == name) return w;
        } catch (const platform::ElementUnavailable&) {
        }
    }
    return std::nullopt;
}

void close_button_of(const UiElement& window) {
    window.find_first(ControlType::Button, Conditions::by_name(weixin::kMomentsCloseButton)).click_centre();
}

}  // namespace

std::string get_friend_circle_name(flow::FlowContext& ctx, const UiElement& post) {
    ctx.console("从指定朋友圈获取朋友名称");
    const platform::Rect r = post.BoundingRectangle();
    const platform::Point avatar =
        automation::ScreenScale::of(post).offset({r.left, r.top}, kAvatarOffset, kAvatarOffset);
    automation::click_in_client(post, avatar);
    // The pop-up shows (up to the 1 s once waited).
    std::optional<UiElement> pop;
    wait_for_client(ctx, kPopUpTimeout, [&] {
        pop = automation::find_control(UiElement::desktop_root(ctx.desktop), std::string(kAuthorPopClass), std::nullopt,
                                       std::nullopt, automation::kDefaultSearchTimeout, 1);
        return pop.has_value();
    });
    std::string name;
    if (pop) {
        if (const auto shown = automation::find_control(*pop, std::nullopt, std::nullopt, std::string(weixin::kDisplayNameId),
                                                        automation::kDefaultSearchTimeout, 8))
            name = shown->Name();
    }
    automation::click_in_client(post, avatar);
    return name;
}

bool collect_selected_friend_circle(flow::FlowContext& ctx, const RandomInt& random) {
    if (!collection_settings_present(ctx)) return false;
    platform::Desktop& desktop = ctx.desktop;
    const std::optional<UiElement> moments = top_window(desktop, weixin::kMomentsWindowName);
    if (!moments) {
        ctx.warn(kCollectionWarningTitle, "请先进入朋友圈页面哦！");
        return false;
    }
    automation::set_windows_position(desktop, kLeft, kTop, kWidth, kHeight, weixin::kMomentsWindowName);
    automation::bring_window_to_front(*moments);
    const UiElement list = moments->find_first(ControlType::List, Conditions::by_class(kTimelineListClass));
    const std::string folder = ready_image_folder(ctx);
    MomentsDatabase database(circle_database_path(ctx), ctx.clock());
    database.report_failures_to(ctx.log_sink);

    for (const UiElement& post : list.child_elements()) {
        const std::string kind = post.ClassName();
        if (kind != kGridPostClass && kind != kTextPostClass) continue;
        if (post.BoundingRectangle().top < kFirstFullRow) {
            ctx.console("⚠️ 这条朋友圈没有完全展示，跳过 " + utf8::substr(post.Name(), 0, 20));
            continue;
        }
        const std::string author = get_friend_circle_name(ctx, post);
        const TimelinePost record = extract_info(post.Name(), author, ctx.clock().local_now(),
                                                 text_replacement(ctx));
        ctx.console("提取的朋友圈内容：{'from': '" + record.from + "', 'text': '" + record.text +
                    "', 'image_count': " + std::to_string(record.image_count) + ", 'now_time': '" + record.now_time +
                    "'}");
        if (record.text.empty() || record.image_count == 0 || database.check_unique_content(record.text)) {
            ctx.console("⚠️ 跳过空内容或图片缺内容或已采集内容:  " + record.text);
            close_button_of(*moments);
            return true;
        }
        const std::string paths = save_post_pictures(ctx, post, record.image_count, folder);
        const std::string key =
            database.write_to_excel(record.now_time, record.from, record.text, paths, &ctx.stop_flag).value_or(std::string());
        // A stop while the workbook was held open ends the step: the post is neither stored nor forwarded.
        if (key.empty() && ctx.stop_requested()) throw flow::Stopped{};
        if (!key.empty()) {
            ctx.record(journal::kind::kCollect, record.from, record.text);
            ++ctx.collected.posts;
            ctx.collected.pictures += record.image_count;
        }
        close_button_of(*moments);
        if (settings::keys::collect_selected_and_forward.read(ctx.settings)) {
            ctx.log("🔨 开始转发这条新圈");
            CirclePublisher(ctx, random).publish_circle(record.text, paths, key);
            ctx.log("✅ 转发完成，等待下一次采集指定朋友圈的任务");
            close_button_of(UiElement::desktop_root(desktop).find_first(
                ControlType::Window, Conditions::by_name(weixin::kMomentsWindowName), 1));
        }
        return true;
    }
    close_moments_window(*moments, 4);
    ctx.console(collection_done_line(ctx));
    return true;
}

}  // namespace korvane::moments
