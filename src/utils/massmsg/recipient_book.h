#pragma once
// The contacts book that mass messaging picks recipients from: the records of one Contacts
// workbook, a keyword and drop-down filter over them, pages of the filtered list, and a
// selection keyed by WeChat ID that survives filtering and paging. Pure state; the messages
// and notifications belong to MassMessaging.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "utils/contacts/contacts_workbook.h"

namespace korvane::massmsg {

using ContactRecord = std::vector<std::string>;  // the eight workbook columns in header order

inline constexpr std::size_t COL_WXID_IN_DATA = 2;
inline constexpr const char* kAllChoice = "全部";
// The drop-down keys, in the order of the columns 标签, 共同群聊, 权限, 来源.
inline const std::array<const char*, 4> kFilterKeys = {"label", "group", "permission", "source"};

using FilterOptions = std::map<std::string, std::vector<std::string>>;
using DropdownFilters = std::map<std::string, std::string>;

class RecipientBook {
public:
    static constexpr int kDefaultPageSize = 50;

    // Replaces every record, shows all of them, empties the selection.
    void load(contacts::ContactsBook book);

    bool empty() const { return records_.empty(); }
    const std::vector<ContactRecord>& records() const { return records_; }
    std::size_t filtered_count() const { return filtered_.size(); }
    // "全部" followed by each column's distinct values in code-point order.
    FilterOptions filter_options() const;

    // Keeps the records whose display name, nickname or WeChat ID contains the keyword (both
    // lower-cased; blanks count) and whose four columns equal every chosen value other than
    // "全部" or empty.
    void filter(const std::string& keyword, const DropdownFilters& dropdowns);

    // Page size is held within 5 to 100 by the tab; below 5 counts as 5.
    void set_page_size(int size);
    int page_size() const { return page_size_; }
    int current_page() const { return current_page_; }
    int total_pages() const { return total_pages_; }
    // 1-based page number shown, 0 without pages.
    int page_number() const { return total_pages_ == 0 ? 0 : current_page_ + 1; }
    // Recomputes the page count and keeps the page index when that page still exists.
    void repaginate();
    // Clamps into the pages; false when the page did not change.
    bool go_to(std::int64_t page);
    std::vector<ContactRecord> page() const;

    const std::unordered_set<std::string>& selection() const { return selected_; }
    // Adds (or removes) the key of every filtered record.
    void select_filtered(bool select);
    void toggle(const std::string& wxid, bool selected);
    // How many filtered records are selected.
    std::size_t selected_among_filtered() const;
    // Every record (filtered or not) whose key is selected, in workbook order.
    std::vector<ContactRecord> selected_records() const;

private:
    std::vector<ContactRecord> records_;
    // Lower-cased display name, nickname and WeChat ID of each record, for the keyword.
    std::vector<std::array<std::string, 3>> lowered_;
    std::array<std::set<std::string>, 4> filter_values_;
    std::vector<std::uint32_t> filtered_;  // indexes into records_
    std::unordered_set<std::string> selected_;
    int page_size_ = kDefaultPageSize;
    int current_page_ = 0;
    int total_pages_ = 0;
};

}  // namespace korvane::massmsg
