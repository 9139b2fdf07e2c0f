#pragma once
// Identifiers of the client's Moments surfaces (timeline, composer, like menu, a friend's
// album, the picture viewer) that the Moments flows find their controls by. The surface
// check reads the same constants.

namespace korvane::moments {

// The timeline of a Moments window: liking finds it by name, collection by class.
inline constexpr const char* kTimelineListName = "朋友圈";
inline constexpr const char* kTimelineListClass = "mmui::TimeLineListView";
// The pop-up menu of a post's comment point, with its like entry.
inline constexpr const char* kLikeMenuClass = "mmui::TimelineFloatMenu";
inline constexpr const char* kLikeButton = "赞";
// The author card a click on a post's author opens.
inline constexpr const char* kAuthorPopClass = "mmui::ProfileUniquePop";

// Writing a post: the tool bar's start button, the publish panel and its fields.
inline constexpr const char* kStartPostButton = "发表";
inline constexpr const char* kPublishPanelClass = "mmui::SnsPublishPanel";
inline constexpr const char* kPostBoxClass = "mmui::XValidatorTextEdit";
inline constexpr const char* kVisibilityButton = "谁可以看  ";

// A friend's album, reached from the profile card (a pop-up "Weixin") of a chat's info.
inline constexpr const char* kAlbumSummaryClass = "mmui::AlbumSummary";
inline constexpr const char* kAlbumButtonClass = "mmui::XMouseEventView";
inline constexpr const char* kAlbumListClass = "mmui::AlbumListView";
inline constexpr const char* kAlbumBackButton = "返回";

// The picture viewer and its buttons.
inline constexpr const char* kViewerName = "图片和视频";
inline constexpr const char* kViewerSaveButton = "保存";
inline constexpr const char* kViewerCloseButton = "关闭";

}  // namespace korvane::moments
