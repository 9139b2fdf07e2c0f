#include "utils/surface/surface_table.h"

#include <algorithm>
#include <stdexcept>

#include "utils/automation/weixin_surface.h"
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

const char* const kAccounts = "accounts";
const char* const kMonitoring = "monitoring";
const char* const kChat = "chat";
const char* const kMoments = "moments";
const char* const kContacts = "contacts";
const char* const kFriends = "friend requests";
const char* const kCollection = "Moments collection";
const char* const kMassMessaging = "mass messaging";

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
        {"chat-page", Shown::WhileOpen, "show the chat page (navigation button 微信)", "open-chat"},
        {"open-chat", Shown::WhileOpen, "open a chat", ""},
        {"text-message", Shown::WhileOpen, "open a chat that holds a text message", ""},
        {"folded-pins", Shown::WhileOpen, "fold the pinned chats away", ""},
        {"moments", Shown::WhileOpen, "open the Moments window (navigation button 朋友圈)", ""},
        {"contacts-page", Shown::WhileOpen, "show the contacts page (navigation button 通讯录)", ""},
        {"search-results", Shown::AfterClick, "typing a name into the search box", ""},
        {"search-contacts", Shown::AfterClick, "a search that matches a contact", ""},
        {"file-dialog", Shown::AfterClick, "a click on 发送文件 in an open chat", ""},
        {"group-info", Shown::AfterClick, "a click on 聊天信息 in a group chat", ""},
        {"add-member", Shown::AfterClick, "a click on 添加 among a group's members", ""},
        {"add-member-picked", Shown::AfterClick, "ticking a person in the add-member window", ""},
        {"invite-prompt", Shown::AfterClick, "adding someone to a group that needs invitations", ""},
        {"forward", Shown::AfterClick, "转发 in a message's context menu", ""},
        {"forward-results", Shown::AfterClick, "typing a name into the forward dialog's search box", ""},
        {"friend-request", Shown::AfterClick, "a click on a waiting request under 新的朋友", ""},
        {"verify-window", Shown::AfterClick, "a click on 前往验证", ""},
        {"contact-detail", Shown::AfterClick, "a click on a contact", ""},
        {"remark-dialog", Shown::AfterClick, "the first entry of a contact's more menu", ""},
        {"tag-picker", Shown::AfterClick, "a click on 修改标签", ""},
        {"composer", Shown::AfterClick, "picking pictures after 发表 in the Moments window", ""},
        {"like-menu", Shown::AfterClick, "a click on a post's comment point in the Moments list", ""},
        {"author-card", Shown::AfterClick, "a click on a post's author in the Moments list", ""},
        {"profile-card", Shown::AfterClick, "a click on a friend's head under 聊天信息", ""},
        {"album", Shown::AfterClick, "a click on the album of a friend's profile card", ""},
        {"picture-viewer", Shown::AfterClick, "a click on a picture of a Moments post", ""},
        {"contacts-manager", Shown::AfterClick, "a click on 通讯录管理 in the contact list", ""},
    };
}

std::vector<SurfaceItem> make_items() {
    using namespace weixin;
    const std::vector<std::string> all_main = {kAccounts, kChat, kMoments, kCollection, kContacts, kMassMessaging};
    return {
        {"main-window", "main window", {Find{ControlType::Window, Conditions::by_class(kMainWindowClass).and_name(kMainWindowName), {}}},
         "", "main", true, all_main},
        {"chats-button", "navigation button 微信", {by_name(ControlType::Button, kChatListButton)}, "main-window", "main", true,
         {kCollection}},
        {"contacts-button", "navigation button 通讯录", {by_name(ControlType::Button, kContactsButton)}, "main-window", "main",
         true, {kChat, kContacts}},
        {"moments-button", "navigation button 朋友圈", {by_name(ControlType::Button, kMomentsButton)}, "main-window", "main",
         true, {kMoments}},
        {"search-box", "search box", {by_class(ControlType::Edit, kSearchBoxClass), by_name(ControlType::Edit, kSearchBoxName)},
         "main-window", "main", true, {kChat, kMassMessaging}},

        {"chat-list", "chat list", {by_name(std::nullopt, kChatListName)}, "main-window", "chat-page", true, {}},
        {"sticky-folder", "folded pinned chats button", {by_id(monitoring::kStickyFolderId), by_class(std::nullopt, monitoring::kStickyFoldCell)},
         "main-window", "folded-pins", true, {}},

        {"message-list", "message list", {by_name(ControlType::List, kMessageListName)}, "main-window", "open-chat", true,
         {kChat}},
        {"chat-input", "chat input", {by_class(ControlType::Edit, kChatInputClass)}, "main-window", "open-chat", true,
         {kChat, kMassMessaging}},
        {"send-button", "send button", {by_name(ControlType::Button, kSendButtonName)}, "main-window", "open-chat", true,
         {kChat, kMassMessaging}},
        {"send-file-button", "send-file button", {by_name(ControlType::Button, chat::kSendFileButton)}, "main-window",
         "open-chat", false, {kChat, kMassMessaging}},
        {"chat-info-button", "chat info button", {by_name(ControlType::Button, chat::kChatInfoButton)}, "main-window",
         "open-chat", false, {kChat, kCollection}},
        {"text-message", "text message", {by_class(std::nullopt, chat::kTextMessageClass)}, "message-list", "text-message",
         true, {kChat}},

        {"moments-window", "Moments window", {by_name(ControlType::Window, kMomentsWindowName)}, "", "moments", true,
         {kMoments, kCollection}},
        {"moments-toolbar", "Moments tool bar", {by_class(std::nullopt, kMomentsToolBarClass)}, "moments-window", "moments",
         false, {kMoments}},
        {"moments-close", "Moments close button", {by_name(ControlType::Button, kMomentsCloseButton)}, "moments-toolbar",
         "moments", false, {kMoments, kCollection}},
        {"moments-list", "Moments list", {by_name(ControlType::List, moments::kTimelineListName)}, "moments-window",
         "moments", false, {kMoments}},
        {"timeline-list", "Moments timeline", {by_class(ControlType::List, moments::kTimelineListClass)}, "moments-window",
         "moments", false, {kCollection}},
        {"moments-refresh", "Moments refresh button", {by_name(ControlType::Button, moments::kRefreshButton)},
         "moments-window", "moments", false, {kMoments}},
        {"moments-post", "Moments post button", {by_name(ControlType::Button, moments::kStartPostButton)},
         "moments-window", "moments", false, {kMoments}},
        {"publish-panel", "publish panel", {by_class(std::nullopt, moments::kPublishPanelClass)}, "moments-window",
         "composer", true, {kMoments}},
        {"post-box", "post text box", {by_class(ControlType::Edit, moments::kPostBoxClass)}, "moments-window", "composer",
         false, {kMoments}},
        {"visibility-button", "visibility button", {by_name(ControlType::Button, moments::kVisibilityButton)},
         "moments-window", "composer", false, {kMoments}},
        {"like-menu", "like menu", {by_class(std::nullopt, moments::kLikeMenuClass)}, "", "like-menu", true, {kMoments}},
        {"like-button", "like entry", {by_name(std::nullopt, moments::kLikeButton)}, "like-menu", "like-menu", false,
         {kMoments}},
        {"author-card", "post author's card", {by_class(std::nullopt, moments::kAuthorPopClass)}, "", "author-card", true,
         {kCollection}},
        {"author-name", "author's display name", {by_id(kDisplayNameId)}, "author-card", "author-card", false,
         {kCollection}},
        {"profile-card", "friend's profile card", {by_name(ControlType::Window, kPopupWindowName)}, "main-window",
         "profile-card", true, {kCollection}},
        {"album-summary", "album entry of the profile card", {by_class(std::nullopt, moments::kAlbumSummaryClass)},
         "profile-card", "profile-card", false, {kCollection}},
        {"album-button", "album button", {by_class(ControlType::Button, moments::kAlbumButtonClass)}, "album-summary",
         "profile-card", false, {kCollection}},
        {"album-list", "album list", {by_class(ControlType::List, moments::kAlbumListClass)}, "moments-window", "album",
         true, {kCollection}},
        {"album-back", "album back button", {by_name(ControlType::Button, moments::kAlbumBackButton)}, "moments-window",
         "album", false, {kCollection}},
        {"picture-viewer", "picture viewer", {by_name(ControlType::Window, moments::kViewerName)}, "", "picture-viewer",
         true, {kCollection}},
        {"viewer-save", "viewer save button", {by_name(ControlType::Button, moments::kViewerSaveButton)},
         "picture-viewer", "picture-viewer", false, {kCollection}},
        {"viewer-close", "viewer close button", {by_name(ControlType::Button, moments::kViewerCloseButton)},
         "picture-viewer", "picture-viewer", false, {kCollection}},

        {"search-results", "search results", {by_name(ControlType::List, chat::kResultsListName)}, "main-window",
         "search-results", true, {kChat, kMassMessaging}},
        {"search-contacts", "contacts header of the search results", {by_name(std::nullopt, kSearchContactsHeader)},
         "search-results", "search-contacts", true, {kChat, kMassMessaging}},
        {"file-dialog", "file dialog", {by_name(ControlType::Window, chat::kFileDialogName)}, "main-window", "file-dialog",
         true, {kChat, kMassMessaging}},
        {"file-name-field", "file name field", {by_name(ControlType::Edit, chat::kFileNameField)}, "file-dialog",
         "file-dialog", false, {kChat, kMassMessaging}},
        {"member-list", "group member list", {by_name(ControlType::List, chat::kMemberListName)}, "main-window",
         "group-info", true, {kChat}},
        {"add-member-window", "add-member window", {by_name(ControlType::Window, chat::kAddMemberWindow)}, "main-window",
         "add-member", true, {kChat}},
        {"add-member-search", "add-member search box", {by_name(ControlType::Edit, kSearchBoxName)}, "add-member-window",
         "add-member", false, {kChat}},
        {"add-member-confirm", "add-member confirm button", {by_class_and_part(chat::kOutlineButtonClass, chat::kAddButtonName)},
         "add-member-window", "add-member", false, {kChat}},
        {"add-member-count", "one-selected count", {by_name(ControlType::Text, chat::kOneSelectedText)}, "add-member-window",
         "add-member-picked", true, {kChat}},
        {"invite-button", "invite button", {by_name(ControlType::Button, chat::kInviteButton)}, "main-window",
         "invite-prompt", true, {kChat}},
        {"forward-dialog", "forward dialog", {by_name(ControlType::Window, chat::kForwardDialog)}, "main-window", "forward",
         true, {kChat}},
        {"forward-search", "forward search box", {by_name(ControlType::Edit, kSearchBoxName)}, "forward-dialog", "forward",
         false, {kChat}},
        {"forward-detail", "forward detail view", {by_class(std::nullopt, chat::kDetailViewClass)}, "forward-dialog", "forward",
         false, {kChat}},
        {"forward-send", "forward send button", {by_class_and_part(chat::kOutlineButtonClass, chat::kForwardSendName)},
         "forward-detail", "forward", false, {kChat}},
        {"forward-results", "forward search results", {by_class(std::nullopt, chat::kSearchContactViewClass)},
         "forward-dialog", "forward-results", true, {kChat}},

        {"splitter", "main window splitter", {by_id(friends::kSplitterId)}, "main-window", "contacts-page", true, {}},
        {"contact-list", "contact list", {by_name(ControlType::List, contacts::kContactListName)}, "main-window",
         "contacts-page", true, {kContacts}},
        {"contact-list-container", "contact list container", {by_class(std::nullopt, contacts::kListContainerClass)},
         "main-window", "contacts-page", true, {kContacts}},
        {"contacts-manager", "contacts manager button", {by_class(std::nullopt, contacts::kManagerButtonClass)},
         "main-window", "contacts-page", false, {kContacts}},
        {"request-head", "requester's head button", {by_class(ControlType::Button, friends::kHeadButtonClass)},
         "main-window", "friend-request", true, {}},
        {"go-verify", "go-verify button", {by_name(ControlType::Button, friends::kGoVerifyButton)}, "splitter",
         "friend-request", true, {}},
        {"verify-window", "verification window", {by_name(ControlType::Window, friends::kVerifyWindow)}, "",
         "verify-window", true, {}},
        {"verify-confirm", "verification confirm button", {by_name(ControlType::Button, friends::kConfirmButton)},
         "verify-window", "verify-window", false, {}},
        {"more-button", "contact's more button", {Find{ControlType::Group, Conditions::by_automation_id(friends::kMoreButtonId), {}}},
         "main-window", "contact-detail", true, {}},
        {"remark-dialog", "remark and tags dialog", {by_name(ControlType::Window, friends::kRemarkDialog)}, "main-window",
         "remark-dialog", true, {}},
        {"remark-field", "remark field", {by_name(ControlType::Edit, friends::kRemarkField)}, "remark-dialog",
         "remark-dialog", false, {}},
        {"tags-button", "tags button", {by_name(ControlType::Button, friends::kTagsButton)}, "remark-dialog",
         "remark-dialog", false, {}},
        {"description-field", "description field", {by_name(ControlType::Edit, friends::kDescriptionField)},
         "remark-dialog", "remark-dialog", false, {}},
        {"remark-done", "remark done button", {by_name(ControlType::Button, friends::kDoneButton)}, "remark-dialog",
         "remark-dialog", false, {}},
        {"tag-picker", "tag picker", {by_name(ControlType::Window, kPopupWindowName)}, "remark-dialog", "tag-picker", true,
         {}},
        {"tag-list", "tag list", {by_name(ControlType::List, friends::kTagListName)}, "tag-picker", "tag-picker", false,
         {}},
        {"profile-pane", "profile pane", {by_class(std::nullopt, contacts::kProfilePaneClass)}, "main-window",
         "contact-detail", true, {kContacts}},
        {"profile-name", "profile display name", {by_id(kDisplayNameId)}, "profile-pane", "contact-detail", false,
         {kContacts}},
        {"manager-window", "contacts manager window", {by_name(ControlType::Window, contacts::kManagerWindowName)}, "",
         "contacts-manager", true, {kContacts}},
        {"manager-filter", "contacts manager filter list", {by_class(std::nullopt, contacts::kFilterListClass)},
         "manager-window", "contacts-manager", false, {kContacts}},
        {"tag-search", "tag search box", {by_name(ControlType::Edit, kSearchBoxName)}, "tag-picker", "tag-picker", false,
         {}},
    };
}

}  // namespace

std::string Find::describe() const {
    std::string out = type ? platform::control_type_name(*type) : "element";
    std::string c = conditions.describe();
    if (name_part) c += std::string(c.empty() ? "" : ", ") + "Name containing \"" + *name_part + "\"";
    return out + " [" + c + "]";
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
