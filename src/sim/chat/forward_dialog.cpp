#include "sim/chat/forward_dialog.h"

namespace korvane::sim {

using platform::ControlType;

ForwardDialog::ForwardDialog(ChatShell& client)
    : client_(client),
      picker_(
          [this](NodeProps props) {
              MemoryNodePtr dialog = client_.window()->add_child(std::move(props));
              dialog->appear_after(client_.reaction(kPopupDelay));
              return dialog;
          },
          [this](const std::string& query) {
              std::vector<PickerCandidate> out;
              for (const SimChat& c : client_.chats())
                  if (c.name.find(query) != std::string::npos) out.push_back({c.name, false});
              return out;
          },
          [this](const std::set<std::string>& picked) { send(picked); }) {}

void ForwardDialog::open(std::size_t chat, std::size_t message) {
    chat_ = chat;
    message_ = message;
    const Rect r = client_.at(115, 0, 335, 0);
    PickerLayout layout;
    layout.window = {"微信发送给", "mmui::SessionPickerWindow", "", ControlType::Window, client_.at(100, 60, 600, 700)};
    layout.search = {"搜索", "mmui::XLineEdit", "", ControlType::Edit, client_.at(120, 80, 330, 110)};
    layout.results = {"", "mmui::SearchContactView", "", ControlType::Group, client_.at(110, 120, 340, 690)};
    layout.row_left = r.left;
    layout.row_right = r.right;
    layout.row_top = r.top + 120;
    layout.row_bottom = r.top + 690;
    layout.button_bar = {"", "mmui::SPDetailView", "", ControlType::Group, client_.at(350, 70, 590, 690)};
    layout.confirm = {"发送", "mmui::XOutlineButton", "", ControlType::Button, client_.at(480, 640, 580, 680)};
    layout.cancel = {"取消", "mmui::XOutlineButton", "", ControlType::Button, client_.at(370, 640, 470, 680)};
    // The client searches, and closes the dialog, in its own time.
    layout.lookup = [this] { return client_.reaction(kPopupDelay); };
    layout.results_stay = true;
    layout.closing = [this] { return client_.reaction(kPopupDelay); };
    picker_.open(layout);
}

void ForwardDialog::send(const std::set<std::string>& targets) {
    SimMessage copy = client_.chats()[chat_].history[message_];
    copy.outgoing = true;
    copy.receiving_until = -1;
    for (const std::string& name : targets)
        if (auto index = client_.index_of(name)) client_.deliver(*index, copy);
}

}  // namespace korvane::sim
