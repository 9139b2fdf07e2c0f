#include "sim/moments/post_pictures.h"

#include <algorithm>

namespace korvane::sim {

using platform::ControlType;

long PostPictures::rows(std::size_t count) {
    if (count == 0) return 0;
    return count == 4 ? 2 : static_cast<long>((count + 2) / 3);
}

long PostPictures::height(std::size_t count) {
    return count == 0 ? 0 : rows(count) * kStep + kBottomMargin;
}

std::vector<Rect> PostPictures::rects(const Rect& post, std::size_t count) {
    const std::size_t columns = count == 4 ? 2 : 3;
    const long total_rows = rows(count);
    const long last_bottom = post.bottom - kBottomMargin;
    std::vector<Rect> out;
    for (std::size_t i = 0; i < count; ++i) {
        const long row = static_cast<long>(i / columns), column = static_cast<long>(i % columns);
        const long bottom = last_bottom - (total_rows - 1 - row) * kStep;
        const long left = post.left + kLeftMargin + column * kStep;
        out.push_back(Rect{left, bottom - kSide, left + kSide, bottom});
    }
    return out;
}

void PostPictures::add(ClientShell& client, const MemoryNodePtr& parent, const Rect& area, const MomentsPost& post) {
    const std::vector<Rect> cells = rects(area, post.pictures.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string picture = post.pictures[i];
        MemoryNodePtr node =
            parent->add_child(NodeProps{"图片", "mmui::XImageView", "", ControlType::Image, cells[i]});
        const bool dead = std::find(post.dead_pictures.begin(), post.dead_pictures.end(), i) != post.dead_pictures.end();
        if (dead) continue;
        node->on_click([&client, picture](MemoryNode&, platform::MouseButton button) {
            if (button == platform::MouseButton::Left) client.open_picture(picture);
        });
    }
}

}  // namespace korvane::sim
