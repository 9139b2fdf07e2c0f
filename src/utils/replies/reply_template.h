#pragma once
// The reply template and the friend-verification rules: two operator-written CSV files read
// afresh at every lookup. Simple mode gives one answer text; detailed mode gives the five rule
// values (prefix, suffix, tags, description, group) and knows a default "*" row.

#include <string>
#include <vector>

#include "utils/core/console.h"

namespace korvane::replies {

enum class ReplyMode { Simple, Detailed };

struct ReplyLookup {
    std::string answer;               // simple mode: the answer, or empty
    std::vector<std::string> values;  // detailed mode: exactly five texts, or empty
};

// The first line of every lookup, followed by the message looked up.
inline constexpr const char* kReadingTemplateLine = "读取自动回复模板文件, 信息: ";

// Looks the message up in the file. Strict: a keyword matches a message equal to it; else one
// that contains it. Every message-log line goes to `log`.
ReplyLookup get_reply_from_csv(const std::string& csv_path, const std::string& message_text, ReplyMode mode,
                               bool strict, const LineSink& log);

// The keyword or message without the blanks at both ends (blanks: formats::is_blank).
std::string trim_blanks(const std::string& text);

}  // namespace korvane::replies
