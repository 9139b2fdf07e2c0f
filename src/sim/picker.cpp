#include "sim/picker.h"

namespace korvane::sim {

using platform::ControlType;

Picker::Picker(std::function<MemoryNodePtr(NodeProps)> open_window, Candidates candidates, Confirm confirm)
    : open_window_(std::move(open_window)), candidates_(std::move(candidates)), confirm_(std::move(confirm)) {}

void Picker::open(const PickerLayout& layout, std::set<std::string> picked) {
    close();
    layout_ = layout;
    picked_ = std::move(picked);
    window_ = open_window_(layout_.window);
    if (layout_.show_after > 0) window_->appear_after(layout_.show_after);
    MemoryNodePtr search = window_->add_child(layout_.search);
    search->on_value([this](MemoryNode&, const std::string& text) {
        if (searched_) searched_();
        show_results(text);
    });
    search->on_text([this](MemoryNode& box, const std::string& typed) {
        if (searched_) searched_();
        box.assign_value(box.value() + typed);
        show_results(box.value());
    });
    if (layout_.list_when_empty) show_results("");
    if (layout_.button_bar.class_name.empty()) return;
    MemoryNodePtr bar = window_->add_child(layout_.button_bar);
    bar->add_child(layout_.confirm)->on_click([this](MemoryNode&, platform::MouseButton) {
        if (picked_.empty()) return;
        const std::set<std::string> picked = picked_;
        close_by_button();
        confirm_(picked);
    });
    bar->add_child(layout_.cancel)->on_click([this](MemoryNode&, platform::MouseButton) { close_by_button(); });
}

void Picker::close_by_button() {
    MemoryNodePtr leaving;
    if (window_ && layout_.closing) {
        window_->disappear_after(layout_.closing());
        leaving = std::move(window_);
    }
    close();
    closing_ = std::move(leaving);  // still shown while it closes
}

void Picker::close() {
    if (window_) window_->remove();
    window_.reset();
    results_.reset();
    count_.reset();
    picked_.clear();
}

void Picker::show_results(const std::string& query) {
    const double drawn = layout_.lookup && (!query.empty() || (results_ && layout_.results_stay)) ? layout_.lookup() : 0;
    if (results_ && drawn > 0 && layout_.results_stay)
        results_->disappear_after(drawn);
    else if (results_)
        results_->remove();
    results_.reset();
    if (query.empty() && !layout_.list_when_empty) return;
    results_ = window_->add_child(layout_.results);
    if (drawn > 0 && !query.empty()) results_->appear_after(drawn);
    long top = layout_.row_top;
    for (const PickerCandidate& c : candidates_(query)) {
        if (top + layout_.row_height > layout_.row_bottom) break;
        const Rect row{layout_.row_left, top, layout_.row_right, top + layout_.row_height};
        MemoryNodePtr box = results_->add_child(NodeProps{c.name, layout_.row_class, "", layout_.row_type, row});
        top += layout_.row_height;
        if (c.locked) continue;
        const std::string name = c.picks.empty() ? c.name : c.picks;
        box->on_click([this, name](MemoryNode&, platform::MouseButton) { toggle(name); });
    }
}

void Picker::untoggle(const std::string& picks, bool picked) {
    if (picked)
        picked_.erase(picks);
    else
        picked_.insert(picks);
}

void Picker::toggle(const std::string& name) {
    const bool now_picked = !picked_.erase(name);
    if (now_picked) picked_.insert(name);
    if (layout_.count) {
        if (count_) count_->remove();
        count_.reset();
        if (!picked_.empty()) {
            count_ = window_->add_child(NodeProps{"已选择" + std::to_string(picked_.size()) + "个联系人",
                                                  "mmui::XTextView", "", ControlType::Text, *layout_.count});
            if (layout_.count_after) count_->appear_after(layout_.count_after());
        }
    }
    // Last: the owner may change the picker from here.
    if (toggled_) toggled_(name, now_picked);
}

}  // namespace korvane::sim
