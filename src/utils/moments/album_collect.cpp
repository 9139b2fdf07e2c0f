#include "utils/moments/album_collect.h"

#include "utils/automation/control_search.h"
#include "utils/automation/screen_scale.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/chat/chat_surface.h"
#include "utils/core/utf8.h"
#include "utils/flow/retry.h"
#include "utils/moments/moments_database.h"
#include "utils/moments/moments_surface.h"
#include "utils/moments/moments_text.h"
#include "utils/moments/moments_window.h"
#include "utils/moments/picture_save.h"
#include "utils/settings/setting_keys.h"

namespace korvane::moments {

using platform::Conditions;
using platform::ControlType;
using platform::UiElement;

namespace {
const char* const kAlbumCellClass = "mmui::AlbumContentCell";
const char* const kPostViewClass = "mmui::XTableView";
constexpr long kAvatarDx = -180, kAvatarDy = 60;  // from the centre of "聊天信息"
constexpr long kLeft = 720, kTop = 0, kWidth = 550, kHeight = 750;
constexpr double kPostTimeout = 6.0;
constexpr double kResultsTimeout = 4.0;
constexpr double kCardTimeout = 2.0;
constexpr double kAlbumTimeout = 2.0;
constexpr double kPanelTimeout = 1.0;

// The first 30 characters of a cell's Name without "今天", line breaks and blanks.
std::string short_label(std::string name) {
    for (const char* cut : {"今天", "\r", "\n", " "})
        for (auto at = name.find(cut); at != std::string::npos; at = name.find(cut)) name.erase(at, std::string(cut).size());
    return utf8::substr(name, 0, 30);
}



// Brings a cell above the list's band back with the wheel; its zone code at the end.
std::optional<int> wheel_into_view(flow::FlowContext& ctx, const UiElement& list, const UiElement& cell) {
    std::optional<int> zone;
    int notches = 0;
    flow::retry_times(ctx.clock(), kAlbumWheelNotches + 1, kAlbumWheelWait, nullptr, [&] {
        zone = automation::is_click_within_window(list, &cell);
        if (zone != automation::kZoneAbove) return true;
        if (notches++ < kAlbumWheelNotches) {
            ctx.console("⚠️ 超出窗口上边界，鼠标滚轮向上移动一点位置");
            list.wheel_up_once();
        }
        return false;
    });
    return zone;
}

}  // namespace

bool open_friend_circle_by_Name(flow::FlowContext& ctx, const std::string& name) {
    ctx.console("📨 准备打开联系人『" + name + "』的朋友圈...");
    platform::Desktop& desktop = ctx.desktop;
    // The served client's window: with several clients the first one on the desktop is
    // another account's.
    const UiElement main = !ctx.served_window.is_empty()
                               ? ctx.served_window
                               : UiElement::desktop_root(desktop).find_first(
                                     ControlType::Window, Conditions::by_name(weixin::kMainWindowName), 1);
    main.find_first(ControlType::Button, Conditions::by_name(weixin::kChatListButton)).click_centre();
    const UiElement box = main.find_first(ControlType::Edit, Conditions::by_name(weixin::kSearchBoxName));
    box.set_text_value(name);

    const UiElement results = main.find_first(ControlType::List, Conditions::by_name(""));
    // Not found: the search is emptied, so its results no longer lie over the chat list.
    const auto not_found = [&] {
        ctx.console("❌ 未找到联系人『" + name + "』");
        box.set_text_value("");
        return false;
    };
    // The results show (the 1 s once waited and the 3 s of looking after it).
    if (!wait_shown(ctx, results, kResultsTimeout)) return not_found();
    // The first child is the section header; the friend must be the entry after it.
    const std::vector<UiElement> entries = results.child_elements();
    if (entries.size() < 2 || entries[1].Name() != name) return not_found();
    ctx.console("✅ 找到联系人『" + name + "』");
    entries[1].click_centre();

    const UiElement info = main.find_first(ControlType::Button, Conditions::by_name(chat::kChatInfoButton));
    info.click_centre();
    ctx.console("点击『聊天信息』按钮");
    const automation::PointF centre = automation::get_control_coordinate(info);
    const platform::Point avatar = automation::ScreenScale::of(main).offset(
        {static_cast<long>(centre.x), static_cast<long>(centre.y)}, kAvatarDx, kAvatarDy);
    automation::click_in_client(main, avatar);
    ctx.console("点击联系人头像");

    const UiElement card = main.find_first(ControlType::Window, Conditions::by_name(weixin::kPopupWindowName));
    // The card shows with its album summary (up to the 2 s once waited); a friend without an
    // album takes the whole wait, as before.
    wait_for_client(ctx, kCardTimeout, [&] {
        return card.wait_exists(0, 0) &&
               automation::find_control_by_class(card, kAlbumSummaryClass, "", automation::kDefaultSearchTimeout, 5);
    });
    ctx.console("找到个人信息页面");
    automation::bring_window_to_front(card);
    const auto summary = automation::find_control_by_class(card, kAlbumSummaryClass, "", automation::kDefaultSearchTimeout, 5);
    if (!summary) {
        ctx.console("未找到个人朋友圈");
        return false;
    }
    summary->find_first(ControlType::Button, Conditions::by_class(kAlbumButtonClass)).click_centre();
    ctx.console("✅ 点击『朋友圈』按钮");
    // The album opens as a top-level window (the 1 s once waited; longer, as a window of a
    // slow client takes), so that it can be placed.
    wait_shown(ctx, UiElement::desktop_root(desktop).find_first(ControlType::Window,
                                                               Conditions::by_name(weixin::kMomentsWindowName), 1),
               kAlbumTimeout);
    info.click_centre();
    ctx.console("点击右上角...按钮，关闭聊天信息页面");
    // The chat-info panel has closed once its member list is gone (up to the 1 s once waited).
    wait_gone(ctx, main.find_first(ControlType::List, Conditions::by_name(chat::kMemberListName)), kPanelTimeout);
    return true;
}

std::optional<CollectedPost> collect_friend_circle(flow::FlowContext& ctx, const std::string& target, long long pages) {
    if (!collection_settings_present(ctx, &target)) return std::nullopt;
    if (!open_friend_circle_by_Name(ctx, target)) {
        ctx.log("❌ 未找到 " + target + " 的朋友圈，请检查");
        return std::nullopt;
    }
    platform::Desktop& desktop = ctx.desktop;
    const UiElement album = UiElement::desktop_root(desktop).find_first(
        ControlType::Window, Conditions::by_name(weixin::kMomentsWindowName), 1);
    automation::set_windows_position(desktop, kLeft, kTop, kWidth, kHeight, weixin::kMomentsWindowName);
    automation::bring_window_to_front(album);
    const UiElement list = album.find_first(ControlType::List, Conditions::by_class(kAlbumListClass));
    const std::string folder = ready_image_folder(ctx);
    const std::string path = circle_database_path(ctx);
    MomentsDatabase database(path, ctx.clock());
    database.report_failures_to(ctx.log_sink);
    const std::string replace = text_replacement(ctx);

    CollectedPost last;
    for (long long page = 1; page <= pages; ++page) {
        ctx.console("\n📜 正在读取第 " + std::to_string(page) + " 页");
        for (const UiElement& cell : list.child_elements()) {
            std::string name;
            try {
                if (cell.ClassName() != kAlbumCellClass) continue;
                name = cell.Name();
            } catch (const platform::ElementUnavailable&) {
                continue;  // scrolled out of the list since the page was read
            }
            if (utf8::trim(name).empty()) continue;
            const std::string label = short_label(name);

            const std::optional<int> zone = wheel_into_view(ctx, list, cell);
            if (zone == automation::kZoneFailed || zone == automation::kZoneBelow) break;
            if (zone == automation::kZoneAbove) {
                ctx.log("⚠️ 朋友圈滚动" + std::to_string(kAlbumWheelNotches) + "次后仍在窗口上边界之外，跳过: " + label);
                continue;
            }

            cell.click_centre();
            // The post opens once its view shows it (up to the 1 s once waited and a lookup's
            // time-out).
            const UiElement view = album.find_first(ControlType::List, Conditions::by_class(kPostViewClass));
            std::vector<UiElement> shown;
            flow::retry_until(ctx.clock(), kPostTimeout, flow::kSettlePoll, &ctx.stop_flag, [&] {
                try {
                    shown = view.wait_exists(0, 0) ? view.child_elements() : std::vector<UiElement>{};
                } catch (const platform::ElementUnavailable&) {
                    shown.clear();
                }
                return !shown.empty();
            });
            // A stop that ended the look is a stop, not a post missing.
            if (shown.empty() && ctx.stop_requested()) throw flow::Stopped{};
            if (shown.empty()) throw platform::ElementNotFound("element not found: the single post of " + label);
            const UiElement& post = shown.front();
            const AlbumPost parsed = parse_circle_Name(post.Name(), target, replace, ctx.clock().local_now());
            const UiElement back = album.find_first(ControlType::Button, Conditions::by_name(kAlbumBackButton));
            if (parsed.content.empty() || parsed.image_count == 0 || database.check_unique_content(parsed.content)) {
                ctx.console("⚠️ 跳过空内容或图片缺内容或已采集内容: " + parsed.date_time + " " + label);
                back.click_centre();
                continue;
            }
            const std::string paths = save_post_pictures(ctx, post, parsed.image_count, folder);
            const auto key = database.write_to_excel(parsed.date_time, target, parsed.content, paths, &ctx.stop_flag);
            // A stop while the workbook was held open ends the collection: the post is not stored.
            if (!key && ctx.stop_requested()) throw flow::Stopped{};
            if (key) {
                last = CollectedPost{parsed.content, paths, *key};
                ctx.record(journal::kind::kCollect, target, parsed.content);
                ++ctx.collected.posts;
                ctx.collected.pictures += parsed.image_count;
            }
            back.click_centre();
            break;
        }
        if (page < pages) {
            automation::scroll_screen(album, "up", 1);
            ctx.console("向下翻一整页");
        }
    }
    close_moments_window(album, 4);
    ctx.console(collection_done_line(ctx));
    return last;
}

}  // namespace korvane::moments
