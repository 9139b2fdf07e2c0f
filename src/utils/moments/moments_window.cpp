#include "utils/moments/moments_window.h"

#include <optional>

#include "utils/automation/control_search.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/flow/retry.h"

namespace korvane::moments {

using platform::Conditions;
using platform::ControlType;
using platform::UiElement;

void close_moments_window(const UiElement& moments, int tool_bar_depth) {
    const auto bar = automation::find_control(moments, std::string(weixin::kMomentsToolBarClass), std::nullopt,
                                              std::nullopt, automation::kDefaultSearchTimeout, tool_bar_depth);
    if (!bar) throw platform::ElementNotFound("element not found: ToolBar [" + std::string(weixin::kMomentsToolBarClass) + "]");
    bar->find_first(ControlType::Button, Conditions::by_name(weixin::kMomentsCloseButton)).click_centre();
}

bool wait_shown(flow::FlowContext& ctx, const UiElement& element, double timeout) {
    return wait_for_client(ctx, timeout, [&] { return element.wait_exists(0, 0); });
}

bool wait_gone(flow::FlowContext& ctx, const UiElement& element, double timeout) {
    return wait_for_client(ctx, timeout, [&] { return !element.wait_exists(0, 0); });
}

void close_left_open_moments(flow::FlowContext& ctx, const UiElement& served_window) {
    const long pid = served_window.ProcessId();
    const auto left_open = flow::retry_until(ctx.clock(), 1.0, 0.5, &ctx.stop_flag, [&]() -> std::optional<UiElement> {
        if (auto inside = automation::find_control(served_window, std::nullopt, std::string(weixin::kMomentsWindowName),
                                                   std::nullopt, automation::kDefaultSearchTimeout, 1);
            inside && inside->GetControlType() == ControlType::Window)
            return inside;
        return automation::window_of_process(ctx.desktop, pid, weixin::kMomentsWindowName);
    });
    if (!left_open) return;
    automation::bring_window_to_front(*left_open);
    left_open->find_first(ControlType::Button, Conditions::by_name(weixin::kMomentsCloseButton)).click_centre();
}

}  // namespace korvane::moments
