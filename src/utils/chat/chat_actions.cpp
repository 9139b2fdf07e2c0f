#include "utils/chat/chat_actions.h"

#include <stdexcept>

#include "platform/clock.h"
#include "utils/automation/control_search.h"
#include "utils/automation/screen_scale.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/chat/chat_entry.h"
#include "utils/chat/chat_surface.h"
#include "utils/chat/member_grid.h"
#include "utils/chat/menu_offsets.h"
#include "utils/chat/sync_batches.h"
#include "utils/core/utf8.h"
#include "utils/flow/retry.h"

namespace korvane::chat {

using platform::Conditions;
using platform::ControlType;

namespace {
constexpr double kPoll = 0.5;
constexpr int kGroupBoxTries = 10;    // a forward target's check box, looked for every kPoll
// The 1 s once waited after typing a forward target: results missing within it are the client
// still searching, not a missing view, and are not reported.
constexpr double kGroupResultsSettle = 1.0;
constexpr double kTransferPoll = 2.0;
// The search results: the two waits of 2 s they once had, after typing and after reading.
constexpr double kSearchResultsTimeout = 4.0;
// The forward dialog's search box: the 2 s it was once looked for.
constexpr double kForwardSearchTimeout = 2.0;
// The search box, looked up for 1 s under each of its two names.
constexpr double kSearchBoxTimeout = 1.0;
// What an opened chat may take to show its messages: the fixed wait after opening a chat.
constexpr double kMessagesTimeout = 2.0;
// What a dialog may take to open or close: the fixed 1 s once waited. Also what the forward
// dialog may take to close after 取消 and to empty its results after the search is cleared,
// where 0.5 s were once waited: the client's slowest there is 0.9 s.
constexpr double kDialogTimeout = 1.0;
constexpr double kAttachTimeout = 2.5;
// What a sent file may take to show in the chat: the fixed 1 s once waited after 发送.
constexpr double kFileSentTimeout = 1.0;
// An invitation's searched person: the 2 s once waited after typing and the 1 s looked then.
constexpr double kMemberSearchTimeout = 3.0;
// After 添加: the 1 s once waited and the 1 s "邀请" was looked for.
constexpr double kAddedTimeout = 2.0;

std::string file_name_of(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

Conditions by_name(const std::string& name) { return Conditions::by_name(name); }
Conditions by_class(const std::string& class_name) { return Conditions::by_class(class_name); }

constexpr long kCloseAddMemberX = 630;
constexpr long kCloseAddMemberY = 730;
}  // namespace

void ChatActions::click_at(long x, long y) const { automation::click_in_client(served(), {x, y}); }

UiElement ChatActions::chat_window() const {
    // With several clients the first window named "微信" may be another client's: reading one
    // client's chat and typing into another's would answer the wrong person.
    if (!ctx_.served_window.is_empty()) return ctx_.served_window;
    // A fresh pending lookup at every use: the first top-level Window named "微信".
    return UiElement::desktop_root(ctx_.desktop).find_first(ControlType::Window, by_name(weixin::kMainWindowName), 1);
}

UiElement ChatActions::served() const {
    if (ctx_.served_window.is_empty()) throw platform::ElementNotFound("no WeChat window is being served");
    return ctx_.served_window;
}

std::vector<UiElement> ChatActions::settled_search_results(const UiElement& w) const {
    // The client looks the name up before it lists what it found: the results count once
    // two looks in a row read the same entries.
    std::optional<UiElement> list;
    std::vector<UiElement> results;
    std::vector<std::string> last;
    flow::retry_until(ctx_.clock(), kSearchResultsTimeout, flow::kSettlePoll, &ctx_.stop_flag, [&] {
        const UiElement found = w.find_first(ControlType::List, by_name(kResultsListName));
        if (!found.wait_exists(0, 0)) return false;
        list = found;
        std::vector<UiElement> now = found.child_elements();
        std::vector<std::string> names;
        for (const UiElement& r : now) names.push_back(r.Name() + "\n" + r.ClassName());
        const bool settled = !names.empty() && names == last;
        last = std::move(names);
        results = std::move(now);
        return settled;
    });
    ctx_.wait(0);  // a stop ends the lookup there: no half-listed result is clicked
    if (!list)
        throw platform::ElementNotFound("element not found: " +
                                        w.find_first(ControlType::List, by_name(kResultsListName)).describe());
    return results;
}

std::optional<bool> ChatActions::open_chat(const std::string& name) {
    if (ctx_.stop_requested()) return std::nullopt;
    const UiElement w = chat_window();
    log("👫 准备打开对话『" + name + "』...");
    w.find_first(ControlType::Button, by_name(weixin::kContactsButton)).click_centre();
    log("🔍 搜索对话『" + name + "』...");

    // Each wait here ends at a stop, and the flow with it: a chat half found is not written to.
    const auto shown = [&](const UiElement& e) { return ctx_.shown_within(e, kSearchBoxTimeout, kPoll); };
    UiElement box = w.find_first(ControlType::Edit, by_class(weixin::kSearchBoxClass));
    if (!shown(box)) {
        log("⚠️ 未找到搜索框1");
        box = w.find_first(ControlType::Edit, by_name(weixin::kSearchBoxName));
        if (!shown(box)) {
            log("⚠️ 未找到搜索框2");
            return false;
        }
    }
    box.set_text_value(name);
    const std::vector<UiElement> results = settled_search_results(w);
    log("🖱 点击对话『" + name + "』...");
    if (results.empty()) throw std::runtime_error("搜索结果列表为空: " + name);
    if (results[0].Name() != weixin::kSearchContactsHeader) {
        log("🖱 未找到联系人『" + name + "』");
        return false;
    }
    if (results.size() < 3) throw std::runtime_error("搜索结果不足三项: " + name);
    const bool several = results[2].ClassName() == kContactCellClass;
    log(several ? "🖱 找到不止一个同名联系人：『" + name + "』" : "🖱 找到联系人『" + name + "』");
    results[1].click_centre();
    return !several;
}

void ChatActions::send_message(const std::string& text) {
    // Typed text is sent before a stop is answered: none is left in the chat's input.
    const flow::FlowContext::Uninterrupted whole(ctx_);
    const UiElement w = chat_window();
    w.find_first(ControlType::Edit, by_class(weixin::kChatInputClass)).set_text_value(text);
    log("准备发送消息：" + text);
    w.find_first(ControlType::Button, by_name(weixin::kSendButtonName)).click_centre();
    log("已发送消息：" + text);
}

void ChatActions::send_attachment(const std::string& path, const std::string& name) {
    // Once the file dialog opens the file is sent before a stop is answered: no dialog is
    // left open, no file left in the chat's input. Its waits end when the client is ready.
    const flow::FlowContext::Uninterrupted whole(ctx_);
    const UiElement w = chat_window();
    w.find_first(ControlType::Button, by_name(kSendFileButton)).click_centre();
    // The dialog's field is looked up until the client shows it (the 2 s once waited, then a
    // lookup's time-out); the file is attached once the dialog has closed (the 0.5 s + 2 s
    // once waited).
    const UiElement dialog = w.find_first(ControlType::Window, by_name(kFileDialogName));
    const UiElement field = dialog.find_first(ControlType::Edit, by_name(kFileNameField));
    field.focus();
    automation::set_english_input(ctx_.desktop);
    field.set_text_value(path);
    field.press_keys("{ENTER}");
    // The send is finished whole: a stop does not cut this wait.
    flow::retry_until(ctx_.clock(), kAttachTimeout, flow::kSettlePoll, nullptr,
                      [&] { return !dialog.wait_exists(0, 0); });
    log("✅ 已添加附件...");
    // Sent once the chat shows the file as its newest message; one that was newest already
    // does not count. The click has sent it: a stop ends this wait at once.
    const UiElement list = w.find_first(ControlType::List, by_name(weixin::kMessageListName));
    const std::vector<UiElement> before = list.child_elements();
    const std::string file = file_name_of(path);
    w.find_first(ControlType::Button, by_name(weixin::kSendButtonName)).click_centre();
    flow::retry_until(ctx_.clock(), kFileSentTimeout, flow::kSettlePoll, &ctx_.stop_flag, [&] {
        const std::vector<UiElement> now = list.child_elements();
        if (now.empty() || (!before.empty() && now.back().same_element(before.back()))) return false;
        return now.back().Name().find(file) != std::string::npos;
    });
    log("✅ 已发送文件给『" + name + "』");
}

void ChatActions::add_friend_into_group(const std::string& group, const std::string& person) {
    log("📨 准备添加『" + person + "』到群『" + group + "』...");
    if (!open_chat(group).value_or(false)) {
        log("❌ 打开群『" + group + "』失败");
        return;
    }
    // A wait for what the client shows; a stop during it ends the flow there, as a fixed wait does.
    const auto until = [&](double budget, const auto& shown) {
        const bool done = flow::retry_until(ctx_.clock(), budget, flow::kSettlePoll, &ctx_.stop_flag, shown);
        wait(0);
        return done;
    };
    const UiElement w = served();
    const UiElement info_button = w.find_first(ControlType::Button, by_name(kChatInfoButton));
    info_button.click_centre();
    log("✅ 点击群的『聊天信息』按钮");

    const UiElement members = w.find_first(ControlType::List, by_name(kMemberListName));
    const long n = static_cast<long>(members.child_elements().size());
    ctx_.console("群成员数: " + std::to_string(n));
    const std::optional<platform::Point> cell = add_member_cell(n);
    if (!cell) {
        ctx_.console("不需要点击");
        return;
    }
    // The grid's points are those of the placed window (at 0, 0) at 100 % scaling.
    const automation::ScreenScale scale = automation::ScreenScale::of(w);
    click_at(scale(cell->x), scale(cell->y));
    log("点击群成员列表中的+格子");

    // The window's search box is looked up until the client shows it.
    const UiElement add_window = w.find_first(ControlType::Window, by_name(kAddMemberWindow));
    add_window.find_first(ControlType::Edit, by_name(weixin::kSearchBoxName)).set_text_value(person);

    const UiElement box = add_window.find_first(ControlType::CheckBox, by_name(person));
    if (!until(kMemberSearchTimeout, [&] { return box.wait_exists(0, 0); })) {
        log("❌ 成员『" + person + "』未能找到");
        return;
    }
    ctx_.console("搜索结果: " + box.Name());
    log("找到新成员『" + person + "』");
    box.click_centre();

    // Each step below waits for what the client shows once it has done the last one.
    const auto gone = [&](const UiElement& e) { return until(kDialogTimeout, [&] { return !e.wait_exists(0, 0); }); };
    const auto close_panel = [&] {
        w.find_first(ControlType::Button, by_name(kChatInfoButton)).click_centre();
        gone(w.find_first(ControlType::List, by_name(kMemberListName)));
    };
    auto greet = [&](const std::string& text) {
        open_chat(person);
        const UiElement input = w.find_first(ControlType::Edit, by_class(weixin::kChatInputClass));
        input.set_text_value(text);
        w.find_first(ControlType::Button, by_name(weixin::kSendButtonName)).click_centre();
        // Sent once the input has emptied.
        until(kDialogTimeout, [&] {
            try {
                return input.Value().empty();
            } catch (const platform::ElementUnavailable&) {
                return false;
            }
        });
    };

    const UiElement picked = add_window.find_first(ControlType::Text, by_name(kOneSelectedText));
    if (until(kDialogTimeout, [&] { return picked.wait_exists(0, 0); })) {
        log("未在群里，准备添加");
        const UiElement again = w.find_first(ControlType::Window, by_name(kAddMemberWindow));
        const auto add_button = automation::find_control_by_class(again, kOutlineButtonClass, kAddButtonName);
        if (!add_button) throw platform::ElementNotFound("未找到『添加』按钮");
        add_button->click_centre();
        // The client asks for an invitation, or shows the person among the members.
        const UiElement invite = w.find_first(ControlType::Button, by_name(kInviteButton));
        const UiElement added = members.find_first(ControlType::ListItem, by_name(person));
        until(kAddedTimeout, [&] { return invite.wait_exists(0, 0) || added.wait_exists(0, 0); });
        if (invite.wait_exists(0, 0)) {
            log("点击'因为人多，需要同意邀请'按钮");
            invite.click_centre();
            gone(invite);
            log("✅ 成功发送入群邀请");
            return;
        }
        log("❌ 暂未找到邀请按钮，发送欢迎消息");
        close_panel();
        greet("您已入群：" + group);
        return;
    }
    log("已在群里，无需添加");
    click_at(scale(kCloseAddMemberX), scale(kCloseAddMemberY));
    gone(add_window);
    close_panel();
    greet("您已在群里，无需重复加入哦！");
}

std::optional<bool> ChatActions::forward_message(const std::vector<std::string>& groups) {
    log("同步群列表: " + quoted_list(groups));
    const UiElement w = served();
    const UiElement dialog = w.find_first(ControlType::Window, by_name(kForwardDialog));
    const UiElement search = dialog.find_first(ControlType::Edit, by_name(weixin::kSearchBoxName));
    // Looked up until the dialog shows it; a stop ends the forward there, to no group.
    const bool shown = flow::retry_until(ctx_.clock(), kForwardSearchTimeout, kPoll, &ctx_.stop_flag,
                                         [&] { return search.wait_exists(0, 0); });
    if (stopped_with_line()) {
        dismiss_forward_dialog();
        return std::nullopt;
    }
    if (!shown) {
        log("⚠️ 未找到搜索框");
        return false;
    }
    const LineSink sink = [this](const std::string& line) { log(line); };
    std::vector<std::string> found;
    for (const std::string& g : groups) {
        if (stopped_with_line()) {
            dismiss_forward_dialog();
            return std::nullopt;
        }
        log("👣 转发到群『" + g + "』");
        // The attempts below look for the group's check box as the results come.
        search.set_text_value(g);
        const double typed_at = ctx_.clock().steady_seconds();

        bool stopped = false;
        const std::optional<UiElement> box =
            flow::retry_times(ctx_.clock(), kGroupBoxTries, kPoll, nullptr, [&]() -> std::optional<UiElement> {
                if ((stopped = stopped_with_line())) return std::nullopt;
                try {
                    const auto view = automation::find_control_by_class_stoppable(&dialog, kSearchContactViewClass, "",
                                                                                  ctx_.stop_flag, sink, 3.0, 2);
                    if (!view) {
                        if (ctx_.clock().steady_seconds() - typed_at >= kGroupResultsSettle)
                            log("❌ SearchContactView 控件未找到");
                        return std::nullopt;
                    }
                    const UiElement candidate = view->find_first(ControlType::CheckBox, by_name(g));
                    if (candidate.wait_exists(0, 0)) return candidate;
                } catch (const std::exception& e) {
                    log("⚠️ 查找 CheckBox [" + g + "] 时异常：" + e.what());
                }
                return std::nullopt;
            });
        if (stopped) {
            dismiss_forward_dialog();
            return std::nullopt;
        }
        if (box) {
            box->click_centre();
            found.push_back(g);
        } else {
            log("⚠️ 群组『" + g + "』未找到，可能未加载或命名不一致");
        }
        // The next name is typed once the client has emptied the results.
        search.set_text_value("");
        flow::retry_until(ctx_.clock(), kDialogTimeout, flow::kSettlePoll, &ctx_.stop_flag, [&] {
            return !dialog.find_first(std::nullopt, by_class(kSearchContactViewClass)).wait_exists(0, 0);
        });
        // A stop in that wait, also after the last group, sends nothing.
        if (stopped_with_line()) {
            dismiss_forward_dialog();
            return std::nullopt;
        }
    }

    if (found.empty()) {
        // Sending with nothing picked does nothing and leaves the dialog over the chat list.
        dismiss_forward_dialog();
        log("❌ 转发失败：没有找到任何目标群，已关闭转发窗口");
        return false;
    }
    const UiElement again = w.find_first(ControlType::Window, by_name(kForwardDialog));
    const auto detail = automation::find_control_by_class_stoppable(&again, kDetailViewClass, "", ctx_.stop_flag, sink, 3.0, 2);
    std::optional<UiElement> send;
    if (detail) send = automation::find_control_by_class_stoppable(&*detail, kOutlineButtonClass, kForwardSendName, ctx_.stop_flag, sink, 3.0, 2);
    if (!send) {
        dismiss_forward_dialog();
        throw platform::ElementNotFound("未找到转发对话框的发送按钮");
    }
    send->click_centre();
    // Sent once the client has closed the dialog.
    flow::retry_until(ctx_.clock(), kDialogTimeout, flow::kSettlePoll, &ctx_.stop_flag,
                      [&] { return !again.wait_exists(0, 0); });
    log("👣 已转发到群『" + quoted_list(found) + "』");
    return true;
}

void ChatActions::dismiss_forward_dialog() const {
    const UiElement dialog = served().find_first(ControlType::Window, by_name(kForwardDialog));
    if (!dialog.wait_exists(0, 0)) return;
    if (const auto cancel = automation::find_control_by_class(dialog, kOutlineButtonClass, kForwardCancelName, 1.0, 3)) {
        cancel->click_centre();
    } else {
        dialog.find_first(ControlType::Edit, by_name(weixin::kSearchBoxName)).press_keys("{ESC}");
    }
    // Closed once the client has taken it away; a stop already answered does not cut this.
    flow::retry_until(ctx_.clock(), kDialogTimeout, flow::kSettlePoll, nullptr,
                      [&] { return !dialog.wait_exists(0, 0); });
}

std::optional<bool> ChatActions::sync_group_messages(const UiElement& message, std::string text) {
    // A file still arriving shows "接收中" in its name; read it again every 2 s until it stops.
    int reads = 0;
    bool stopped = false;
    const bool received = flow::retry_times(ctx_.clock(), kMaxTransferWaits + 1, kTransferPoll, nullptr, [&] {
        if (reads++ > 0) {
            message.refresh();  // a found element keeps the name it was found with
            text = utf8::trim(message.Name());
        }
        if (text.find("接收中") == std::string::npos) return true;
        if ((stopped = stopped_with_line())) return true;
        if (reads <= kMaxTransferWaits) log("等待文件传输完成: " + text);
        return false;
    });
    if (stopped) return std::nullopt;
    if (!received) {
        log("⚠️ 等待文件传输超时（" + std::to_string(kMaxTransferWaits) + "次），放弃同步: " + text);
        return false;
    }
    const UiElement list = served().find_first(ControlType::List, by_name(weixin::kMessageListName));
    list.wait_exists(kDialogTimeout, flow::kSettlePoll);

    const std::string class_name = message.ClassName();
    const auto offset = choose_menu_offset(text, class_name, [this] { return ctx_.stop_requested(); });
    if (!offset) {
        log(flow::kStoppedLine);
        ctx_.request_stop();
        return std::nullopt;
    }
    if (offset->key == default_menu_offset().key)
        log("消息匹配到默认菜单项: DEFAULT");
    else
        log("消息匹配到菜单项: " + offset->key + " " + class_name);

    const platform::Rect lr = list.BoundingRectangle();
    const automation::ScreenScale scale = automation::ScreenScale::of(served());
    // The message's top must lie strictly between lr.top + 75 and lr.bottom - 35 to be clicked.
    const long band_top = lr.top + 40 + 35;
    for (int attempt = 0; attempt < kMaxMenuScrollAttempts; ++attempt) {
        const automation::SafeClickResult at =
            automation::safe_click(message, list, 80, 35, automation::ClickButton::Right, false);
        if (at.done) {
            // The context menu takes the client's time to draw; a click before it stands misses
            // the entry.
            const platform::Point entry = scale.offset({at.x, at.y}, offset->dx, offset->dy);
            flow::retry_until(ctx_.clock(), automation::kMenuTimeout, flow::kSettlePoll, &ctx_.stop_flag,
                              [&] { return automation::menu_at(served(), entry); });
            click_at(entry.x, entry.y);
            // The entry opens the forward dialog, which the client takes its time to show.
            served().find_first(ControlType::Window, by_name(kForwardDialog)).wait_exists(kDialogTimeout, flow::kSettlePoll);
            return true;
        }
        log("⚠️ 消息超出可视范围，尝试滚屏查找" + utf8::substr(message.Name(), 0, 20));
        ctx_.desktop.move_pointer(scale.offset({lr.left, lr.top}, 100, 100));
        // At or above the band's top the content moves down (older side), otherwise up.
        if (at.y - 35 <= band_top)
            automation::scroll_screen(list, "down", 1, "mouse");
        else
            automation::scroll_screen(list, "up", 1, "mouse");
    }
    log("⚠️ 滚屏" + std::to_string(kMaxMenuScrollAttempts) + "次后仍未看到消息，放弃同步: " +
        utf8::substr(message.Name(), 0, 20));
    return false;
}

std::vector<std::string> ChatActions::last_messages(int count) {
    const UiElement list = chat_window().find_first(ControlType::List, by_name(weixin::kMessageListName));
    // Read before the client drew the chat, the list is empty, and whatever it held would
    // be sent again.
    std::vector<UiElement> items;
    flow::retry_until(ctx_.clock(), kMessagesTimeout, flow::kSettlePoll, &ctx_.stop_flag, [&] {
        items = list.child_elements();
        return !items.empty();
    });
    std::vector<std::string> out;
    for (const UiElement& item : items) {
        const std::string name = utf8::trim(item.Name());
        if (!is_time_separator(name)) out.push_back(name);
    }
    if (count >= 0 && out.size() > static_cast<std::size_t>(count))
        out.erase(out.begin(), out.end() - count);
    return out;
}

}  // namespace korvane::chat
