#pragma once
// Saving pictures through the client's own picture viewer and save dialog: a click on the
// picture opens the viewer "图片和视频"; its "保存" opens the dialog "保存", whose proposed
// file name is kept (made safe, see picture_name.h) and given the image folder as its path.
// Messages are console lines.

#include <optional>
#include <string>

#include "utils/flow/flow_context.h"

namespace korvane::moments {

// The absolute path the picture at (x, y) of a post was saved to, or nothing when the viewer, its save
// button or the dialog did not appear or anything else failed ("⚠️ 保存图片失败: …").
// image_folder: an absolute folder, or one relative to the working directory.
std::optional<std::string> save_image_at_point(flow::FlowContext& ctx, const platform::UiElement& post, long x, long y,
                                               const std::string& image_folder);

// Saves the pictures of a post element at the points of the grid model, one line
// "🔎 正在定位第 i 张图片：x, y" each; the paths saved, joined with ",", in order.
std::string save_post_pictures(flow::FlowContext& ctx, const platform::UiElement& post, long long count,
                               const std::string& image_folder);

}  // namespace korvane::moments
