#pragma once
// The client's picture viewer: a top-level Window "图片和视频" with "保存", "最大化" and
// "关闭". "保存" opens the save dialog, a Window "保存" inside the viewer whose Edit "文件名:"
// proposes the picture's name; "保存(S)" writes a small PNG at the path the field holds (a
// relative one in the folder the dialog shows) and records it in the account. A path whose
// folder does not exist keeps the dialog open, as its error box would.

#include <string>

#include "sim/shell.h"

namespace korvane::sim {

class PictureViewer {
public:
    static constexpr const char* kWindowName = "图片和视频";

    explicit PictureViewer(ClientShell& client) : client_(client) {}

    // Shows the picture, replacing one shown before.
    void open(const std::string& picture);
    void close();
    bool is_open() const { return window_ != nullptr && window_->is_alive(); }
    bool save_dialog_open() const { return dialog_ != nullptr; }

private:
    void open_save_dialog();
    void save(const std::string& target);

    ClientShell& client_;
    MemoryNodePtr window_;
    MemoryNodePtr dialog_;
    std::string picture_;
};

}  // namespace korvane::sim
