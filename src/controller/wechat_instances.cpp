#include "controller/wechat_instances.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "platform/clock.h"
#include "utils/automation/control_search.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/core/utf8.h"

namespace korvane::controller {

namespace {

constexpr const char* kProfilePopupClass = "mmui::ProfileUniquePop";
constexpr const char* kNicknameId = "right_v_view.nickname_button_view.display_name_text";
constexpr const char* kAccountId = "right_v_view.user_info_center_view.basic_line_view.ContactProfileTextView";
constexpr const char* kHeadImageId = "head_image_v_view.head_view_";
// The avatar in the client's left bar, from the window's top-left corner.
constexpr long kAvatarDx = 30;
constexpr long kAvatarDy = 40;

void click_at(platform::Desktop& desktop, platform::Point p) {
    desktop.move_pointer(p);
    desktop.click(platform::MouseButton::Left);
}

}  // namespace

std::string head_image_file_name(const std::string& account) {
    std::string safe = account;
    for (char& c : safe) {
        switch (c) {
            case '\\': case '/': case '*': case '?': case ':': case '"': case '<': case '>': case '|':
                c = '_';
                break;
            default:
                break;
        }
    }
    return "head_view_" + safe + ".png";
}

std::string head_image_directory(const std::string& image_save_setting) {
    const std::string dir = utf8::trim(image_save_setting);
    return dir.empty() ? std::filesystem::current_path().string() : dir;
}

AccountInfo get_wechat_account_info(platform::Desktop& desktop, const platform::UiElement& window,
                                    const std::string& image_directory, const LineSink& log) {
    AccountInfo info;
    std::string pid = "?";
    try {
        pid = std::to_string(window.ProcessId());
    } catch (const std::exception&) {
    }
    log("尝试获取 PID=" + pid + " 的账号信息");
    try {
        const platform::Rect r = window.BoundingRectangle();
        const platform::Point avatar{r.left + kAvatarDx, r.top + kAvatarDy};
        click_at(desktop, avatar);
        desktop.clock().sleep(1.0);

        const platform::UiElement root = platform::UiElement::desktop_root(desktop);
        const std::optional<platform::UiElement> popup = automation::find_control(root, kProfilePopupClass);
        if (!popup) throw std::runtime_error("未找到资料卡弹窗 (ClassName " + std::string(kProfilePopupClass) + ")");
        automation::bring_window_to_front(*popup);
        desktop.clock().sleep(1.0);

        if (auto nick = automation::find_control(*popup, std::nullopt, std::nullopt, std::string(kNicknameId),
                                                 automation::kDefaultSearchTimeout, 8)) {
            info.nickname = nick->Name();
            log("昵称: " + info.nickname);
        }
        if (auto account = automation::find_control(*popup, std::nullopt, std::nullopt, std::string(kAccountId),
                                                    automation::kDefaultSearchTimeout, 8)) {
            info.account = account->Name();
            log("微信号: " + info.account);
        }
        const std::optional<platform::UiElement> head = automation::find_control(
            *popup, std::nullopt, std::nullopt, std::string(kHeadImageId), automation::kDefaultSearchTimeout, 7);
        if (!head) throw std::runtime_error("未找到头像 (AutomationId " + std::string(kHeadImageId) + ")");
        const std::string png = (std::filesystem::path(image_directory) / head_image_file_name(info.account)).string();
        if (!desktop.capture_screen(head->BoundingRectangle(), png))
            throw std::runtime_error("无法保存头像: " + png);

        click_at(desktop, avatar);
    } catch (const std::exception& e) {
        log(std::string("[账号获取错误] ") + e.what());
    }
    return info;
}

void launch_multiple_wechat(platform::Desktop& desktop, const std::string& install_path, int count,
                            const LineSink& log) {
    const std::string path = utf8::trim(install_path);
    if (path.empty()) {
        log("请先设置微信安装目录！");
        return;
    }
    desktop.kill_processes(weixin::kProcessImage);
    for (int i = 0; i < count; ++i) desktop.open_path(path);
}

}  // namespace korvane::controller
