#include "utils/chat/template_answer.h"

namespace korvane::chat {

namespace {
std::string after_last_bar(const std::string& s) { return s.substr(s.rfind('|') + 1); }
}  // namespace

TemplateAction parse_template_answer(const std::string& answer) {
    if (answer.find("加群|") != std::string::npos) return {TemplateAction::Kind::InviteIntoGroup, after_last_bar(answer)};
    if (answer.find("附件|") != std::string::npos) return {TemplateAction::Kind::SendFile, after_last_bar(answer)};
    if (answer.find("回复|") != std::string::npos) {
        std::string reply = answer;
        const std::string marker = "回复|";
        for (auto pos = reply.find(marker); pos != std::string::npos; pos = reply.find(marker, pos))
            reply.erase(pos, marker.size());
        return {TemplateAction::Kind::SendText, reply};
    }
    return {};
}

}  // namespace korvane::chat
