#pragma once
// The Contacts workbook: one sheet "联系人", header row "显示名称", "昵称", "微信号", "备注",
// "标签", "共同群聊", "权限", "来源", one contact per row, every cell text. The export appends
// batches to a raw file and rebuilds a "_去重" copy with one row per WeChat ID; mass messaging
// loads a workbook back as ContactRecords.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "utils/core/console.h"

namespace korvane::contacts {

inline const std::vector<std::string> kContactHeaders = {"显示名称", "昵称", "微信号", "备注",
                                                         "标签",     "共同群聊", "权限",   "来源"};
inline constexpr const char* kContactsSheet = "联系人";

// One contact as read from a profile: header → value.
using ContactDetails = std::map<std::string, std::string>;
// One contact as mass messaging holds it: the eight values in header order.
using ContactRecord = std::vector<std::string>;

// "exports/好友_x.xlsx" → "exports/好友_x_去重.xlsx".
std::string dedup_path_for(const std::string& raw_path);

// A workbook holding only the header row (written atomically).
void create_contacts_workbook(const std::string& path);

// Makes the raw file's folder and both files when missing (console lines for the deduplicated
// file). Gives the deduplicated file's path.
std::string prepare_contact_files(const std::string& raw_path);

// Rows from row 2 with at least one non-empty cell (the resume estimate). Throws XlsxError.
std::size_t count_stored_contacts(const std::string& path);

// Appends one row per record, values in header order, and saves. On failure writes the log
// line that tells a damaged zip from a file that is not a workbook and gives false.
bool append_contacts(const std::string& raw_path, const std::vector<ContactDetails>& batch, const LineSink& log);

// Writes the deduplicated copy (first row of each trimmed ID kept, order kept; rows without an
// ID by their trimmed display name; rows with neither left out). Gives its path, or empty text
// on failure. Console lines; a failure goes to `log` when given.
std::string deduplicate_excel_contacts(const std::string& raw_path, const std::string& id_header = "微信号",
                                       const LineSink& log = {});

// Whether a row from row 2 holds, in the column, a non-empty cell equal to the name (both trimmed).
bool is_contact_in_excel(const std::string& path, const std::string& name, const std::string& column = "显示名称");

// is_contact_in_excel for one name after another: the file is read again only when its size or
// modification time changed since the last read, so a walk over thousands of contacts does not
// parse the workbook once per contact. Same answers and console lines as is_contact_in_excel.
class StoredContactNames {
public:
    // A failure to read the file goes to `log` when given, else to the console.
    explicit StoredContactNames(std::string path, std::string column = "显示名称", LineSink log = {})
        : path_(std::move(path)), column_(std::move(column)), log_(std::move(log)) {}
    bool contains(const std::string& name);

private:
    struct Stamp {
        std::int64_t modified = 0;
        std::uintmax_t size = 0;
        bool operator==(const Stamp& o) const { return modified == o.modified && size == o.size; }
    };
    std::string path_;
    std::string column_;
    std::optional<Stamp> stamp_;  // of the last good read
    std::set<std::string> names_;
    LineSink log_;
};

// A workbook loaded for mass messaging (active sheet, columns found by exact header text).
struct ContactsBook {
    std::vector<ContactRecord> records;
    // Distinct non-empty values of 标签, 共同群聊, 权限, 来源, in code-point order.
    std::array<std::set<std::string>, 4> filter_values;
};

struct ContactsLoad {
    bool ok = false;
    ContactsBook book;
    std::string missing_column;  // set when a required column is missing
    std::string message;         // the log line of a failure
};

// Reads the workbook; never throws: a failure gives ok = false and its log line.
ContactsLoad load_contacts_book(const std::string& path);

}  // namespace korvane::contacts
