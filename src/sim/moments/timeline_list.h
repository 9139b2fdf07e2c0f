#pragma once
// The List "朋友圈" of a Moments window: the cover cell ("mmui::TimelineCell"), then for each
// timeline post its cell ("mmui::TimelineGridImageCell" with pictures, "mmui::TimelineContentCell"
// without, an advertisement as "mmui::TimelineAdVideoCell") and, when it has comments, a
// "mmui::TimelineCommentCell" below it. A post cell shows the author's avatar 20 to 70 px
// from its top-left corner, which opens (and closes again) the author's profile pop-up
// "mmui::ProfileUniquePop" beside it, and its pictures as the client lays them out. The cells that reach into the list's
// rectangle and the first one below it are its children (the client lays one cell out
// ahead); they keep their identity while the list scrolls. The wheel
// moves the content by its delta in pixels, Page Down / Page Up by the list's height less an
// overlap. A post cell's "评论" button (its lower right corner) opens the like menu, a
// "mmui::TimelineFloatMenu" window with "赞" while the post is not liked ("取消" once it is).

#include <map>
#include <optional>
#include <vector>

#include "sim/shell.h"

namespace korvane::sim {

class TimelineList {
public:
    static constexpr const char* kPostCellClass = "mmui::TimelineContentCell";
    static constexpr const char* kPictureCellClass = "mmui::TimelineGridImageCell";
    static constexpr const char* kCoverCellClass = "mmui::TimelineCell";
    static constexpr const char* kCommentCellClass = "mmui::TimelineCommentCell";
    static constexpr const char* kAdCellClass = "mmui::TimelineAdVideoCell";
    static constexpr const char* kMenuClass = "mmui::TimelineFloatMenu";
    static constexpr long kCoverHeight = 200;
    static constexpr long kPageOverlap = 100;

    explicit TimelineList(ClientShell& client) : client_(client) {}

    // Makes the list inside window over area; the content starts at its top.
    void build(const MemoryNodePtr& window, const Rect& area);
    // Fits the list to a new area, keeping the scroll position where it can.
    void fit(const Rect& area);
    // Reads the timeline again and shows its top; the new cells show after `show_after`
    // seconds (none while the client loads them).
    void reload(double show_after = 0);
    void clear();

    void scroll_by(long pixels);  // positive: the content moves up (shows what lies below)
    void page(int direction);     // +1 Page Down, -1 Page Up
    long offset() const { return offset_; }
    // A list that ignores the wheel and the page keys, as while the client is busy.
    void freeze(bool frozen) { frozen_ = frozen; }
    void close_menu();
    void close_author();
    MemoryNodePtr node() const { return list_; }
    // The open author pop-up, or null.
    MemoryNodePtr author_popup() const { return author_; }

    static std::string cell_name(const MomentsPost& post);
    static long cell_height(const MomentsPost& post);

private:
    struct Entry {
        std::string name;
        const char* class_name;
        long height;
        std::optional<std::size_t> post;  // the timeline index of a likeable post
    };
    long content_height() const;
    void lay_out();
    MemoryNodePtr make_cell(std::size_t index, std::size_t position, long top);
    void open_menu(std::size_t post, platform::Point at);
    void toggle_author(const std::string& author, const Rect& avatar);

    ClientShell& client_;
    MemoryNodePtr list_;
    std::vector<Entry> entries_;
    std::map<std::size_t, MemoryNodePtr> cells_;  // by entry index
    long offset_ = 0;
    bool frozen_ = false;
    MemoryNodePtr menu_;
    MemoryNodePtr author_;
};

}  // namespace korvane::sim
