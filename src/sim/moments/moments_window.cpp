#include "sim/moments/moments_window.h"

namespace korvane::sim {

using platform::ControlType;

namespace {
constexpr long kWidth = 550, kHeight = 750, kToolBar = 50, kCell = 160;
}  // namespace

std::string MomentsWindow::cell_name(const MomentsPost& post) {
    std::string name = post.author + post.text;
    if (!post.pictures.empty()) name += "包含" + std::to_string(post.pictures.size()) + "张图片";
    return name + post.time;
}

void MomentsWindow::open() {
    if (is_open()) {
        client_.desktop().set_foreground(window_->native_window_handle());
        return;
    }
    // Opens beside the main window; the flows place it where they want it.
    const Rect w = client_.window()->bounding_rectangle();
    const Rect frame{w.right, w.top, w.right + kWidth, w.top + kHeight};
    window_ = client_.open_popup(NodeProps{"朋友圈", "mmui::SNSWindow", "", ControlType::Window, frame});
    MemoryNodePtr bar = window_->add_child(NodeProps{"", "mmui::SNSWindowToolBar", "", ControlType::ToolBar,
                                                     Rect{frame.left, frame.top, frame.right, frame.top + kToolBar}});
    bar->add_child(NodeProps{"刷新", "mmui::XButton", "", ControlType::Button,
                             Rect{frame.right - 100, frame.top + 10, frame.right - 60, frame.top + 40}})
        ->on_click([this](MemoryNode&, platform::MouseButton) {
            ++refreshes_;
            render();
        });
    bar->add_child(NodeProps{"关闭", "mmui::XButton", "", ControlType::Button,
                             Rect{frame.right - 50, frame.top + 10, frame.right - 10, frame.top + 40}})
        ->on_click([this](MemoryNode&, platform::MouseButton) { close(); });
    list_ = window_->add_child(NodeProps{"朋友圈", "mmui::TimeLineListView", "", ControlType::List,
                                         Rect{frame.left, frame.top + kToolBar, frame.right, frame.bottom}});
    render();
}

void MomentsWindow::close() {
    if (window_) window_->remove();
    window_.reset();
    list_.reset();
}

void MomentsWindow::render() {
    if (!is_open()) return;
    list_->remove_all_children();
    const Rect r = list_->bounding_rectangle();
    long top = r.top;
    for (const MomentsPost& post : client_.account().timeline) {
        if (top >= r.bottom) break;
        list_->add_child(NodeProps{cell_name(post), kPostCellClass, "", ControlType::ListItem,
                                   Rect{r.left, top, r.right, top + kCell}});
        top += kCell;
    }
}

}  // namespace korvane::sim
