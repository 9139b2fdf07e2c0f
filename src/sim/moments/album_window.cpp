#include "sim/moments/album_window.h"

#include <algorithm>

#include "sim/moments/post_pictures.h"

namespace korvane::sim {

using platform::ControlType;

namespace {
constexpr long kWidth = 550, kHeight = 750, kToolBarHeight = 50, kPostTextHeight = 120;
}  // namespace

std::string AlbumWindow::post_name(const std::string& owner, const MomentsPost& post) {
    std::string name = owner + post.text;
    if (!post.pictures.empty()) name += "包含" + std::to_string(post.pictures.size()) + "张图片";
    return name + post.time;
}

Rect AlbumWindow::list_area() const {
    const Rect w = window_->bounding_rectangle();
    return Rect{w.left, w.top + kToolBarHeight, w.right, w.bottom};
}

void AlbumWindow::open(const FriendAlbum& album) {
    close();
    owner_ = album.owner;
    posts_ = album.posts;
    opened_.clear();
    offset_ = 0;
    // Opens beside the main window; the flows place it where they want it.
    const Rect m = client_.window()->bounding_rectangle();
    window_ = client_.open_popup(
        NodeProps{"朋友圈", "mmui::SNSWindow", "", ControlType::Window, Rect{m.right, m.top, m.right + kWidth, m.top + kHeight}},
        kWindowDelay);
    window_->on_key([this](MemoryNode&, platform::Key key, unsigned) {
        if (post_view_) return;
        const long page = list_area().height() - kPageOverlap;
        if (key == platform::Key::PageDown) scroll_by(page);
        if (key == platform::Key::PageUp) scroll_by(-page);
    });
    window_->on_moved([this](MemoryNode&) { build(); });
    build();
}

void AlbumWindow::build() {
    // Lays the window's content out afresh for its rectangle, keeping the scroll position and
    // an open post.
    const std::optional<std::size_t> post = open_post_;
    close_post();
    if (tool_bar_) tool_bar_->remove();
    if (list_) list_->remove();
    cells_.clear();
    const Rect w = window_->bounding_rectangle();
    tool_bar_ = window_->add_child(NodeProps{"", "mmui::SNSWindowToolBar", "", ControlType::ToolBar,
                                             Rect{w.left, w.top, w.right, w.top + kToolBarHeight}});
    tool_bar_
        ->add_child(NodeProps{"关闭", "mmui::XButton", "", ControlType::Button,
                              Rect{w.right - 50, w.top + 10, w.right - 10, w.top + 40}})
        ->on_click([this](MemoryNode&, platform::MouseButton) { close(); });
    list_ = window_->add_child(NodeProps{"", "mmui::AlbumListView", "", ControlType::List, list_area()});
    list_->on_wheel([this](MemoryNode&, int delta) {
        if (!ignore_wheel_) scroll_by(-delta);
    });
    scroll_by(0);
    if (post) open_post(*post);
}

void AlbumWindow::close() {
    if (window_) window_->remove();
    window_.reset();
    tool_bar_.reset();
    list_.reset();
    post_view_.reset();
    back_.reset();
    open_post_.reset();
    cells_.clear();
}

long AlbumWindow::content_height() const { return kHeaderHeight + kCellHeight * static_cast<long>(posts_.size()); }

void AlbumWindow::scroll_by(long pixels) {
    if (!list_) return;
    const long most = std::max(0L, content_height() - list_->bounding_rectangle().height());
    offset_ = std::clamp(offset_ + pixels, 0L, most);
    lay_out();
}

void AlbumWindow::lay_out() {
    const Rect area = list_->bounding_rectangle();
    long top = area.top - offset_;
    std::size_t position = 0;
    bool ahead_laid_out = false;
    for (std::size_t entry = 0; entry <= posts_.size(); ++entry) {
        const long height = entry == 0 ? kHeaderHeight : kCellHeight;
        bool shown = top + height > area.top && top < area.bottom;
        if (!shown && top >= area.bottom && !ahead_laid_out) shown = ahead_laid_out = true;
        const auto it = cells_.find(entry);
        if (shown && it != cells_.end()) {
            it->second->offset(0, top - it->second->bounding_rectangle().top);
        } else if (shown) {
            const Rect rect{area.left, top, area.right, top + height};
            if (entry == 0) {
                cells_[entry] = list_->insert_child(
                    position, NodeProps{owner_, "mmui::AlbumHeaderCell", "", ControlType::ListItem, rect});
            } else {
                const std::size_t post = entry - 1;
                MemoryNodePtr cell = list_->insert_child(
                    position, NodeProps{post_name(owner_, posts_[post]), kCellClass, "", ControlType::ListItem, rect});
                cell->on_click([this, post](MemoryNode&, platform::MouseButton) { open_post(post); });
                cells_[entry] = cell;
            }
        } else if (it != cells_.end()) {
            it->second->remove();
            cells_.erase(it);
        }
        if (shown) ++position;
        top += height;
    }
}

void AlbumWindow::open_post(std::size_t index) {
    close_post();
    open_post_ = index;
    opened_.push_back(index);
    list_->set_hidden(true);
    const Rect area = list_area();
    const MomentsPost& post = posts_[index];
    post_view_ = window_->add_child(NodeProps{"", "mmui::XTableView", "", ControlType::List, area});
    post_view_->appear_after(client_.reaction(kPopupDelay));
    const Rect rect{area.left, area.top, area.right,
                    area.top + kPostTextHeight + PostPictures::height(post.pictures.size())};
    MemoryNodePtr item = post_view_->add_child(
        NodeProps{post_name(owner_, post), "mmui::AlbumDetailCell", "", ControlType::ListItem, rect});
    PostPictures::add(client_, item, rect, post);
    const Rect w = window_->bounding_rectangle();
    back_ = tool_bar_->add_child(
        NodeProps{"返回", "mmui::XButton", "", ControlType::Button, Rect{w.left + 10, w.top + 10, w.left + 50, w.top + 40}});
    back_->on_click([this](MemoryNode&, platform::MouseButton) { close_post(); });
}

void AlbumWindow::close_post() {
    if (post_view_) post_view_->remove();
    if (back_) back_->remove();
    post_view_.reset();
    back_.reset();
    open_post_.reset();
    if (list_) list_->set_hidden(false);
}

}  // namespace korvane::sim
