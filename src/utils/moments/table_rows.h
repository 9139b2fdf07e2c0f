#pragma once
// The rules of the Moments table: which database rows it shows, how its three filters
// narrow them, and the authors its filter lists.

#include <string>
#include <vector>

namespace korvane::moments {

using TableRow = std::vector<std::string>;  // columns A to G of a database row

// The first entries of the three filter lists: they keep every row.
inline constexpr const char* kAnyAuthor = "按微信号";
inline constexpr const char* kAnyPublishState = "按发文状态";
inline constexpr const char* kAnyPostState = "按跟圈状态";
inline constexpr const char* kPublished = "已发布";
inline constexpr const char* kPosted = "已跟圈";

// Rows from row 2 on that have at least one non-empty cell.
std::vector<TableRow> table_rows(const std::vector<TableRow>& database_rows);

// Whether a row passes all three filters (author = column B; states = columns E and F).
bool passes_filters(const TableRow& row, const std::string& author, const std::string& publish_state,
                    const std::string& post_state);

// The distinct non-empty authors, ascending.
std::vector<std::string> table_authors(const std::vector<TableRow>& rows);

}  // namespace korvane::moments
