#include "utils/surface/surface_table.h"

#include <algorithm>
#include <stdexcept>

#include "utils/automation/weixin_surface.h"
#include "utils/core/operator_text.h"
#include "utils/chat/chat_surface.h"
#include "utils/chat/menu_offsets.h"
#include "utils/contacts/contacts_view.h"
#include "utils/contacts/contact_export.h"
#include "utils/contacts/tag_export.h"
#include "utils/friends/friend_surface.h"
#include "utils/moments/moments_surface.h"
#include "utils/moments/moments_window.h"
#include "utils/monitoring/monitor_steps.h"
#include "utils/monitoring/monitor_surface.h"

namespace korvane::surface {

using platform::Conditions;
using platform::ControlType;

namespace {

const char* const kAccounts = "账号";
const char* const kMonitoring = "监控";
const char* const kChat = "聊天";
const char* const kMoments = "朋友圈";
const char* const kContacts = "通讯录";
const char* const kFriends = "好友验证";
const char* const kCollection = "朋友圈采集";
const char* const kMassMessaging = "群发";

// The order in which reports list the flows; a flow not named here comes after them.
std::size_t flow_rank(const std::string& flow) {
    static const std::vector<std::string> order = {kAccounts, kMonitoring, kChat,    kMoments,
                                                   kCollection, kContacts, kFriends, kMassMessaging};
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), flow) - order.begin());
}

Find by_name(std::optional<ControlType> type, const std::string& name) { return Find{type, Conditions::by_name(name), {}}; }
Find by_class(std::optional<ControlType> type, const std::string& class_name) {
    return Find{type, Conditions::by_class(class_name), {}};
}
Find by_id(const std::string& id) { return Find{std::nullopt, Conditions::by_automation_id(id), {}}; }
Find by_class_and_part(const std::string& class_name, const std::string& part) {
    return Find{std::nullopt, Conditions::by_class(class_name), part};
}

std::vector<SurfaceView> make_views() {
    return {
        {"main", Shown::Always, "", ""},
        {"chat-page", Shown::WhileOpen, "打开聊天页（导航按钮“微信”）", "open-chat"},
        {"open-chat", Shown::WhileOpen, "打开一个聊天", ""},
        {"text-message", Shown::WhileOpen, "打开一个有文字消息的聊天", ""},
        {"folded-pins", Shown::WhileOpen, "把置顶聊天折叠起来", ""},
        {"moments", Shown::WhileOpen, "打开朋友圈窗口（导航按钮“朋友圈”）", ""},
        {"contacts-page", Shown::WhileOpen, "打开通讯录页（导航按钮“通讯录”）", ""},
        {"search-results", Shown::AfterClick, "在搜索框输入名字", ""},
        {"search-contacts", Shown::AfterClick, "搜到联系人", ""},
        {"file-dialog", Shown::AfterClick, "在打开的聊天中点击“发送文件”", ""},
        {"group-info", Shown::AfterClick, "在群聊中点击“聊天信息”", ""},
        {"add-member", Shown::AfterClick, "在群成员中点击“添加”", ""},
        {"add-member-picked", Shown::AfterClick, "在添加成员窗口勾选一个人", ""},
        {"invite-prompt", Shown::AfterClick, "向需要邀请的群添加成员", ""},
        {"forward", Shown::AfterClick, "在消息的右键菜单中点击“转发”", ""},
        {"forward-results", Shown::AfterClick, "在转发窗口的搜索框输入名字", ""},
        {"friend-request", Shown::AfterClick, "点击“新的朋友”下等待验证的请求", ""},
        {"verify-window", Shown::AfterClick, "点击“前往验证”", ""},
        {"contact-detail", Shown::AfterClick, "点击一个联系人", ""},
        {"remark-dialog", Shown::AfterClick, "点击联系人“更多”菜单的第一项", ""},
        {"tag-picker", Shown::AfterClick, "点击“修改标签”", ""},
        {"tag-picked", Shown::AfterClick, "在标签选择器中点击一个标签", ""},
        {"composer", Shown::AfterClick, "在朋友圈窗口点“发表”并选好图片", ""},
        {"like-menu", Shown::AfterClick, "在朋友圈列表中点击一条动态的评论按钮", ""},
        {"author-card", Shown::AfterClick, "在朋友圈列表中点击一条动态的作者", ""},
        {"profile-card", Shown::AfterClick, "在“聊天信息”中点击好友头像", ""},
        {"album", Shown::AfterClick, "在好友资料卡中点击相册", ""},
        {"picture-viewer", Shown::AfterClick, "点击朋友圈动态中的图片", ""},
        {"contacts-manager", Shown::AfterClick, "在通讯录中点击“通讯录管理”", ""},
    };
}

std::vector<SurfaceItem> make_items() {
    using namespace weixin;
    const std::vector<std::string> all_main = {kAccounts, kChat, kMoments, kCollection, kContacts, kMassMessaging};
    return {
        {"main-window", "主窗口", {Find{ControlType::Window, Conditions::by_class(kMainWindowClass).and_name(kMainWindowName), {}}},
         "", "main", true, all_main},
        {"chats-button", "导航按钮“微信”", {by_name(ControlType::Button, kChatListButton)}, "main-window", "main", true,
         {kCollection}},
        {"contacts-button", "导航按钮“通讯录”", {by_name(ControlType::Button, kContactsButton)}, "main-window", "main",
         true, {kChat, kContacts}},
        {"moments-button", "导航按钮“朋友圈”", {by_name(ControlType::Button, kMomentsButton)}, "main-window", "main",
         true, {kMoments}},
        {"search-box", "搜索框", {by_class(ControlType::Edit, kSearchBoxClass), by_name(ControlType::Edit, kSearchBoxName)},
         "main-window", "main", true, {kChat, kMassMessaging}},

        {"chat-list", "会话列表", {by_name(std::nullopt, kChatListName)}, "main-window", "chat-page", true, {}},
        {"sticky-folder", "折叠置顶聊天按钮", {by_id(monitoring::kStickyFolderId), by_class(std::nullopt, monitoring::kStickyFoldCell)},
         "main-window", "folded-pins", true, {}},

        {"message-list", "消息列表", {by_name(ControlType::List, kMessageListName)}, "main-window", "open-chat", true,
         {kChat}},
        {"chat-input", "聊天输入框", {by_class(ControlType::Edit, kChatInputClass)}, "main-window", "open-chat", true,
         {kChat, kMassMessaging}},
        {"send-button", "发送按钮", {by_name(ControlType::Button, kSendButtonName)}, "main-window", "open-chat", true,
         {kChat, kMassMessaging}},
        {"send-file-button", "发送文件按钮", {by_name(ControlType::Button, chat::kSendFileButton)}, "main-window",
         "open-chat", false, {kChat, kMassMessaging}},
        {"chat-info-button", "聊天信息按钮", {by_name(ControlType::Button, chat::kChatInfoButton)}, "main-window",
         "open-chat", false, {kChat, kCollection}},
        {"text-message", "文字消息", {by_class(std::nullopt, chat::kTextMessageClass)}, "message-list", "text-message",
         true, {kChat}},

        {"moments-window", "朋友圈窗口", {by_name(ControlType::Window, kMomentsWindowName)}, "", "moments", true,
         {kMoments, kCollection}},
        {"moments-toolbar", "朋友圈工具栏", {by_class(std::nullopt, kMomentsToolBarClass)}, "moments-window", "moments",
         false, {kMoments}},
        {"moments-close", "朋友圈关闭按钮", {by_name(ControlType::Button, kMomentsCloseButton)}, "moments-toolbar",
         "moments", false, {kMoments, kCollection}},
        {"moments-list", "朋友圈列表", {by_name(ControlType::List, moments::kTimelineListName)}, "moments-window",
         "moments", false, {kMoments}},
        {"timeline-list", "朋友圈时间线", {by_class(ControlType::List, moments::kTimelineListClass)}, "moments-window",
         "moments", false, {kCollection}},
        {"moments-refresh", "朋友圈刷新按钮", {by_name(ControlType::Button, moments::kRefreshButton)},
         "moments-window", "moments", false, {kMoments}},
        {"moments-post", "朋友圈发表按钮", {by_name(ControlType::Button, moments::kStartPostButton)},
         "moments-window", "moments", false, {kMoments}},
        {"publish-panel", "发表面板", {by_class(std::nullopt, moments::kPublishPanelClass)}, "moments-window",
         "composer", true, {kMoments}},
        {"post-box", "发表文字框", {by_class(ControlType::Edit, moments::kPostBoxClass)}, "moments-window", "composer",
         false, {kMoments}},
        {"visibility-button", "谁可以看按钮", {by_name(ControlType::Button, moments::kVisibilityButton)},
         "moments-window", "composer", false, {kMoments}},
        {"like-menu", "点赞菜单", {by_class(std::nullopt, moments::kLikeMenuClass)}, "", "like-menu", true, {kMoments}},
        {"like-button", "点赞项", {by_name(std::nullopt, moments::kLikeButton)}, "like-menu", "like-menu", false,
         {kMoments}},
        {"author-card", "动态作者卡片", {by_class(std::nullopt, moments::kAuthorPopClass)}, "", "author-card", true,
         {kCollection}},
        {"author-name", "作者显示名", {by_id(kDisplayNameId)}, "author-card", "author-card", false,
         {kCollection}},
        {"profile-card", "好友资料卡", {by_name(ControlType::Window, kPopupWindowName)}, "main-window",
         "profile-card", true, {kCollection}},
        {"album-summary", "资料卡的相册入口", {by_class(std::nullopt, moments::kAlbumSummaryClass)},
         "profile-card", "profile-card", false, {kCollection}},
        {"album-button", "相册按钮", {by_class(ControlType::Button, moments::kAlbumButtonClass)}, "album-summary",
         "profile-card", false, {kCollection}},
        {"album-list", "相册列表", {by_class(ControlType::List, moments::kAlbumListClass)}, "moments-window", "album",
         true, {kCollection}},
        {"album-back", "相册返回按钮", {by_name(ControlType::Button, moments::kAlbumBackButton)}, "moments-window",
         "album", false, {kCollection}},
        {"picture-viewer", "图片查看器", {by_name(ControlType::Window, moments::kViewerName)}, "", "picture-viewer",
         true, {kCollection}},
        {"viewer-save", "查看器保存按钮", {by_name(ControlType::Button, moments::kViewerSaveButton)},
         "picture-viewer", "picture-viewer", false, {kCollection}},
        {"viewer-close", "查看器关闭按钮", {by_name(ControlType::Button, moments::kViewerCloseButton)},
         "picture-viewer", "picture-viewer", false, {kCollection}},

        {"search-results", "搜索结果", {by_name(ControlType::List, chat::kResultsListName)}, "main-window",
         "search-results", true, {kChat, kMassMessaging}},
        {"search-contacts", "搜索结果的联系人标题", {by_name(std::nullopt, kSearchContactsHeader)},
         "search-results", "search-contacts", true, {kChat, kMassMessaging}},
        {"file-dialog", "文件对话框", {by_name(ControlType::Window, chat::kFileDialogName)}, "main-window", "file-dialog",
         true, {kChat, kMassMessaging}},
        {"file-name-field", "文件名输入框", {by_name(ControlType::Edit, chat::kFileNameField)}, "file-dialog",
         "file-dialog", false, {kChat, kMassMessaging}},
        {"member-list", "群成员列表", {by_name(ControlType::List, chat::kMemberListName)}, "main-window",
         "group-info", true, {kChat}},
        {"add-member-window", "添加成员窗口", {by_name(ControlType::Window, chat::kAddMemberWindow)}, "main-window",
         "add-member", true, {kChat}},
        {"add-member-search", "添加成员搜索框", {by_name(ControlType::Edit, kSearchBoxName)}, "add-member-window",
         "add-member", false, {kChat}},
        {"add-member-confirm", "添加成员确认按钮", {by_class_and_part(chat::kOutlineButtonClass, chat::kAddButtonName)},
         "add-member-window", "add-member", false, {kChat}},
        {"add-member-count", "已选一人计数", {by_name(ControlType::Text, chat::kOneSelectedText)}, "add-member-window",
         "add-member-picked", true, {kChat}},
        {"invite-button", "邀请按钮", {by_name(ControlType::Button, chat::kInviteButton)}, "main-window",
         "invite-prompt", true, {kChat}},
        {"forward-dialog", "转发窗口", {by_name(ControlType::Window, chat::kForwardDialog)}, "main-window", "forward",
         true, {kChat}},
        {"forward-search", "转发搜索框", {by_name(ControlType::Edit, kSearchBoxName)}, "forward-dialog", "forward",
         false, {kChat}},
        {"forward-detail", "转发详情视图", {by_class(std::nullopt, chat::kDetailViewClass)}, "forward-dialog", "forward",
         false, {kChat}},
        {"forward-send", "转发发送按钮", {by_class_and_part(chat::kOutlineButtonClass, chat::kForwardSendName)},
         "forward-detail", "forward", false, {kChat}},
        {"forward-results", "转发搜索结果", {by_class(std::nullopt, chat::kSearchContactViewClass)},
         "forward-dialog", "forward-results", true, {kChat}},

        {"splitter", "主窗口分隔条", {by_id(friends::kSplitterId)}, "main-window", "contacts-page", true, {}},
        {"contact-list", "联系人列表", {by_name(ControlType::List, contacts::kContactListName)}, "main-window",
         "contacts-page", true, {kContacts}},
        {"contact-list-container", "联系人列表容器", {by_class(std::nullopt, contacts::kListContainerClass)},
         "main-window", "contacts-page", true, {kContacts}},
        {"contacts-manager", "通讯录管理按钮", {by_class(std::nullopt, contacts::kManagerButtonClass)},
         "main-window", "contacts-page", false, {kContacts}},
        {"request-head", "请求者头像按钮", {by_class(ControlType::Button, friends::kHeadButtonClass)},
         "main-window", "friend-request", true, {}},
        {"go-verify", "前往验证按钮", {by_name(ControlType::Button, friends::kGoVerifyButton)}, "splitter",
         "friend-request", true, {}},
        {"verify-window", "验证窗口", {by_name(ControlType::Window, friends::kVerifyWindow)}, "",
         "verify-window", true, {}},
        {"verify-confirm", "验证确认按钮", {by_name(ControlType::Button, friends::kConfirmButton)},
         "verify-window", "verify-window", false, {}},
        {"more-button", "联系人更多按钮", {Find{ControlType::Group, Conditions::by_automation_id(friends::kMoreButtonId), {}}},
         "main-window", "contact-detail", true, {}},
        {"remark-dialog", "备注和标签窗口", {by_name(ControlType::Window, friends::kRemarkDialog)}, "main-window",
         "remark-dialog", true, {}},
        {"remark-field", "备注输入框", {by_name(ControlType::Edit, friends::kRemarkField)}, "remark-dialog",
         "remark-dialog", false, {}},
        {"tags-button", "标签按钮", {by_name(ControlType::Button, friends::kTagsButton)}, "remark-dialog",
         "remark-dialog", false, {}},
        {"description-field", "描述输入框", {by_name(ControlType::Edit, friends::kDescriptionField)},
         "remark-dialog", "remark-dialog", false, {}},
        {"remark-done", "备注完成按钮", {by_name(ControlType::Button, friends::kDoneButton)}, "remark-dialog",
         "remark-dialog", false, {}},
        {"tag-picker", "标签选择器", {by_name(ControlType::Window, kPopupWindowName)}, "remark-dialog", "tag-picker", true,
         {}},
        {"tag-list", "标签列表", {by_name(ControlType::List, friends::kTagListName)}, "tag-picker", "tag-picker", false,
         {}},
        {"profile-pane", "资料面板", {by_class(std::nullopt, contacts::kProfilePaneClass)}, "main-window",
         "contact-detail", true, {kContacts}},
        {"profile-name", "资料显示名", {by_id(kDisplayNameId)}, "profile-pane", "contact-detail", false,
         {kContacts}},
        {"manager-window", "通讯录管理窗口", {by_name(ControlType::Window, contacts::kManagerWindowName)}, "",
         "contacts-manager", true, {kContacts}},
        {"manager-filter", "通讯录管理筛选列表", {by_class(std::nullopt, contacts::kFilterListClass)},
         "manager-window", "contacts-manager", false, {kContacts}},
        {"tag-search", "标签搜索框", {by_name(ControlType::Edit, kSearchBoxName)}, "tag-picker", "tag-picker", false,
         {}},
        {"picked-tag", "已选标签", {by_class(ControlType::Text, friends::kPickedTagClass)}, "remark-dialog", "tag-picked",
         true, {}},
    };
}

}  // namespace

std::string Find::describe() const {
    std::string out = type ? platform::control_type_name(*type) : "element";
    std::string c = conditions.describe();
    if (name_part) c += std::string(c.empty() ? "" : ", ") + "Name containing \"" + *name_part + "\"";
    return out + " [" + c + "]";
}

std::string Find::in_words() const {
    const char* words = type ? operator_text::control_type_in_words(platform::control_type_name(*type)) : nullptr;
    const std::string kind = words ? words : "控件";
    if (conditions.name) return kind + "“" + *conditions.name + "”";
    if (name_part) return "名字含“" + *name_part + "”的" + kind;
    return kind;
}

const std::vector<SurfaceView>& surface_views() {
    static const std::vector<SurfaceView> views = make_views();
    return views;
}

std::vector<SurfaceItem> surface_items_with(const monitoring::MonitorSteps& steps) {
    std::vector<SurfaceItem> items = make_items();
    for (const monitoring::MonitorStep& step : steps.steps) {
        for (const std::string& key : step.surface) {
            const auto item = std::find_if(items.begin(), items.end(), [&](const SurfaceItem& i) { return i.key == key; });
            if (item == items.end())
                throw std::logic_error("the monitoring step " + std::string(step.setting->key()) + " names no surface item " + key);
            if (std::find(item->flows.begin(), item->flows.end(), step.surface_flow) == item->flows.end())
                item->flows.push_back(step.surface_flow);
        }
    }
    for (SurfaceItem& item : items)
        std::stable_sort(item.flows.begin(), item.flows.end(),
                         [](const std::string& a, const std::string& b) { return flow_rank(a) < flow_rank(b); });
    return items;
}

const std::vector<SurfaceItem>& surface_items() {
    static const std::vector<SurfaceItem> items = surface_items_with(monitoring::standard_steps());
    return items;
}

std::vector<std::string> surface_flows(const std::vector<SurfaceItem>& items) {
    std::vector<std::string> flows;
    for (const SurfaceItem& item : items)
        for (const std::string& f : item.flows)
            if (std::find(flows.begin(), flows.end(), f) == flows.end()) flows.push_back(f);
    std::stable_sort(flows.begin(), flows.end(), [](const std::string& a, const std::string& b) { return flow_rank(a) < flow_rank(b); });
    return flows;
}

const SurfaceView& view_of(const SurfaceItem& item) {
    for (const SurfaceView& v : surface_views())
        if (v.key == item.view) return v;
    throw std::logic_error("surface item " + item.key + " names no view");
}

}  // namespace korvane::surface
