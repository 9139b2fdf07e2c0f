#include "sim/forward_dialog.h"

namespace korvane::sim {

using platform::ControlType;

void ForwardDialog::open(std::size_t chat, std::size_t message) {
    close();
    chat_ = chat;
    message_ = message;
    dialog_ = client_.window()->add_child(
        NodeProps{"微信发送给", "mmui::SessionPickerWindow", "", ControlType::Window, client_.at(100, 60, 600, 700)});
    MemoryNodePtr search = dialog_->add_child(
        NodeProps{"搜索", "mmui::XLineEdit", "", ControlType::Edit, client_.at(120, 80, 330, 110)});
    search->on_value([this](MemoryNode&, const std::string& text) { show_results(text); });
    MemoryNodePtr detail = dialog_->add_child(
        NodeProps{"", "mmui::SPDetailView", "", ControlType::Group, client_.at(350, 70, 590, 690)});
    detail->add_child(NodeProps{"发送", "mmui::XOutlineButton", "", ControlType::Button, client_.at(480, 640, 580, 680)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { send(); });
    detail->add_child(NodeProps{"取消", "mmui::XOutlineButton", "", ControlType::Button, client_.at(370, 640, 470, 680)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { close(); });
}

void ForwardDialog::close() {
    if (dialog_) dialog_->remove();
    dialog_.reset();
    results_.reset();
    picked_.clear();
}

void ForwardDialog::show_results(const std::string& query) {
    if (results_) results_->remove();
    results_.reset();
    if (query.empty()) return;
    results_ = dialog_->add_child(
        NodeProps{"", "mmui::SearchContactView", "", ControlType::Group, client_.at(110, 120, 340, 690)});
    long top = 120;
    for (const SimChat& c : client_.chats()) {
        if (c.name.find(query) == std::string::npos || top + 40 > 690) continue;
        MemoryNodePtr box = results_->add_child(
            NodeProps{c.name, "mmui::XCheckBox", "", ControlType::CheckBox, client_.at(115, top, 335, top + 40)});
        const std::string name = c.name;
        box->on_click([this, name](MemoryNode&, platform::MouseButton) {
            if (!picked_.erase(name)) picked_.insert(name);
        });
        top += 40;
    }
}

void ForwardDialog::send() {
    // Nothing picked: the button is disabled.
    if (picked_.empty()) return;
    SimMessage copy = client_.chats()[chat_].history[message_];
    copy.outgoing = true;
    copy.receiving_until = -1;
    const std::set<std::string> targets = picked_;
    close();
    for (const std::string& name : targets)
        if (auto index = client_.index_of(name)) client_.deliver(*index, copy);
}

}  // namespace korvane::sim
