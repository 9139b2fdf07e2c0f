#include "utils/moments/publish.h"

#include <cstdio>

#include "utils/automation/control_search.h"
#include "utils/automation/screen_scale.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/core/utf8.h"
#include "utils/flow/retry.h"
#include "utils/moments/moments_database.h"
#include "utils/moments/moments_surface.h"
#include "utils/moments/moments_window.h"
#include "utils/settings/setting_keys.h"

namespace korvane::moments {

using platform::Conditions;
using platform::ControlType;
using platform::UiElement;

namespace {
// The Moments window while a post is written.
constexpr long kLeft = 725, kTop = 0, kWidth = 550, kHeight = 1000;
constexpr int kZeroWidthDistance = 6;
const char* const kFileNameField = "文件名(N):";
const char* const kFileDialogName = "打开";
const char* const kAllowRadio = "谁可以看";
const char* const kDenyRadio = "不给谁看";
const char* const kTagSearchBox = "搜索";
const char* const kTagRowClass = "mmui::SPSelectionBaseRow";
constexpr int kTagRowDepth = 10;
const char* const kTagListWindow = "微信谁可以看";
constexpr long kTagDoneX = 450, kTagDoneY = 520;  // from the tag list's top-left corner
const char* const kConfirmButton = "确定";
const char* const kCancelButton = "取消";
const char* const kPublishButtonClass = "mmui::XOutlineButton";
// What the upload after "发表" may take: the fixed wait it once had.
constexpr double kUploadTimeout = 10.0;
constexpr double kFolderTimeout = 0.5;
constexpr double kPanelTimeout = 2.5;
constexpr double kPasteTimeout = 1.5;
constexpr double kWindowTimeout = 2.0;
constexpr double kTagRowTimeout = 1.0;
constexpr double kTagListTimeout = 1.0;
constexpr double kDialogTimeout = 1.0;
}  // namespace

std::string status_time(const platform::LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return buf;
}

std::string picture_folder(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

CirclePublisher::CirclePublisher(flow::FlowContext& context, RandomInt random)
    : ctx_(context), random_(random ? std::move(random) : default_random()) {}

bool CirclePublisher::publish_circle(const std::string& text, const std::string& image_paths, const std::string& key) {
    // Posting goes through the file dialog, which only a picture gets past: a text-only row
    // is refused before anything opens.
    if (!has_pictures(image_paths)) throw PublishFailed("这条朋友圈没有图片，未发表（纯文字朋友圈不能自动发表）");
    platform::Desktop& desktop = ctx_.desktop;
    const UiElement root = UiElement::desktop_root(desktop);
    // The navigation element is looked up by its name alone, whatever control type the
    // client gives it.
    const UiElement main = root.find_first(ControlType::Window, Conditions::by_name(weixin::kMainWindowName), 1);
    main.find_first(std::nullopt, Conditions::by_name(kNavigationBarName))
        .find_first(ControlType::Button, Conditions::by_name(weixin::kMomentsButton))
        .click_centre();

    const UiElement moments = root.find_first(ControlType::Window, Conditions::by_name(weixin::kMomentsWindowName), 1);
    // Raised and placed once the client shows it: placing looks once.
    wait_shown(ctx_, moments, kWindowTimeout);
    automation::bring_window_to_front(moments);
    automation::set_windows_position(desktop, kLeft, kTop, kWidth, kHeight, weixin::kMomentsWindowName);

    // The file dialog's field is looked up until the client shows it.
    moments.find_first(ControlType::Button, Conditions::by_name(kStartPostButton)).click_centre();
    add_pictures(moments, image_paths);
    paste_text(moments, text);
    for (int i = 0; i < 3; ++i) {
        moments.send_key(platform::Key::Tab);
        ctx_.wait(0.1);
    }
    const bool restrict = settings::keys::allow_to_see.read(ctx_.settings) || settings::keys::not_allow_to_see.read(ctx_.settings);
    if (restrict && !settings::keys::tag_privilege.read(ctx_.settings).empty()) choose_visibility(moments);

    const UiElement panel = moments.find_first(std::nullopt, Conditions::by_class(kPublishPanelClass));
    panel.find_first(ControlType::Button, Conditions::by_class(kPublishButtonClass)).click_centre();
    ctx_.console("✅ 已点击发表按钮...");
    ctx_.record(journal::kind::kPublish, "朋友圈", text);
    // The client closes the panel once the post has gone; a window closed during the upload
    // loses the post, so a stop waits for it too. A post the client never shows as gone is
    // stamped all the same, so it is never published twice.
    const bool gone = flow::retry_until(ctx_.clock(), kUploadTimeout, flow::kSettlePoll, nullptr,
                                        [&] { return !panel.wait_exists(0, 0); });
    if (!gone)
        ctx_.log("⚠️ 点击发表后 " + std::to_string(static_cast<int>(kUploadTimeout)) +
                 " 秒内朋友圈仍未显示发出，按已发表记录");

    const std::string path = settings::keys::circle_database.read_trimmed(ctx_.settings);
    const StampOutcome stamp =
        MomentsDatabase(path, ctx_.clock()).update_excel_status(key, kPostHeader, status_time(ctx_.clock().local_now()), path);
    if (stamp == StampOutcome::Kept)
        ctx_.log("⚠️ 朋友圈已发表，但跟圈状态未能写入 " + path +
                 "（文件可能正被 Excel 打开）：本次运行不会再发表这条，文件可写时自动补写");
    else if (stamp == StampOutcome::NotStored)
        ctx_.log("⚠️ 朋友圈已发表，但跟圈状态未能写入 " + path + "（没有找到这一行），这条以后可能被再次发表");
    ctx_.console("✅ 发表朋友圈完成");
    return true;
}

void CirclePublisher::add_pictures(const UiElement& moments, const std::string& image_paths) {
    const UiElement field = moments.find_first(ControlType::Edit, Conditions::by_name(kFileNameField));
    field.focus();
    automation::set_english_input(ctx_.desktop);
    // The dialog looks bare names up in the folder it shows; it is sent to the pictures'
    // folder first, so pictures saved anywhere are found.
    const std::string folder = picture_folder(utf8::trim(utf8::split(image_paths, ",").front()));
    if (!folder.empty()) {
        field.set_text_value(folder);
        field.press_keys("{ENTER}");
        // The dialog has gone to the folder once it empties its field (up to the 0.5 s once
        // waited).
        flow::retry_until(ctx_.clock(), kFolderTimeout, flow::kSettlePoll, &ctx_.stop_flag, [&] {
            try {
                return field.Value().empty();
            } catch (const platform::ElementUnavailable&) {
                return true;
            }
        });
    }
    field.set_text_value(format_img_path_string(image_paths));
    field.press_keys("{ENTER}");
    // The dialog gives way to the publish panel only when it found every picture (the 0.5 s
    // once waited, then 2 s of looking).
    const UiElement panel = moments.find_first(std::nullopt, Conditions::by_class(kPublishPanelClass));
    if (!panel.wait_exists(kPanelTimeout, flow::kSettlePoll)) {
        // Left open, the dialog would make the next Moments step fail until a restart.
        const UiElement dialog = moments.find_first(ControlType::Window, Conditions::by_name(kFileDialogName));
        if (dialog.wait_exists(0, 0)) dialog.find_first(ControlType::Button, Conditions::by_name(kCancelButton)).click_centre();
        close_moments_window(moments);
        throw PublishFailed("图片未能添加（文件对话框找不到：" + format_img_path_string(image_paths) + "），未发表");
    }
    ctx_.console("✅ 已添加图片...");
}

bool has_pictures(const std::string& image_paths) {
    for (const std::string& piece : utf8::split(image_paths, ","))
        if (!utf8::trim(piece).empty()) return true;
    return false;
}

void CirclePublisher::paste_text(const UiElement& moments, const std::string& text) {
    const UiElement box = moments.find_first(ControlType::Edit, Conditions::by_class(kPostBoxClass));
    box.focus();
    automation::set_english_input(ctx_.desktop);
    const std::string unfolded = insert_zero_width_spaces(text, kZeroWidthDistance, random_);
    ctx_.console("✅ 不折叠的朋友圈内容：" + unfolded);
    box.paste_text(unfolded);
    // Pasted once the box holds the text (up to the 0.5 s + 1 s once waited).
    flow::retry_until(ctx_.clock(), kPasteTimeout, flow::kSettlePoll, &ctx_.stop_flag, [&] {
        try {
            return box.Value() == unfolded;
        } catch (const platform::ElementUnavailable&) {
            return false;
        }
    });
    ctx_.console("✅ 已粘贴到朋友圈文本框...");
}

void CirclePublisher::choose_visibility(const UiElement& moments) {
    ctx_.console("🔒 设置公开范围...");
    moments.find_first(ControlType::Button, Conditions::by_name(kVisibilityButton)).click_centre();
    const UiElement dialog = moments.find_first(ControlType::Window, Conditions::by_name(weixin::kPopupWindowName));
    const char* radio = settings::keys::allow_to_see.read(ctx_.settings) ? kAllowRadio : kDenyRadio;
    dialog.find_first(ControlType::RadioButton, Conditions::by_name(radio)).click_centre();

    bool applied = false;
    for (const std::string& tag : utf8::split(settings::keys::tag_privilege.read(ctx_.settings), "|")) {
        const UiElement search = dialog.find_first(ControlType::Edit, Conditions::by_name(kTagSearchBox));
        search.focus();
        automation::set_english_input(ctx_.desktop);
        // The layout asked for takes effect meanwhile; nothing shows it: a fixed wait.
        ctx_.wait(0.5);
        // Typed as plain text: braces in a tag name are never read as key names.
        search.focus();
        search.type_text(tag);
        // The search shows its first row (up to the 1 s once waited).
        std::optional<UiElement> row;
        wait_for_client(ctx_, kTagRowTimeout, [&] {
            row = automation::find_control(UiElement::desktop_root(ctx_.desktop), std::string(kTagRowClass), std::nullopt,
                                           std::nullopt, automation::kDefaultSearchTimeout, kTagRowDepth);
            return row.has_value();
        });
        if (!row) {
            ctx_.console("❌ 未找到标签搜搜结果: '" + tag + "'");
            search.set_text_value("");
            continue;
        }
        if (row->Name().find(tag) == std::string::npos) continue;
        row->click_centre();
        // A picked row shows nothing the flow can read: a fixed wait.
        ctx_.wait(0.3);
        const UiElement tag_list = dialog.find_first(ControlType::Window, Conditions::by_name(kTagListWindow));
        const platform::Rect list = tag_list.BoundingRectangle();
        automation::click_in_client(
            dialog, automation::ScreenScale::of(dialog).offset({list.left, list.top}, kTagDoneX, kTagDoneY));
        // The tag list closes once it has taken the tag (the 0.3 s once waited; longer, as it
        // closes at a slow client's pace).
        wait_gone(ctx_, tag_list, kTagListTimeout);
        ctx_.console("✅ 朋友圈公开范围已设置成标签: '" + tag + "'");
        applied = true;
        break;
    }
    if (applied) {
        dialog.find_first(ControlType::Button, Conditions::by_name(kConfirmButton)).click_centre();
    } else {
        ctx_.console("❌ 未设置任何公开范围");
        dialog.find_first(ControlType::Button, Conditions::by_name(kCancelButton)).click_centre();
    }
    // The panel takes the publish click only once the dialog has closed (up to the 1 s once
    // waited after "确定").
    wait_gone(ctx_, dialog, kDialogTimeout);
}

}  // namespace korvane::moments
