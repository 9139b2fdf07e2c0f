#include "utils/moments/table_rows.h"

#include <algorithm>
#include <set>

#include "utils/moments/moments_database.h"

namespace korvane::moments {

namespace {
constexpr std::size_t kAuthor = 1, kPublishState = 4, kPostState = 5;

std::string cell(const TableRow& row, std::size_t column) { return column < row.size() ? row[column] : std::string(); }

// "未…" keeps the rows still waiting; the published word keeps the rows stamped with anything else.
bool state_passes(const std::string& value, const std::string& filter, const char* waiting, const char* done) {
    if (filter == waiting) return value == waiting;
    if (filter == done) return !value.empty() && value != waiting;
    return true;
}
}  // namespace

std::vector<TableRow> table_rows(const std::vector<TableRow>& database_rows) {
    std::vector<TableRow> out;
    for (std::size_t r = 1; r < database_rows.size(); ++r) {
        const TableRow& row = database_rows[r];
        if (std::any_of(row.begin(), row.end(), [](const std::string& c) { return !c.empty(); })) out.push_back(row);
    }
    return out;
}

bool passes_filters(const TableRow& row, const std::string& author, const std::string& publish_state,
                    const std::string& post_state) {
    if (!author.empty() && author != kAnyAuthor && cell(row, kAuthor) != author) return false;
    return state_passes(cell(row, kPublishState), publish_state, kNotPublished, kPublished) &&
           state_passes(cell(row, kPostState), post_state, kNotPosted, kPosted);
}

std::vector<std::string> table_authors(const std::vector<TableRow>& rows) {
    std::set<std::string> authors;
    for (const TableRow& row : rows)
        if (!cell(row, kAuthor).empty()) authors.insert(cell(row, kAuthor));
    return {authors.begin(), authors.end()};
}

}  // namespace korvane::moments
