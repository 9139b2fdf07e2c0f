#include "platform/windows/command_line.h"

namespace korvane::platform::windows {

std::string quote_argument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote are doubled, and the quote itself escaped.
            out.append(backslashes * 2 + 1, '\\');
        } else {
            out.append(backslashes, '\\');
        }
        backslashes = 0;
        out += c;
    }
    // Backslashes before the closing quote are doubled so they do not escape it.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

std::string build_command_line(const std::string& program, const std::vector<std::string>& args) {
    // The program name is parsed by simpler rules: no escapes, quotes only group.
    std::string line = "\"" + program + "\"";
    for (const auto& a : args) line += " " + quote_argument(a);
    return line;
}

}  // namespace korvane::platform::windows
