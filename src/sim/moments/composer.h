#pragma once
// Writing a post in a Moments window. "发表" of the tool bar opens the file dialog "打开"
// inside the window; its field "文件名(N):" takes, with Enter, either a folder (the dialog
// goes there) or file names in double quotes, looked up in the folder it shows (the
// account's file_dialog_folder). When every named file exists the dialog closes and the
// publish panel "mmui::SnsPublishPanel" opens with the pictures, the dialog handing them
// over last-named first. The panel holds the post box ("mmui::XValidatorTextEdit": typed
// text, Ctrl+V pastes the clipboard, Tab moves on), "谁可以看  " which opens the visibility
// dialog, and the publish button ("mmui::XOutlineButton"), which records the post and sends
// it: the panel stays until the upload has ended (a reaction of its own), and a window closed
// before that takes the post with it.
//
// The visibility dialog is a Window "Weixin" inside the Moments window with the radio
// buttons "公开", "私密", "谁可以看", "不给谁看" and "确定" / "取消". The two restricting
// choices open the tag list "微信谁可以看" inside the dialog: a search box "搜索", the
// account's tags containing the search text as rows "mmui::SPSelectionBaseRow", and "完成"
// (450, 520 from its corner), which takes the ticked tags. "确定" applies the choice; a
// restricting choice without tags taken leaves the dialog open. The dialog, the tag list and
// its results show after a reaction, and the tag list and the dialog close after one; while
// the tag list shows "确定" does nothing, and while the dialog shows the panel takes no click.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/picker.h"
#include "sim/shell.h"

namespace korvane::sim {

class Composer {
public:
    explicit Composer(ClientShell& client);

    // Opens the file dialog inside the window (the tool bar's "发表").
    void start(const MemoryNodePtr& window);
    // Drops whatever is open.
    void clear();
    // The window closes: a post still uploading is lost, then whatever is open is dropped.
    void close();
    bool file_dialog_open() const { return file_dialog_ != nullptr; }
    bool panel_open() const { return panel_ != nullptr && panel_->is_alive(); }
    bool visibility_dialog_open() const { return dialog_ != nullptr; }

private:
    void submit_file_name(MemoryNode& field);
    void open_panel(std::vector<std::string> pictures);
    void open_visibility_dialog();
    void choose(const std::string& mode);
    void close_visibility_dialog();
    // "确定" / "取消": the dialog closes in the client's time.
    void dismiss_visibility_dialog();
    bool visibility_dialog_showing() const;
    void publish();

    ClientShell& client_;
    MemoryNodePtr window_;
    MemoryNodePtr file_dialog_;
    MemoryNodePtr panel_;
    MemoryNodePtr post_box_;
    MemoryNodePtr visibility_button_;
    MemoryNodePtr dialog_;
    MemoryNodePtr closing_dialog_;
    Picker tags_;
    std::vector<std::string> pictures_;
    std::string visibility_ = "公开";
    std::vector<std::string> visibility_names_;
    // The dialog's state until "确定".
    std::string chosen_mode_;
    std::vector<std::string> chosen_tags_;
    // When the post being sent has gone; none while nothing is sent.
    std::optional<double> upload_ends_at_;
};

}  // namespace korvane::sim
