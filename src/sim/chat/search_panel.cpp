#include "sim/chat/search_panel.h"

namespace korvane::sim {

using platform::ControlType;

namespace {
constexpr long kLeft = 60, kRight = 300, kTop = 55, kRow = 50;
constexpr double kResultsDelay = 0.8;
const char* const kHeaderClass = "mmui::SearchHeaderCell";
const char* const kCellClass = "mmui::SearchContentCellView";
}  // namespace

SearchPanel::SearchPanel(ChatShell& client) : client_(client) {
    box_ = client_.window()->add_child(
        NodeProps{"搜索", "mmui::XValidatorTextEdit", "search_edit", ControlType::Edit, client_.at(70, 20, 250, 50)});
    box_->on_value([this](MemoryNode&, const std::string& text) { show_results(text); });
}

void SearchPanel::clear() {
    box_->assign_value("");
    if (results_) results_->remove();
    results_.reset();
}

void SearchPanel::show_results(const std::string& query) {
    if (results_) results_->remove();
    results_.reset();
    if (query.empty()) return;

    struct Row {
        std::string name;
        const char* class_name;
        std::optional<std::size_t> chat;
    };
    std::vector<Row> rows;
    std::vector<Row> contacts, groups;
    const auto& chats = client_.chats();
    for (std::size_t i = 0; i < chats.size(); ++i) {
        if (chats[i].name.find(query) != std::string::npos) {
            // Exact matches lead the section.
            auto& section = contacts;
            Row row{chats[i].name, kCellClass, i};
            if (chats[i].name == query)
                section.insert(section.begin(), row);
            else
                section.push_back(row);
        }
        if (chats[i].group)
            for (const auto& m : chats[i].members)
                if (m.find(query) != std::string::npos) {
                    groups.push_back({chats[i].name, kCellClass, i});
                    break;
                }
    }
    if (!contacts.empty()) {
        rows.push_back({"联系人", kHeaderClass, std::nullopt});
        rows.insert(rows.end(), contacts.begin(), contacts.end());
    }
    if (!groups.empty()) {
        rows.push_back({"群聊", kHeaderClass, std::nullopt});
        rows.insert(rows.end(), groups.begin(), groups.end());
    }
    rows.push_back({"搜一搜 " + query, "mmui::SearchFooterCell", std::nullopt});

    const long height = kRow * static_cast<long>(rows.size());
    // Last child of the window: it lies over the chat list.
    results_ = client_.window()->add_child(
        NodeProps{"", "mmui::SearchResultView", "", ControlType::List, client_.at(kLeft, kTop, kRight, kTop + height)});
    // The client looks the query up before it shows what it found.
    results_->appear_after(client_.reaction(kResultsDelay));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const long top = kTop + kRow * static_cast<long>(r);
        MemoryNodePtr cell = results_->add_child(
            NodeProps{rows[r].name, rows[r].class_name, "", ControlType::ListItem, client_.at(kLeft, top, kRight, top + kRow)});
        if (auto chat = rows[r].chat)
            cell->on_click([this, chat](MemoryNode&, platform::MouseButton) {
                clear();
                client_.open_chat(*chat);
            });
    }
}

}  // namespace korvane::sim
