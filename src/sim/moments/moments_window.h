#pragma once
// The Moments window of one simulated client (what its "朋友圈" button opens): a top-level
// Window "朋友圈" of the client's process with its tool bar "mmui::SNSWindowToolBar"
// ("刷新", "发表" which starts a post, "关闭"), the timeline list below it, and the composer
// of a new post. Page Down / Page Up anywhere in the window turn the list's pages; moving or
// resizing the window fits the list to it.

#include <memory>
#include <optional>

#include "sim/moments/composer.h"
#include "sim/moments/timeline_list.h"
#include "sim/shell.h"

namespace korvane::sim {

class MomentsWindow {
public:
    static constexpr const char* kPostCellClass = TimelineList::kPostCellClass;
    static constexpr long kToolBarHeight = 50;

    explicit MomentsWindow(ClientShell& client) : client_(client), list_(client), composer_(client) {}

    void open();
    void close();
    bool is_open() const { return window_ != nullptr && window_->is_alive(); }
    // Reads the timeline again at once (a post added); "刷新" reads it again in the client's
    // time, a refresh the window was closed before it ended is lost.
    void render();
    // Refreshes by "刷新" that ended with the window open.
    int refreshes() const;
    MemoryNodePtr window() const { return window_; }
    TimelineList& list() { return list_; }
    Composer& composer() { return composer_; }

    static std::string cell_name(const MomentsPost& post) { return TimelineList::cell_name(post); }

private:
    Rect list_area() const;

    ClientShell& client_;
    MemoryNodePtr window_;
    MemoryNodePtr tool_bar_;
    TimelineList list_;
    Composer composer_;
    int refreshes_ = 0;
    std::optional<double> refresh_ends_at_;
};

}  // namespace korvane::sim
