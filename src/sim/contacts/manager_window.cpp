#include "sim/contacts/manager_window.h"

#include <algorithm>

namespace korvane::sim {

using platform::ControlType;

namespace {
constexpr long kLeft = 200, kTop = 100, kWidth = 700, kHeight = 560, kRow = 40, kListTop = 60;
}  // namespace

bool ManagerWindow::is_open() const { return window_ && window_->is_alive(); }

void ManagerWindow::open() {
    if (is_open()) return;
    unfolded_ = false;
    first_row_ = 0;
    const Rect box{kLeft, kTop, kLeft + kWidth, kTop + kHeight};
    window_ = client_.open_popup(NodeProps{"通讯录管理", "mmui::ContactsManagerWindow", "", ControlType::Window, box}, kWindowDelay);
    filter_ = window_->add_child(NodeProps{"", kFilterClass, "", ControlType::List,
                                           Rect{kLeft, kTop + kListTop, kLeft + 200, kTop + kHeight}});
    filter_->on_key([this](MemoryNode&, platform::Key key, unsigned) {
        const long last = std::max<long>(0, static_cast<long>(rows().size()) - kRowsInView);
        if (key == platform::Key::PageDown) first_row_ = std::min(last, first_row_ + kRowsInView - 1);
        if (key == platform::Key::PageUp) first_row_ = std::max(0L, first_row_ - (kRowsInView - 1));
        render(client_.reaction(kScrollDelay));
    });
    window_
        ->add_child(NodeProps{"关闭", "mmui::XButton", "", ControlType::Button,
                              Rect{kLeft + kWidth - 40, kTop, kLeft + kWidth, kTop + 30}})
        ->on_click([this](MemoryNode&, platform::MouseButton) { close(); });
    render();
}

void ManagerWindow::close() {
    if (window_) window_->remove();
    window_.reset();
    filter_.reset();
}

std::vector<std::pair<std::string, const char*>> ManagerWindow::rows() const {
    std::vector<std::pair<std::string, const char*>> out{{"全部", "mmui::ContactsManagerControlItem"},
                                                         {"标签", "mmui::ContactsManagerControlItem"}};
    if (unfolded_) {
        for (const std::string& tag : client_.account().tags) {
            out.push_back({tag, kLabelClass});
            if (tag == repeated_) out.push_back({tag, kLabelClass});
        }
    }
    out.push_back({"最近群聊", "mmui::ContactsManagerControlItem"});
    return out;
}

void ManagerWindow::render(double redraw) {
    if (!filter_) return;
    // The rows shown stay until the new ones show.
    for (const MemoryNodePtr& row : filter_->memory_children()) {
        if (redraw > 0 && row->is_alive())
            row->disappear_after(redraw);
        else
            filter_->remove_child(row);
    }
    const auto all = rows();
    long top = kTop + kListTop;
    for (std::size_t i = static_cast<std::size_t>(first_row_); i < all.size() && i < static_cast<std::size_t>(first_row_ + kRowsInView); ++i) {
        const auto& [name, class_name] = all[i];
        const MemoryNodePtr cell = filter_->add_child(
            NodeProps{name, class_name, "", ControlType::ListItem, Rect{kLeft, top, kLeft + 200, top + kRow}});
        if (redraw > 0) cell->appear_after(redraw);
        if (name == "标签" && std::string(class_name) != kLabelClass)
            cell->on_click([this](MemoryNode&, platform::MouseButton) {
                unfolded_ = !unfolded_;
                render();
            });
        top += kRow;
    }
}

}  // namespace korvane::sim
