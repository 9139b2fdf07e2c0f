#pragma once
// The contact-tag file: UTF-8 with a byte-order mark, CR LF line ends, RFC 4180 quoting,
// the header "标签名称" and one tag per line in code-point order.

#include <cstddef>
#include <functional>
#include <set>
#include <string>

namespace korvane::contacts {

// "exports/通讯录标签导出_{account}.csv" under the working directory.
std::string tag_csv_path(const std::string& account);

struct TagFileResult {
    std::size_t written = 0;  // tag lines written
    bool stopped = false;     // the stop flag ended the writing early
};

// Writes the file (its folder is created when missing). Before each tag line `should_stop` is
// asked; a stop leaves the lines so far in the file. Throws FileError when it cannot be written.
TagFileResult write_tag_csv(const std::string& path, const std::set<std::string>& names,
                            const std::function<bool()>& should_stop = {});

}  // namespace korvane::contacts
