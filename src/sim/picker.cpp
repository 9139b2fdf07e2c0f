#include "sim/picker.h"

namespace korvane::sim {

using platform::ControlType;

Picker::Picker(std::function<MemoryNodePtr(NodeProps)> open_window, Candidates candidates, Confirm confirm)
    : open_window_(std::move(open_window)), candidates_(std::move(candidates)), confirm_(std::move(confirm)) {}

void Picker::open(const PickerLayout& layout) {
    close();
    layout_ = layout;
    window_ = open_window_(layout_.window);
    window_->add_child(layout_.search)->on_value([this](MemoryNode&, const std::string& text) { show_results(text); });
    MemoryNodePtr bar = window_->add_child(layout_.button_bar);
    bar->add_child(layout_.confirm)->on_click([this](MemoryNode&, platform::MouseButton) {
        if (picked_.empty()) return;
        const std::set<std::string> picked = picked_;
        close();
        confirm_(picked);
    });
    bar->add_child(layout_.cancel)->on_click([this](MemoryNode&, platform::MouseButton) { close(); });
}

void Picker::close() {
    if (window_) window_->remove();
    window_.reset();
    results_.reset();
    count_.reset();
    picked_.clear();
}

void Picker::show_results(const std::string& query) {
    if (results_) results_->remove();
    results_.reset();
    if (query.empty()) return;
    results_ = window_->add_child(layout_.results);
    long top = layout_.row_top;
    for (const PickerCandidate& c : candidates_(query)) {
        if (top + layout_.row_height > layout_.row_bottom) break;
        const Rect row{layout_.row_left, top, layout_.row_right, top + layout_.row_height};
        MemoryNodePtr box = results_->add_child(NodeProps{c.name, "mmui::XCheckBox", "", ControlType::CheckBox, row});
        top += layout_.row_height;
        if (c.locked) continue;
        const std::string name = c.name;
        box->on_click([this, name](MemoryNode&, platform::MouseButton) { toggle(name); });
    }
}

void Picker::toggle(const std::string& name) {
    if (!picked_.erase(name)) picked_.insert(name);
    if (!layout_.count) return;
    if (count_) count_->remove();
    count_.reset();
    if (!picked_.empty())
        count_ = window_->add_child(NodeProps{"已选择" + std::to_string(picked_.size()) + "个联系人", "mmui::XTextView",
                                              "", ControlType::Text, *layout_.count});
}

}  // namespace korvane::sim
