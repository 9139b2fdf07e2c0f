#include "utils/chat/chat_entry.h"

#include <stdexcept>
#include <vector>

#include "utils/core/utf8.h"

namespace korvane::chat {

namespace {
const std::string kUnreadWord = "条未读";

std::string remove_all(std::string text, const std::string& piece) {
    for (auto pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos)) text.erase(pos, piece.size());
    return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool is_unread_chat_entry(const std::string& name) {
    return name.find("未读") != std::string::npos && name.find("公众号") == std::string::npos &&
           name.find("服务号") == std::string::npos;
}

std::optional<ChatEntryName> parse_chat_entry(const std::string& name) {
    const std::string text = utf8::trim(remove_all(name, "已置顶"));
    // Single blanks only: two blanks in a row give an empty part, as the client's own text would.
    const std::vector<std::string> parts = utf8::split(text, " ");
    std::size_t count_at = parts.size();
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].find(kUnreadWord) != std::string::npos) {
            count_at = i;
            break;
        }
    if (count_at == parts.size() || parts.size() - count_at < 2) return std::nullopt;
    ChatEntryName out;
    for (std::size_t i = 0; i < count_at; ++i) out.sender += (i ? " " : "") + parts[i];
    out.count_part = parts[count_at];
    out.time = parts.back();
    return out;
}

long unread_count(const std::string& count_part) {
    const std::string digits = remove_all(count_part, kUnreadWord);
    bool ok = !digits.empty() && digits.size() <= 9;
    for (char c : digits) ok = ok && is_digit(c);
    if (!ok) throw std::invalid_argument("未读数不是整数: '" + digits + "'");
    return std::stol(digits);
}

bool is_time_separator(const std::string& trimmed_name) {
    const std::string& s = trimmed_name;
    return s.size() == 5 && is_digit(s[0]) && is_digit(s[1]) && s[2] == ':' && is_digit(s[3]) && is_digit(s[4]);
}

}  // namespace korvane::chat
