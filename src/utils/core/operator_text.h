#pragma once
// What the operator reads of a message-log line. Lines carry technical texts from the layers
// below (an element's lookup, a parser's error); the message log and the window's notice show
// them in the operator's words, while the log file keeps the line as it was written.

#include <string>

namespace korvane::operator_text {

// The line with every technical fragment it knows put in the operator's words; the rest of the
// line unchanged.
std::string for_operator(const std::string& line);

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
