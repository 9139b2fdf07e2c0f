#include "utils/moments/auto_like.h"

#include <optional>

#include "utils/automation/control_search.h"
#include "utils/automation/screen_scale.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/core/utf8.h"
#include "utils/flow/retry.h"
#include "utils/moments/moments_surface.h"
#include "utils/moments/moments_window.h"
#include "utils/settings/setting_keys.h"

namespace korvane::moments {

using flow::StepOutcome;
using platform::Conditions;
using platform::ControlType;
using platform::UiElement;

namespace {
// Where the Moments window stands while posts are liked.
constexpr long kLeft = 721, kTop = 0, kWidth = 550, kHeight = 750;
// The like point of a post cell, from its lower right corner.
constexpr long kLikeFromRight = 45, kLikeFromBottom = 15;
constexpr int kNameShown = 15;
constexpr double kWindowTimeout = 2.0;
constexpr double kRefreshTimeout = 3.0;
const char* const kNotPostCells[] = {"mmui::TimelineCell", "mmui::TimelineCommentCell", "mmui::TimelineAdVideoCell"};

bool is_post_cell(const std::string& class_name) {
    for (const char* c : kNotPostCells)
        if (class_name == c) return false;
    return true;
}

enum class Like { Done, Stopped };

class AutoLike {
public:
    AutoLike(flow::FlowContext& ctx, const UiElement& moments, const UiElement& list)
        : ctx_(ctx), moments_(moments), list_(list), root_(UiElement::desktop_root(ctx.desktop)) {}

    // The page loop; false when a stop was answered.
    bool like_pages() {
        for (int page = 0; page <= settings::keys::auto_like_pages.read(ctx_.settings);) {
            if (ctx_.stopped_with_line()) return false;
            std::vector<UiElement> children = list_.child_elements();
            if (children.size() < 2) {
                // Nothing to examine and no page to turn: read again for a while (the list
                // may still be loading), then end the pages instead of spinning.
                const bool grew = flow::retry_until(ctx_.clock(), kShortListWait, 0.5, &ctx_.stop_flag, [&] {
                    children = list_.child_elements();
                    return children.size() >= 2;
                });
                if (!grew) {
                    if (ctx_.stopped_with_line()) return false;
                    ctx_.log("朋友圈列表不足两条，结束翻页");
                    return true;
                }
            }
            const std::size_t k = children.size();
            for (std::size_t i = 0; i + 1 < k; ++i) {
                ctx_.wait(3.0);
                if (ctx_.stopped_with_line()) return false;
                const UiElement& child = children[i];
                if (is_post_cell(child.ClassName()) && examine(child) == Like::Stopped) return false;
                if (i + 2 == k) {
                    ctx_.log("已到本页最后一条朋友圈，准备翻页...");
                    automation::scroll_screen(moments_, "up", 1);
                    ++page;
                }
            }
        }
        return true;
    }

private:
    Like examine(const UiElement& cell) {
        const std::string name = cell.Name();
        ctx_.log("👍发现朋友圈:" + utf8::substr(name, 0, kNameShown));
        const std::string person = settings::keys::auto_like_person.read_trimmed(ctx_.settings);
        if (!person.empty() && name.find(person) == std::string::npos) {
            ctx_.log("👍不符合点赞要求");
            return Like::Done;
        }
        ctx_.log("👍发现点赞目标");
        for (int attempt = 0; attempt < kLikeAttempts; ++attempt) {
            if (ctx_.stopped_with_line()) return Like::Stopped;
            const platform::Rect r = cell.BoundingRectangle();
            const platform::Point at =
                automation::ScreenScale::of(cell).offset({r.right, r.bottom}, -kLikeFromRight, -kLikeFromBottom);
            const std::optional<int> zone = automation::is_click_within_window(list_, nullptr, at.x, at.y);
            if (zone == automation::kZoneInside) {
                automation::click_in_client(list_, at);
                ctx_.log("点赞区可见，已打开点赞菜单");
                press_like(name);
                return Like::Done;
            }
            if (zone == automation::kZoneBelow) {
                ctx_.log("点赞区超出下界，向上滚动");
                wheel("up");
            } else if (zone == automation::kZoneAbove) {
                ctx_.log("点赞区超出上界，向下滚动");
                wheel("down");
            } else {
                ctx_.log("❓ 未知的点击状态");
            }
        }
        ctx_.log("❌ 多次滚动后仍未找到点赞按钮，跳过此项");
        return Like::Done;
    }

    void press_like(const std::string& post) {
        // The menu and its "赞" within one second; a liked post's menu has no "赞".
        const auto like = flow::retry_until(ctx_.clock(), 1.0, 0.2, &ctx_.stop_flag, [&]() -> std::optional<UiElement> {
            for (const UiElement& w : root_.child_elements()) {
                try {
                    if (w.ClassName() != kLikeMenuClass) continue;
                } catch (const platform::ElementUnavailable&) {
                    continue;
                }
                if (auto button = automation::find_control(w, std::nullopt, std::string(kLikeButton), std::nullopt,
                                                           automation::kDefaultSearchTimeout, 3))
                    return button;
            }
            return std::nullopt;
        });
        if (!like) {
            ctx_.log("已点赞，跳过");
            return;
        }
        like->click_centre();
        ctx_.log("点赞成功！");
        ctx_.record(journal::kind::kLike, utf8::substr(post, 0, kNameShown), post);
    }

    // The wheel turns where the pointer is, so the pointer goes over the list first.
    void wheel(const char* direction) {
        const platform::Rect r = list_.BoundingRectangle();
        ctx_.desktop.move_pointer({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        automation::scroll_screen(moments_, direction, 1, "mouse");
    }

    flow::FlowContext& ctx_;
    UiElement moments_;
    UiElement list_;
    UiElement root_;
};

}  // namespace

StepOutcome auto_like_step(flow::FlowContext& ctx, const UiElement& window) {
    ctx.log(">> 👍自动点赞检查中...");
    close_left_open_moments(ctx, window);
    window.find_first(std::nullopt, Conditions::by_automation_id(kNavigationBarId))
        .find_first(ControlType::Button, Conditions::by_name(weixin::kMomentsButton))
        .click_centre();

    const UiElement root = UiElement::desktop_root(ctx.desktop);
    const UiElement moments = root.find_first(ControlType::Window, Conditions::by_name(weixin::kMomentsWindowName), 1);
    // Placed once the client shows it (the 1 s once waited; longer, as a window of a slow
    // client takes), and the lookup's own wait after that.
    wait_shown(ctx, moments, kWindowTimeout);
    automation::set_control_position(&moments, kLeft, kTop, kWidth, kHeight);
    automation::bring_window_to_front(moments);
    const UiElement list = moments.find_first(ControlType::List, Conditions::by_name(kTimelineListName));

    AutoLike like(ctx, moments, list);
    if (!like.like_pages()) return StepOutcome::EndSlowTask;

    // The timeline has been read again once the cells shown before have gone and new ones
    // show (up to the 3 s once waited); closed before that, the refresh is lost.
    const std::vector<UiElement> before = list.child_elements();
    moments.find_first(ControlType::Button, Conditions::by_name(kRefreshButton)).click_centre();
    wait_for_client(ctx, kRefreshTimeout, [&] {
        if (!before.empty() && before.front().wait_exists(0, 0)) return false;
        try {
            return list.child_elements().size() >= 2;
        } catch (const platform::ElementUnavailable&) {
            return false;
        }
    });
    ctx.log("本次自动点赞任务完成...");
    close_moments_window(moments);
    return StepOutcome::Continue;
}

}  // namespace korvane::moments
