#include "sim/account.h"

#include <algorithm>

namespace korvane::sim {

std::string SimMessage::item_name(double now) const {
    switch (kind) {
        case MessageKind::Text: return text;
        case MessageKind::File: return "[文件] " + text + (now < receiving_until ? " 接收中" : "");
        case MessageKind::Image: return "[图片]";
        case MessageKind::TimeSeparator: return text;
    }
    return text;
}

std::string SimMessage::preview() const {
    switch (kind) {
        case MessageKind::File: return "[文件]";
        case MessageKind::Image: return "[图片]";
        default: return text;
    }
}

long SimMessage::height() const {
    switch (kind) {
        case MessageKind::Text: return 60;
        case MessageKind::File: return 90;
        case MessageKind::Image: return 140;
        case MessageKind::TimeSeparator: return 30;
    }
    return 60;
}

const char* SimMessage::class_name() const {
    switch (kind) {
        case MessageKind::Text: return "mmui::ChatTextItemView";
        case MessageKind::File: return "mmui::ChatFileItemView";
        case MessageKind::Image: return "mmui::ChatImageItemView";
        case MessageKind::TimeSeparator: return "mmui::ChatItemView";
    }
    return "";
}

std::string SimChat::entry_name() const {
    std::string out = pinned ? "已置顶 " + name : name;
    if (!account_kind.empty()) out += " " + account_kind;
    if (unread > 0) out += " " + std::to_string(unread) + "条未读";
    for (auto it = history.rbegin(); it != history.rend(); ++it)
        if (it->kind != MessageKind::TimeSeparator) {
            out += " " + it->preview();
            break;
        }
    return out + " " + time;
}

std::vector<SimMessage> SimChat::sent() const {
    std::vector<SimMessage> out;
    for (const auto& m : history)
        if (m.outgoing) out.push_back(m);
    return out;
}

std::optional<std::size_t> Account::chat_index(const std::string& name) const {
    for (std::size_t i = 0; i < chats.size(); ++i)
        if (chats[i].name == name) return i;
    return std::nullopt;
}

SimChat* Account::chat(const std::string& name) {
    const auto index = chat_index(name);
    return index ? &chats[*index] : nullptr;
}

SimContact* Account::contact(const std::string& name) {
    for (SimContact& c : contacts)
        if (c.name == name) return &c;
    return nullptr;
}

std::vector<std::string> Account::known_names() const {
    std::vector<std::string> out;
    for (const auto& c : chats) out.push_back(c.name);
    for (const auto& c : contacts)
        if (!c.deleted && !chat_index(c.name)) out.push_back(c.name);
    return out;
}

bool Account::is_contact(const std::string& name) const {
    if (auto index = chat_index(name)) return !chats[*index].group && chats[*index].account_kind.empty();
    return std::any_of(contacts.begin(), contacts.end(),
                       [&](const SimContact& c) { return c.name == name && !c.deleted; });
}

const FriendAlbum* Account::album(const std::string& owner) const {
    for (const FriendAlbum& a : albums)
        if (a.owner == owner) return &a;
    return nullptr;
}

}  // namespace korvane::sim
