#include "sim/moments/moments_window.h"

namespace korvane::sim {

using platform::ControlType;

namespace {
constexpr long kWidth = 550, kHeight = 750;
}  // namespace

Rect MomentsWindow::list_area() const {
    const Rect w = window_->bounding_rectangle();
    return Rect{w.left, w.top + kToolBarHeight, w.right, w.bottom};
}

void MomentsWindow::open() {
    if (is_open()) {
        client_.desktop().set_foreground(window_->native_window_handle());
        return;
    }
    // Opens beside the main window; the flows place it where they want it.
    const Rect w = client_.window()->bounding_rectangle();
    const Rect frame{w.right, w.top, w.right + kWidth, w.top + kHeight};
    window_ = client_.open_popup(NodeProps{"朋友圈", "mmui::SNSWindow", "", ControlType::Window, frame}, kWindowDelay);
    tool_bar_ = window_->add_child(NodeProps{"", "mmui::SNSWindowToolBar", "", ControlType::ToolBar,
                                             Rect{frame.left, frame.top, frame.right, frame.top + kToolBarHeight}});
    tool_bar_
        ->add_child(NodeProps{"发表", "mmui::XButton", "", ControlType::Button,
                              Rect{frame.right - 150, frame.top + 10, frame.right - 110, frame.top + 40}})
        ->on_click([this](MemoryNode&, platform::MouseButton) { composer_.start(window_); });
    tool_bar_
        ->add_child(NodeProps{"刷新", "mmui::XButton", "", ControlType::Button,
                              Rect{frame.right - 100, frame.top + 10, frame.right - 60, frame.top + 40}})
        ->on_click([this](MemoryNode&, platform::MouseButton) {
            const double loading = client_.reaction(kWindowDelay);
            ++refreshes_;
            refresh_ends_at_ = client_.now() + loading;
            list_.reload(loading);
        });
    tool_bar_
        ->add_child(NodeProps{"关闭", "mmui::XButton", "", ControlType::Button,
                              Rect{frame.right - 50, frame.top + 10, frame.right - 10, frame.top + 40}})
        ->on_click([this](MemoryNode&, platform::MouseButton) { close(); });
    list_.build(window_, list_area());
    window_->on_key([this](MemoryNode&, platform::Key key, unsigned) {
        if (key == platform::Key::PageDown) list_.page(+1);
        if (key == platform::Key::PageUp) list_.page(-1);
    });
    window_->on_moved([this](MemoryNode&) {
        const Rect w = window_->bounding_rectangle();
        tool_bar_->set_rect(Rect{w.left, w.top, w.right, w.top + kToolBarHeight});
        list_.fit(list_area());
    });
}

void MomentsWindow::close() {
    if (refresh_ends_at_ && client_.now() < *refresh_ends_at_) --refreshes_;
    refresh_ends_at_.reset();
    composer_.close();
    list_.clear();
    if (window_) window_->remove();
    window_.reset();
    tool_bar_.reset();
}

int MomentsWindow::refreshes() const {
    const bool loading = refresh_ends_at_ && client_.now() < *refresh_ends_at_;
    return refreshes_ - (loading ? 1 : 0);
}

void MomentsWindow::render() {
    if (is_open()) list_.reload();
}

}  // namespace korvane::sim
