#pragma once
// Identifiers of the contacts view's request cells and the dialogs friend verification opens,
// beside the shared facts of weixin_surface.h; the surface check reads them from here too.

namespace korvane::friends {

inline constexpr const char* kNewFriendsGroup = "新的朋友";
inline constexpr const char* kWaitingMark = "等待验证";
inline constexpr const char* kHeadButtonClass = "mmui::ContactHeadView";
inline constexpr const char* kSplitterId = "main_window_splitter_view";
inline constexpr const char* kGoVerifyButton = "前往验证";
inline constexpr const char* kVerifyWindow = "通过朋友验证";
inline constexpr const char* kConfirmButton = "确定";
inline constexpr const char* kMoreButtonId = "right_v_view.nickname_button_view.more_button_v_view";
inline constexpr const char* kRemarkDialog = "设置备注和标签";
inline constexpr const char* kRemarkField = "修改备注名";
inline constexpr const char* kTagsButton = "修改标签";
inline constexpr const char* kDescriptionField = "修改描述";
inline constexpr const char* kDoneButton = "完成";
inline constexpr const char* kTagListName = "";
inline constexpr const char* kCreateTagEntry = "创建新标签";
// Each picked tag shows in the dialog's tag field as a Text of this class.
inline constexpr const char* kPickedTagClass = "mmui::TagChipView";

}  // namespace korvane::friends
