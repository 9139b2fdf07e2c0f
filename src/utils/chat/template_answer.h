#pragma once
// What a reply-template answer asks for: an invitation into a group, a file, or a text.

#include <string>

namespace korvane::chat {

struct TemplateAction {
    enum class Kind { None, InviteIntoGroup, SendFile, SendText };
    Kind kind = Kind::None;
    std::string value;  // group name, file path or reply text
};

// "加群|" wins over "附件|", which wins over "回复|". The group and the path are the text after
// the answer's last "|"; the reply is the answer with every "回复|" removed.
TemplateAction parse_template_answer(const std::string& answer);

}  // namespace korvane::chat
