#include "sim/chat/chat_panel.h"


namespace korvane::sim {

using platform::ControlType;
using platform::Key;

namespace {
std::string file_name_of(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}
}  // namespace

ChatPanel::ChatPanel(ChatShell& client) : client_(client) {
    const MemoryNodePtr w = client_.window();
    title_ = w->add_child(NodeProps{"", "mmui::XTextView", "", ControlType::Text, client_.at(320, 15, 600, 50)});
    w->add_child(NodeProps{"聊天信息", "mmui::XButton", "", ControlType::Button, client_.at(640, 15, 680, 50)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { client_.toggle_group_panel(); });
    w->add_child(NodeProps{"发送文件", "mmui::XButton", "", ControlType::Button, client_.at(340, 565, 370, 595)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { open_file_dialog(); });
    input_ = w->add_child(
        NodeProps{"输入", "mmui::ChatInputField", "chat_input_field", ControlType::Edit, client_.at(300, 600, 692, 710)});
    w->add_child(NodeProps{"发送(S)", "mmui::XOutlineButton", "", ControlType::Button, client_.at(600, 715, 680, 750)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { send(); });
}

void ChatPanel::show_title(const std::string& title) {
    title_->set_name(title);
    input_->assign_value("");
    attachments_.clear();
}

void ChatPanel::send() {
    const auto open = client_.open_index();
    if (!open) return;
    for (const std::string& path : attachments_) {
        SimMessage m = SimMessage::file(file_name_of(path));
        m.outgoing = true;
        // The client reads the file before it shows it sent.
        client_.deliver(*open, m, client_.reaction(kPopupDelay));
    }
    attachments_.clear();
    const std::string text = input_->value();
    if (!text.empty()) {
        SimMessage m = SimMessage::text_from(text);
        m.outgoing = true;
        client_.deliver(*open, m);
    }
    input_->assign_value("");
}

void ChatPanel::open_file_dialog() {
    if (file_dialog_ || !client_.open_index()) return;
    file_dialog_ = client_.window()->add_child(
        NodeProps{"打开", "#32770", "", ControlType::Window, client_.at(120, 150, 620, 550)});
    file_dialog_->appear_after(client_.reaction(kWindowDelay));
    MemoryNodePtr field = file_dialog_->add_child(
        NodeProps{"文件名(N):", "Edit", "1148", ControlType::Edit, client_.at(220, 470, 520, 495)});
    auto accept = [this](MemoryNode& target) {
        const std::string path = target.value();
        if (path.empty()) return;
        attachments_.push_back(path);
        file_dialog_->remove();
        file_dialog_.reset();
    };
    field->on_key([accept](MemoryNode& target, Key key, unsigned) {
        if (key == Key::Enter) accept(target);
    });
    file_dialog_->add_child(NodeProps{"取消", "Button", "2", ControlType::Button, client_.at(530, 505, 610, 535)})
        ->on_click([this](MemoryNode&, platform::MouseButton) {
            file_dialog_->remove();
            file_dialog_.reset();
        });
}

}  // namespace korvane::sim
