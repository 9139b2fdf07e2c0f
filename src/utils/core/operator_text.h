#pragma once
// What the operator reads of a message-log line. Lines carry technical texts from the layers
// below (an element's lookup, a parser's error); the message log and the window's notice show
// them in the operator's words, while the log file keeps the line as it was written.

#include <string>

namespace korvane::operator_text {

// `words` followed by a technical text that the log file keeps and the operator is not shown
// (for_operator drops it); it must end the line. Nothing is added for an empty text.
std::string with_detail(const std::string& words, const std::string& technical);

// The line with every technical fragment it knows put in the operator's words; the rest of the
// line unchanged.
std::string for_operator(const std::string& line);

// A control type's name (as a lookup describes it: "Edit", "Button") in the operator's words;
// nullptr for a name it does not know.
const char* control_type_in_words(const std::string& type);

enum class Notice {
    None,     // a step's progress: the message log is enough
    Failure,  // a step the operator started went wrong: shown until the operator acts again
    Warning,  // worth reading, but no failure: the next result or failure replaces it
    Result,   // a step finished with something to show
};

// How the window shows the line beyond the message log. Lines that say "❌" for a normal
// state (nothing to do this pass) are not failures.
Notice notice_of(const std::string& line);

}  // namespace korvane::operator_text
