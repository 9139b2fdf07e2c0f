#pragma once
// What one check found: problems (the program will not read the file, or will read it wrong)
// and warnings (it reads the file, but something there is probably not what the operator meant).

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvane::check {

using Json = nlohmann::ordered_json;

struct Report {
    std::vector<std::string> problems;
    std::vector<std::string> warnings;
    std::vector<std::string> done;  // what a fixing mode changed
    std::vector<std::string> notes;  // what the file holds, in short
    Json reading;  // what the program reads, for --json (null when it reads nothing)
    // Makes `reading` only when --json asks for it (a large workbook's rows as JSON would cost
    // more than reading the workbook).
    std::function<Json()> reading_later;

    void problem(const std::string& line) { problems.push_back(line); }
    void warning(const std::string& line) { warnings.push_back(line); }
    void did(const std::string& line) { done.push_back(line); }
    void note(const std::string& line) { notes.push_back(line); }
};

// Prints the problems, the warnings and the one-line summary.
void print_report(const Report& report, const std::string& mode, const std::string& file, std::ostream& out);

// JSON text with raw non-ASCII; bytes that are not UTF-8 are shown as U+FFFD.
std::string json_text(const Json& j);

}  // namespace korvane::check
