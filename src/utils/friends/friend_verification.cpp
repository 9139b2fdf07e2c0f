#include "utils/friends/friend_verification.h"

#include <exception>
#include <vector>

#include "utils/automation/control_search.h"
#include "utils/automation/screen_scale.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/chat/chat_actions.h"
#include "utils/contacts/contacts_view.h"
#include "utils/core/utf8.h"
#include "utils/flow/retry.h"
#include "utils/friends/friend_surface.h"
#include "utils/replies/reply_template.h"
#include "utils/settings/setting_keys.h"

namespace korvane::friends {

using platform::Conditions;
using platform::ControlType;
using platform::UiElement;

namespace {

// The first entry of the profile's "more" menu, from the centre of the "more" button.
constexpr long kMenuEntryDx = 100;
constexpr long kMenuEntryDy = 10;
constexpr double kPoll = 0.5;
// What the client may take to accept a request: the fixed wait it once had after 确定.
constexpr double kAcceptTimeout = 10.0;
constexpr double kProfileTimeout = 2.0;
constexpr double kFieldTimeout = 0.5;
// What the tag picker may take to show its search box (the 1 s it was looked for and the 1 s
// waited then), and a searched tag's row (the 1 s waited after typing, and the lookup's 5 s).
constexpr double kPickerTimeout = 2.0;
constexpr double kTagRowTimeout = 6.0;
// What the client may take to show a picked tag in the dialog's tag field: the fixed 1 s
// once waited after the click.
constexpr double kTagPickTimeout = 1.0;

const char* const kNoRequestLine = "👨 未发现新的好友申请，跳过...";

std::string replace_all(std::string text, const std::string& what) {
    if (what.empty()) return text;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

UiElement more_button(const UiElement& window) {
    return window.find_first(ControlType::Group, Conditions::by_automation_id(kMoreButtonId));
}

// Whether the client's menu stands at the point: its pop-up among the top-level windows (one
// search of the desktop's children, where a full look lists every window and reads each
// rectangle), else a menu inside the window; a pop-up of another program standing first is
// looked past by the full look.
bool menu_shown(const UiElement& window, platform::Point point) {
    try {
        const UiElement popup = UiElement::desktop_root(*window.desktop()).find_first(ControlType::Menu, {}, 1);
        if (popup.wait_exists(0, 0)) {
            if (popup.ProcessId() != window.ProcessId()) return automation::menu_at(window, point);
            return popup.BoundingRectangle().contains(point.x, point.y);
        }
        const UiElement inner = window.find_first(ControlType::Menu, {});
        return inner.wait_exists(0, 0) && inner.BoundingRectangle().contains(point.x, point.y);
    } catch (const platform::ElementUnavailable&) {
        return false;  // closed meanwhile
    }
}

UiElement find_in(const UiElement& root, ControlType type, const std::string& name) {
    return root.find_first(type, Conditions::by_name(name));
}

}  // namespace

std::string request_message(const std::string& cell_name, const std::string& friend_name) {
    return replies::trim_blanks(replace_all(replace_all(cell_name, kWaitingMark), friend_name));
}

void FriendVerification::friend_request_step() {
    ctx_.log(">> 👨自动通过好友申请检查中...");
    const std::string rules_path = replies::trim_blanks(settings::keys::auto_pass_friend.read(ctx_.settings));
    const FoundRequest request = auto_pass_friend();
    if (!request.found) {
        ctx_.log(kNoRequestLine);
        return;
    }
    ctx_.log("👨 发现新的好友申请：" + request.friend_name + "，消息：" + request.message);

    // Reading the rules says the same for every request of the same message: once a run.
    const LineSink rules_log = [this](const std::string& line) {
        if (line.rfind(replies::kReadingTemplateLine, 0) == 0)
            ctx_.log_once(line);
        else
            ctx_.log(line);
    };
    const std::vector<std::string> rule =
        replies::get_reply_from_csv(rules_path, request.message, replies::ReplyMode::Detailed,
                                    settings::keys::strict_matching.read(ctx_.settings), rules_log)
            .values;
    if (rule.empty()) {
        ctx_.log("👨分类好友验证消息没有规则对应，跳过...");
        ctx_.record(journal::kind::kFriendAccepted, request.friend_name, "已通过，无对应规则，未设备注和标签");
        return;
    }
    const std::string &prefix = rule[0], &suffix = rule[1], &tags = rule[2], &description = rule[3], &group = rule[4];
    ctx_.log("👨 申请消息 ===> 对应模板内容：前缀:" + prefix + ",后缀:" + suffix + ",标签:" + tags + ",备注:" +
             description + ",拉群:" + group);

    std::string name = request.friend_name;
    if (!prefix.empty() || !suffix.empty() || !tags.empty() || !description.empty())
        name = add_friend_detail(name, prefix, suffix, tags, description);
    ctx_.record(journal::kind::kFriendAccepted, request.friend_name,
                "备注: " + name + (tags.empty() ? "" : "，标签: " + tags) + (group.empty() ? "" : "，拉群: " + group));
    // A stop noticed in the details (its line is written) leaves the invitation out.
    if (ctx_.stop_requested()) return;
    if (!group.empty()) chat::ChatActions(ctx_).add_friend_into_group(group, name);
}

FoundRequest FriendVerification::auto_pass_friend() {
    if (ctx_.stop_requested()) return {};
    const UiElement& window = ctx_.served_window;
    contacts::folder_contact_cell_group(ctx_, window);
    if (ctx_.stopped_with_line()) return {};

    std::vector<UiElement> cells;
    try {
        const UiElement list = contacts::contact_list(window);
        cells = list.child_elements();
        for (const UiElement& child : cells) {
            const std::string name = child.Name();
            if (replies::trim_blanks(name).rfind(kNewFriendsGroup, 0) != 0) continue;
            ctx_.log("🔍 找到新朋友组: " + name);
            child.click_centre();
            ctx_.log("🔍 重新展开新的朋友组...");
            // The client draws the group unfolded after its time.
            cells = contacts::settled_children(ctx_, list, contacts::kRedrawTimeout, &cells);
            break;
        }
    } catch (const std::exception& e) {
        ctx_.console(std::string("❌ 找不到联系人列表入口: ") + e.what());
        return {};
    }
    if (ctx_.stopped_with_line()) return {};

    for (const UiElement& cell : cells) {
        if (ctx_.stopped_with_line()) return {};
        const std::string cell_name = cell.Name();
        if (cell_name.find(kWaitingMark) == std::string::npos) continue;
        cell.click_centre();
        const std::string friend_name = window.find_first(ControlType::Button, Conditions::by_class(kHeadButtonClass)).Name();
        FoundRequest found{true, friend_name, request_message(cell_name, friend_name)};
        go_to_verify_friend();
        return found;
    }
    return {};
}

void FriendVerification::go_to_verify_friend() {
    if (ctx_.stop_requested()) return;
    const auto splitter = automation::search_control(ctx_.served_window, Conditions::by_automation_id(kSplitterId));
    if (!splitter) throw platform::ElementNotFound(std::string("未找到验证入口 ") + kSplitterId);
    // The profile draws its button after the client's time: the 1 s the flow once waited
    // after the click and the 1 s it then looked for the button.
    const UiElement go = find_in(*splitter, ControlType::Button, kGoVerifyButton);
    if (ctx_.shown_within(go, kProfileTimeout)) {
        go.click_centre();
        ctx_.log("👨正在进入验证页面...");
    }
    // Another client's verification window may stand in front: take only the served client's.
    const long pid = ctx_.served_window.ProcessId();
    const auto verify = flow::retry_until(ctx_.clock(), UiElement::kSearchTimeout, UiElement::kSearchInterval, &ctx_.stop_flag,
                                          [&] { return automation::window_of_process(ctx_.desktop, pid, kVerifyWindow); });
    if (!verify)
        throw platform::ElementNotFound("element not found: Window [Name=\"" + std::string(kVerifyWindow) +
                                        "\"] of process " + std::to_string(pid));
    automation::bring_window_to_front(*verify);
    find_in(*verify, ControlType::Button, kConfirmButton).click_centre();
    ctx_.log("👨已同意好友申请...");
    // The client has accepted once its window has closed and the new friend's profile, with
    // its "more" button, shows; a client that never shows it is given the whole time-out.
    // The button is looked at first: one search, where the window's is a listing of them all.
    flow::retry_until(ctx_.clock(), kAcceptTimeout, flow::kSettlePoll, &ctx_.stop_flag, [&] {
        return more_button(ctx_.served_window).wait_exists(0, 0) &&
               !automation::window_of_process(ctx_.desktop, pid, kVerifyWindow);
    });
}

std::string FriendVerification::add_friend_detail(std::string name, const std::string& prefix,
                                                  const std::string& suffix, const std::string& tags,
                                                  const std::string& description) {
    if (ctx_.stop_requested()) return name;
    const UiElement& window = ctx_.served_window;
    const UiElement more = more_button(window);
    if (!ctx_.shown_within(more, 1.0, kPoll)) {
        ctx_.log("没有找到“更多”按钮，跳过添加好友详细信息...");
        return name;
    }
    const automation::PointF centre = automation::get_control_coordinate(more);
    more.click_centre();
    const platform::Point entry = automation::ScreenScale::of(window).offset(
        {static_cast<long>(centre.x), static_cast<long>(centre.y)}, kMenuEntryDx, kMenuEntryDy);
    // The menu is a window of the client's own; the entry is clicked once it stands there.
    flow::retry_until(ctx_.clock(), automation::kMenuTimeout, flow::kSettlePoll, &ctx_.stop_flag,
                      [&] { return menu_shown(window, entry); });
    automation::click_in_client(window, entry);

    const UiElement dialog = find_in(window, ControlType::Window, kRemarkDialog);
    const UiElement remark = find_in(dialog, ControlType::Edit, kRemarkField);
    // The field is set once it reads back the text (up to the 0.5 s once waited).
    const auto set_remark = [&](const std::string& text) {
        remark.set_text_value(text);
        flow::retry_until(ctx_.clock(), kFieldTimeout, flow::kSettlePoll, &ctx_.stop_flag, [&] {
            try {
                return remark.Value() == text;
            } catch (const platform::ElementUnavailable&) {
                return false;
            }
        });
    };
    if (!prefix.empty()) {
        name = prefix + " " + name;
        set_remark(name);
    }
    if (!suffix.empty()) {
        name = name + " " + suffix;
        set_remark(name);
    }

    if (!tags.empty()) {
        const UiElement tags_button = find_in(dialog, ControlType::Button, kTagsButton);
        tags_button.click_centre();
        for (const std::string& tag : utf8::split(tags, "|")) {
            if (ctx_.stopped_with_line()) return name;
            if (replies::trim_blanks(tag).empty()) continue;
            ctx_.log("👨添加标签：" + tag);
            if (!pick_tag(dialog, tag)) return name;
        }
        tags_button.click_centre();
        ctx_.log("👨已添加标签：" + tags);
    } else {
        ctx_.log("无需添加好友标签...");
    }

    if (!description.empty()) {
        find_in(dialog, ControlType::Edit, kDescriptionField).set_text_value(description);
        ctx_.log("👨已添加好友备注...");
    }
    find_in(dialog, ControlType::Button, kDoneButton).click_centre();
    ctx_.log("👨已修改好友详细信息...");
    return name;
}

bool FriendVerification::pick_tag(const UiElement& dialog, const std::string& tag) {
    const UiElement picker = find_in(dialog, ControlType::Window, weixin::kPopupWindowName);
    const UiElement tag_list = find_in(picker, ControlType::List, kTagListName);
    const UiElement search = find_in(picker, ControlType::Edit, weixin::kSearchBoxName);
    // The picker's search, looked up until the client shows it; a stop ends the flow there.
    if (!ctx_.shown_within(search, kPickerTimeout)) return false;
    search.set_text_value(tag);
    try {
        // The tag's own row, or the entry that creates it, once the search shows either.
        const std::string create = std::string(kCreateTagEntry) + "\"" + tag + "\"";
        const std::optional<UiElement> row =
            flow::retry_until(ctx_.clock(), kTagRowTimeout, flow::kSettlePoll, &ctx_.stop_flag, [&]() -> std::optional<UiElement> {
                for (const std::string& wanted : {tag, create}) {
                    const UiElement found = tag_list.find_first(ControlType::ListItem, Conditions::by_name(wanted));
                    if (found.wait_exists(0, 0)) return found;
                }
                return std::nullopt;
            });
        if (row) {
            // The pick is taken once the tag field shows the change (the tag comes, or goes
            // for a tag the friend had); a new search before then would lose it.
            const UiElement chip =
                dialog.find_first(ControlType::Text, Conditions::by_name(tag).and_class(kPickedTagClass));
            const bool had = chip.wait_exists(0, 0);
            row->click_centre();
            flow::retry_until(ctx_.clock(), kTagPickTimeout, flow::kSettlePoll, &ctx_.stop_flag,
                              [&] { return chip.wait_exists(0, 0) != had; });
            ctx_.wait(0);  // a stop during the wait ends the flow there, as the fixed wait did
        } else if (!ctx_.stopped_with_line()) {
            ctx_.log("⚠️ 找不到标签或新建标签入口：" + tag);
        }
    } catch (const std::exception& e) {
        ctx_.log(std::string("⚠️ 标签操作失败：") + e.what());
    }
    return true;
}

}  // namespace korvane::friends
