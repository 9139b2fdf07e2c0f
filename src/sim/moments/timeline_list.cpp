#include "sim/moments/timeline_list.h"

#include <algorithm>

#include "sim/moments/post_pictures.h"

namespace korvane::sim {

using platform::ControlType;

std::string TimelineList::cell_name(const MomentsPost& post) {
    std::string name = post.author + post.text;
    if (!post.pictures.empty()) name += "包含" + std::to_string(post.pictures.size()) + "张图片";
    return name + post.time;
}

long TimelineList::cell_height(const MomentsPost& post) {
    if (post.height > 0) return post.height;
    // One row of pictures fits 260 px; each further row takes a picture's step more.
    const long rows = PostPictures::rows(post.pictures.size());
    return rows == 0 ? 150 : 260 + (rows - 1) * PostPictures::kStep;
}

void TimelineList::build(const MemoryNodePtr& window, const Rect& area) {
    list_ = window->add_child(NodeProps{"朋友圈", "mmui::TimeLineListView", "", ControlType::List, area});
    list_->on_wheel([this](MemoryNode&, int delta) {
        if (frozen_) return;
        close_menu();
        scroll_by(-delta);
    });
    list_->on_click([this](MemoryNode&, platform::MouseButton) { close_menu(); });
    reload();
}

void TimelineList::fit(const Rect& area) {
    if (!list_) return;
    for (auto& [index, cell] : cells_) cell->remove();
    cells_.clear();
    list_->set_rect(area);
    scroll_by(0);
}

void TimelineList::reload(double show_after) {
    if (!list_) return;
    close_menu();
    close_author();
    for (auto& [index, cell] : cells_) cell->remove();
    cells_.clear();
    entries_.clear();
    entries_.push_back(Entry{client_.account().nickname, kCoverCellClass, kCoverHeight, std::nullopt});
    const auto& timeline = client_.account().timeline;
    for (std::size_t i = 0; i < timeline.size(); ++i) {
        const MomentsPost& post = timeline[i];
        if (post.ad) {
            entries_.push_back(Entry{cell_name(post), kAdCellClass, cell_height(post), std::nullopt});
            continue;
        }
        entries_.push_back(
            Entry{cell_name(post), post.pictures.empty() ? kPostCellClass : kPictureCellClass, cell_height(post), i});
        if (!post.comments.empty()) {
            std::string text;
            for (const auto& c : post.comments) text += (text.empty() ? "" : "\n") + c;
            entries_.push_back(
                Entry{text, kCommentCellClass, 40 * static_cast<long>(post.comments.size()), std::nullopt});
        }
    }
    offset_ = 0;
    lay_out();
    if (show_after > 0)
        for (auto& [index, cell] : cells_) cell->appear_after(show_after);
}

void TimelineList::clear() {
    close_menu();
    close_author();
    cells_.clear();
    entries_.clear();
    list_.reset();
    offset_ = 0;
}

long TimelineList::content_height() const {
    long h = 0;
    for (const Entry& e : entries_) h += e.height;
    return h;
}

void TimelineList::scroll_by(long pixels) {
    if (!list_) return;
    const long most = std::max(0L, content_height() - list_->bounding_rectangle().height());
    offset_ = std::clamp(offset_ + pixels, 0L, most);
    lay_out();
}

void TimelineList::page(int direction) {
    if (!list_ || frozen_) return;
    close_menu();
    scroll_by(direction * (list_->bounding_rectangle().height() - kPageOverlap));
}

void TimelineList::lay_out() {
    const Rect area = list_->bounding_rectangle();
    long top = area.top - offset_;
    std::size_t position = 0;
    bool ahead_laid_out = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const long bottom = top + entries_[i].height;
        bool shown = bottom > area.top && top < area.bottom;
        if (!shown && top >= area.bottom && !ahead_laid_out) shown = ahead_laid_out = true;
        auto it = cells_.find(i);
        if (shown && it != cells_.end()) {
            it->second->offset(0, top - it->second->bounding_rectangle().top);
        } else if (shown) {
            cells_[i] = make_cell(i, position, top);
        } else if (it != cells_.end()) {
            it->second->remove();
            cells_.erase(it);
        }
        if (shown) ++position;
        top = bottom;
    }
}

MemoryNodePtr TimelineList::make_cell(std::size_t index, std::size_t position, long top) {
    const Entry& e = entries_[index];
    const Rect area = list_->bounding_rectangle();
    MemoryNodePtr cell = list_->insert_child(
        position, NodeProps{e.name, e.class_name, "", ControlType::ListItem, Rect{area.left, top, area.right, top + e.height}});
    if (e.post) {
        const std::size_t post = *e.post;
        const long bottom = top + e.height;
        const MomentsPost& p = client_.account().timeline[post];
        const Rect avatar{area.left + 20, top + 20, area.left + 70, top + 70};
        const std::string author = p.author;
        cell->add_child(NodeProps{author, "mmui::XImageView", "", ControlType::Button, avatar})
            ->on_click([this, author](MemoryNode& target, platform::MouseButton) {
                if (auto owner = target.parent()) toggle_author(author, owner->bounding_rectangle());
            });
        PostPictures::add(client_, cell, Rect{area.left, top, area.right, bottom}, p);
        cell->add_child(NodeProps{"评论", "mmui::XButton", "", ControlType::Button,
                                  Rect{area.right - 60, bottom - 30, area.right - 30, bottom}})
            ->on_click([this, post](MemoryNode&, platform::MouseButton) {
                open_menu(post, client_.desktop().pointer_position());
            });
    }
    return cell;
}

void TimelineList::open_menu(std::size_t post, platform::Point at) {
    close_menu();
    Account& account = client_.account();
    if (post >= account.timeline.size()) return;
    const bool liked = account.timeline[post].liked;
    menu_ = client_.open_popup(
        NodeProps{"", kMenuClass, "", ControlType::Window, Rect{at.x - 190, at.y - 18, at.x - 10, at.y + 18}}, kPopupDelay);
    // A pop-up of the Moments window stays above it, also when that window is always-on-top.
    client_.desktop().set_topmost(menu_->native_window_handle(), true);
    menu_->add_child(NodeProps{liked ? "取消" : "赞", "mmui::XButton", "", ControlType::Button,
                               Rect{at.x - 190, at.y - 18, at.x - 100, at.y + 18}})
        ->on_click([this, post, liked](MemoryNode&, platform::MouseButton) {
            MomentsPost& p = client_.account().timeline[post];
            p.liked = !liked;
            if (!liked) client_.account().record.likes.push_back(p.author + ": " + p.text);
            close_menu();
        });
    menu_->add_child(NodeProps{"评论", "mmui::XButton", "", ControlType::Button,
                               Rect{at.x - 100, at.y - 18, at.x - 10, at.y + 18}})
        ->on_click([this](MemoryNode&, platform::MouseButton) { close_menu(); });
}

void TimelineList::toggle_author(const std::string& author, const Rect& cell) {
    if (author_) {
        close_author();
        return;
    }
    // Beside the avatar, never over it, so a second click on the avatar closes it again.
    const Rect box{cell.left + 80, cell.top + 10, cell.left + 400, cell.top + 210};
    author_ = client_.open_popup(NodeProps{"Weixin", "mmui::ProfileUniquePop", "", ControlType::Window, box}, kPopupDelay);
    client_.desktop().set_topmost(author_->native_window_handle(), true);
    MemoryNodePtr right = author_->add_child(
        NodeProps{"", "mmui::XView", "right_v_view", ControlType::Pane, Rect{box.left + 90, box.top, box.right, box.bottom}});
    MemoryNodePtr name_view = right->add_child(NodeProps{"", "mmui::XView", "right_v_view.nickname_button_view",
                                                         ControlType::Pane,
                                                         Rect{box.left + 90, box.top + 10, box.right, box.top + 40}});
    name_view->add_child(NodeProps{author, "mmui::XTextView", "right_v_view.nickname_button_view.display_name_text",
                                   ControlType::Text, Rect{box.left + 90, box.top + 10, box.right, box.top + 40}});
}

void TimelineList::close_author() {
    if (author_) author_->remove();
    author_.reset();
}

void TimelineList::close_menu() {
    if (menu_) menu_->remove();
    menu_.reset();
}

}  // namespace korvane::sim
