#pragma once
// The Moments window of one simulated client (what its "朋友圈" button opens): a top-level
// Window "朋友圈" of the client's process with its tool bar "mmui::SNSWindowToolBar"
// ("关闭", "刷新") and the List "朋友圈" whose cells are the timeline's posts, newest first.

#include "sim/shell.h"

namespace korvane::sim {

class MomentsWindow {
public:
    static constexpr const char* kPostCellClass = "mmui::TimelineContentCell";

    explicit MomentsWindow(ClientShell& client) : client_(client) {}

    void open();
    void close();
    bool is_open() const { return window_ != nullptr && window_->is_alive(); }
    // Lays the list out again from the account.
    void render();
    int refreshes() const { return refreshes_; }

    // A post as the client names its cell: author, text, picture count and relative time
    // run together.
    static std::string cell_name(const MomentsPost& post);

private:
    ClientShell& client_;
    MemoryNodePtr window_;
    MemoryNodePtr list_;
    int refreshes_ = 0;
};

}  // namespace korvane::sim
