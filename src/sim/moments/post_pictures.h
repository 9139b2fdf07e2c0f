#pragma once
// How the client lays a post's pictures out, on the timeline and in an album's single-post
// view: square cells of 125 px, 2 px apart, starting 70 px right of the post's left edge, in
// rows of three (two for exactly four pictures), the last row ending 50 px above the post's
// bottom. Each picture opens the picture viewer; a click between them opens nothing.

#include "sim/shell.h"

namespace korvane::sim {

class PostPictures {
public:
    static constexpr long kSide = 125;
    static constexpr long kStep = 127;
    static constexpr long kLeftMargin = 70;
    static constexpr long kBottomMargin = 50;

    // Rows the pictures take.
    static long rows(std::size_t count);
    // Height the pictures need below a post's text, bottom margin included.
    static long height(std::size_t count);
    // The rectangle of each picture of a post whose rectangle is `post`.
    static std::vector<Rect> rects(const Rect& post, std::size_t count);
    // Adds the pictures of `post` to `parent`, laid out in `area`.
    static void add(ClientShell& client, const MemoryNodePtr& parent, const Rect& area, const MomentsPost& post);
};

}  // namespace korvane::sim
