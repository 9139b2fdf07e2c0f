#include "utils/moments/picture_save.h"

#include "utils/automation/screen_scale.h"
#include "utils/automation/window_routines.h"
#include "utils/flow/retry.h"
#include "utils/moments/moments_surface.h"
#include "utils/moments/moments_window.h"
#include "utils/moments/picture_grid.h"
#include "utils/moments/picture_name.h"

namespace korvane::moments {

using platform::Conditions;
using platform::ControlType;
using platform::UiElement;

namespace {
const char* const kMaximiseButton = "最大化";
const char* const kDialogName = "保存";
const char* const kFileNameField = "文件名:";
const char* const kConfirmButton = "保存(S)";
constexpr long kViewerWidth = 782, kViewerHeight = 750;
constexpr double kViewerTimeout = 5.0;
constexpr double kDialogTimeout = 4.0;
constexpr double kProposalTimeout = 3.0;
constexpr double kFieldTimeout = 0.5;
constexpr double kClosedTimeout = 1.0;
}  // namespace

namespace {
// Closes the picture's save dialog and viewer where they are open, so that a stop leaves the
// client as it was; a window that is gone or refuses is left.
void close_picture_windows(platform::Desktop& desktop) {
    try {
        const UiElement viewer =
            UiElement::desktop_root(desktop).find_first(ControlType::Window, Conditions::by_name(kViewerName), 1);
        if (!viewer.wait_exists(0, 0)) return;
        const UiElement dialog = viewer.find_first(ControlType::Window, Conditions::by_name(kDialogName));
        if (dialog.wait_exists(0, 0)) dialog.find_first(ControlType::Button, Conditions::by_name("取消")).click_centre();
        viewer.find_first(ControlType::Button, Conditions::by_name(kViewerCloseButton)).click_centre();
    } catch (const std::exception&) {
    }
}
}  // namespace

std::optional<std::string> save_image_at_point(flow::FlowContext& ctx, const UiElement& post, long x, long y,
                                               const std::string& image_folder) {
    platform::Desktop& desktop = ctx.desktop;
    // What the client shows next, looked for until it shows or the time-out; a stop ends the
    // look and the picture's windows are closed before it is answered.
    const auto shows = [&](const UiElement& e, double timeout) { return wait_shown(ctx, e, timeout); };
    try {
        automation::click_in_client(post, {x, y});
        // Each step waits for what the client shows next, up to the fixed waits it once had
        // and the looks after them: the viewer (2 s + 3 s), the save dialog (1 s + 3 s), the
        // name it proposes (3 s), the name set (0.5 s), the dialog gone (1 s).
        const UiElement viewer =
            UiElement::desktop_root(desktop).find_first(ControlType::Window, Conditions::by_name(kViewerName), 1);
        if (!shows(viewer, kViewerTimeout)) {
            ctx.console("⚠️ 图片查看窗口未弹出");
            return std::nullopt;
        }
        const automation::ScreenScale scale = automation::ScreenScale::of(viewer);
        automation::set_windows_position(desktop, desktop.screen_size().width - scale(kViewerWidth), 0,
                                         scale(kViewerWidth), scale(kViewerHeight), kViewerName);
        automation::bring_window_to_front(viewer);
        const UiElement save = viewer.find_first(ControlType::Button, Conditions::by_name(kViewerSaveButton));
        if (!shows(save, 3.0)) {
            ctx.console("⚠️ 未找到保存按钮，先最大化窗口");
            viewer.find_first(ControlType::Button, Conditions::by_name(kMaximiseButton)).click_centre();
        }
        save.click_centre();
        const UiElement dialog = viewer.find_first(ControlType::Window, Conditions::by_name(kDialogName));
        if (!shows(dialog, kDialogTimeout)) {
            ctx.console("⚠️ 未找到文件对话框");
            return std::nullopt;
        }
        automation::set_windows_position(desktop, 100, 100, 400, 600, kViewerName);
        automation::bring_window_to_front(dialog);

        const UiElement field = dialog.find_first(ControlType::Edit, Conditions::by_name(kFileNameField));
        const auto value_of = [&]() -> std::string {
            try {
                return field.Value();
            } catch (const platform::ElementUnavailable&) {
                return {};
            }
        };
        std::string proposed;
        flow::retry_until(ctx.clock(), kProposalTimeout, flow::kSettlePoll, &ctx.stop_flag,
                          [&] { return !(proposed = value_of()).empty(); });
        ctx.console("📝 文件名: " + proposed);
        std::string name = safe_picture_name(proposed);
        if (name.empty()) name = fallback_picture_name(ctx.clock().local_now());
        if (name != proposed) ctx.console("⚠️ 建议的文件名不是单纯的文件名，改用: " + name);
        const auto target = free_picture_path(image_folder_path(image_folder), name);
        if (!target) throw std::runtime_error("图片文件夹中同名文件过多: " + name);
        ctx.console("📂 图片保存路径: " + *target);
        field.set_text_value(*target);
        flow::retry_until(ctx.clock(), kFieldTimeout, flow::kSettlePoll, &ctx.stop_flag,
                          [&] { return value_of() == *target; });
        dialog.find_first(ControlType::Button, Conditions::by_name(kConfirmButton)).click_centre();
        flow::retry_until(ctx.clock(), kClosedTimeout, flow::kSettlePoll, &ctx.stop_flag,
                          [&] { return !dialog.wait_exists(0, 0); });
        viewer.find_first(ControlType::Button, Conditions::by_name(kViewerCloseButton)).click_centre();
        return target;
    } catch (const flow::Stopped&) {
        close_picture_windows(desktop);
        throw;
    } catch (const std::exception& e) {
        ctx.console(std::string("⚠️ 保存图片失败: ") + e.what());
        return std::nullopt;
    }
}

std::string save_post_pictures(flow::FlowContext& ctx, const UiElement& post, long long count,
                               const std::string& image_folder) {
    const platform::Rect r = post.BoundingRectangle();
    std::string paths;
    int i = 0;
    for (const platform::Point& p : estimate_image_positions(r.left, r.top, r.width(), r.height(), count)) {
        ctx.console("🔎 正在定位第 " + std::to_string(++i) + " 张图片：" + std::to_string(p.x) + ", " +
                    std::to_string(p.y));
        if (const auto saved = save_image_at_point(ctx, post, p.x, p.y, image_folder))
            paths += (paths.empty() ? "" : ",") + *saved;
    }
    return paths;
}

}  // namespace korvane::moments
