#pragma once
// What each fuzz target checks on one input: the parser of outside input never crashes, never
// fails other than in its documented way, and what it accepts survives its own writer. The
// libFuzzer targets call these, and the regression test runs them over the seed corpora and
// every input a fuzzing run ever crashed on.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::fuzz {

// Thrown when a parser breaks one of the properties checked (a libFuzzer run reports it as a crash).
class PropertyViolated : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

using Check = void (*)(std::string_view input);

// The configuration reading rules: parse, render, parse again gives the same document.
void check_ini(std::string_view input);
// CSV, strict and replacing: parse, render, parse again gives the same records.
void check_csv(std::string_view input);
// A whole workbook file: reads or fails with XlsxError.
void check_xlsx(std::string_view input);
// A worksheet's XML inside a well-formed workbook; and the streaming XML reader gives the
// same events whatever the chunk size.
void check_xlsx_sheet(std::string_view input);
// The task file: loads (or fails with its message), and a loaded queue saved and loaded
// again is the same queue.
void check_task_file(std::string_view input);
// Moments Name strings: parse_circle_Name, extract_info and the relative-time rules.
void check_moments_text(std::string_view input);
// Chat-list entry names: the unread test, the name parser and the unread count.
void check_chat_entry(std::string_view input);
// The answers of a WordPress site to a publication: statuses and bodies of the uploads, the
// media look-ups and the article, and the configured address.
void check_wordpress_response(std::string_view input);

struct Target {
    const char* name;  // also the corpus folder name
    Check check;
};
const std::vector<Target>& targets();

}  // namespace korvane::fuzz
