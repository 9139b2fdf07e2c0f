#pragma once
// Identifiers of the chat panels and the dialogs they open, beside the shared facts of
// weixin_surface.h. The surface check reads them from here too, so a renamed control
// changes the flow and the check at once.

namespace korvane::chat {

inline constexpr const char* kResultsListName = "";
inline constexpr const char* kChatInfoButton = "聊天信息";
inline constexpr const char* kMemberListName = "聊天成员";
inline constexpr const char* kAddMemberWindow = "微信添加群成员";
inline constexpr const char* kOneSelectedText = "已选择1个联系人";
inline constexpr const char* kOutlineButtonClass = "mmui::XOutlineButton";
inline constexpr const char* kAddButtonName = "添加";
inline constexpr const char* kInviteButton = "邀请";
inline constexpr const char* kSendFileButton = "发送文件";
inline constexpr const char* kFileDialogName = "打开";
inline constexpr const char* kFileNameField = "文件名(N):";
inline constexpr const char* kForwardDialog = "微信发送给";
inline constexpr const char* kSearchContactViewClass = "mmui::SearchContactView";
inline constexpr const char* kDetailViewClass = "mmui::SPDetailView";
inline constexpr const char* kContactCellClass = "mmui::SearchContentCellView";
inline constexpr const char* kForwardSendName = "发送";
inline constexpr const char* kForwardCancelName = "取消";

}  // namespace korvane::chat
