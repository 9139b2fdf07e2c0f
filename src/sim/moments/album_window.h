#pragma once
// A friend's album, as the album button of the friend's profile card opens it: a top-level
// Window "朋友圈" with its tool bar "mmui::SNSWindowToolBar" ("关闭") and the List
// "mmui::AlbumListView": a header cell "mmui::AlbumHeaderCell", then one cell
// "mmui::AlbumContentCell" per post, newest first, named as the client names an album post
// (owner, text, "包含N张图片", date). As on the timeline, the cells reaching into the list and
// the first one below it are its children and keep their identity while the list scrolls; the
// wheel over the list moves it by its delta, Page Down / Page Up in the window by a page.
//
// A click on a post cell opens the single-post view in place of the list, shown after a
// reaction: a List "mmui::XTableView" whose first child is the post with its pictures laid
// out as the client lays them, and "返回" in the tool bar, which goes back to the list where
// it was.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/shell.h"

namespace korvane::sim {

class AlbumWindow {
public:
    static constexpr const char* kCellClass = "mmui::AlbumContentCell";
    static constexpr long kHeaderHeight = 200;
    static constexpr long kCellHeight = 120;
    static constexpr long kPageOverlap = 100;

    explicit AlbumWindow(ClientShell& client) : client_(client) {}

    void open(const FriendAlbum& album);
    void close();
    bool is_open() const { return window_ != nullptr && window_->is_alive(); }
    bool post_open() const { return post_view_ != nullptr; }
    // Posts opened in the single-post view, by index, in order.
    const std::vector<std::size_t>& opened_posts() const { return opened_; }
    MemoryNodePtr window() const { return window_; }
    MemoryNodePtr list() const { return list_; }
    // A list that ignores the wheel (the page keys still turn it).
    void ignore_wheel(bool ignore) { ignore_wheel_ = ignore; }
    void scroll_by(long pixels);  // positive: shows what lies below

    // The Name of an album post: owner, text, picture count, date.
    static std::string post_name(const std::string& owner, const MomentsPost& post);

private:
    Rect list_area() const;
    void build();
    void lay_out();
    long content_height() const;
    void open_post(std::size_t index);
    void close_post();

    ClientShell& client_;
    std::string owner_;
    std::vector<MomentsPost> posts_;
    MemoryNodePtr window_;
    MemoryNodePtr tool_bar_;
    MemoryNodePtr list_;
    std::map<std::size_t, MemoryNodePtr> cells_;  // by entry: 0 the header, i + 1 post i
    long offset_ = 0;
    bool ignore_wheel_ = false;
    MemoryNodePtr post_view_;
    MemoryNodePtr back_;
    std::optional<std::size_t> open_post_;
    std::vector<std::size_t> opened_;
};

}  // namespace korvane::sim
