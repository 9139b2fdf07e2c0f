#include "utils/massmsg/recipient_book.h"

#include <algorithm>

#include "utils/core/unicode_lower.h"

namespace korvane::massmsg {

namespace {

constexpr std::size_t kFirstFilterColumn = 4;  // 标签; then 共同群聊, 权限, 来源

}  // namespace

void RecipientBook::load(contacts::ContactsBook book) {
    records_ = std::move(book.records);
    filter_values_ = std::move(book.filter_values);
    lowered_.clear();
    lowered_.reserve(records_.size());
    for (const ContactRecord& r : records_) lowered_.push_back({utf8::lower(r[0]), utf8::lower(r[1]), utf8::lower(r[2])});
    filtered_.resize(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) filtered_[i] = static_cast<std::uint32_t>(i);
    selected_.clear();
    repaginate();
}

FilterOptions RecipientBook::filter_options() const {
    FilterOptions out;
    for (std::size_t f = 0; f < kFilterKeys.size(); ++f) {
        std::vector<std::string>& list = out[kFilterKeys[f]];
        list.push_back(kAllChoice);
        // std::set of UTF-8 bytes is already code-point order.
        list.insert(list.end(), filter_values_[f].begin(), filter_values_[f].end());
    }
    return out;
}

void RecipientBook::filter(const std::string& keyword, const DropdownFilters& dropdowns) {
    const std::string needle = utf8::lower(keyword);
    std::array<const std::string*, 4> chosen{};
    for (std::size_t f = 0; f < kFilterKeys.size(); ++f) {
        const auto it = dropdowns.find(kFilterKeys[f]);
        if (it != dropdowns.end() && !it->second.empty() && it->second != kAllChoice) chosen[f] = &it->second;
    }
    filtered_.clear();
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const ContactRecord& r = records_[i];
        bool pass = true;
        for (std::size_t f = 0; f < chosen.size() && pass; ++f)
            pass = chosen[f] == nullptr || r[kFirstFilterColumn + f] == *chosen[f];
        if (pass && !needle.empty()) {
            const auto& low = lowered_[i];
            pass = low[0].find(needle) != std::string::npos || low[1].find(needle) != std::string::npos ||
                   low[2].find(needle) != std::string::npos;
        }
        if (pass) filtered_.push_back(static_cast<std::uint32_t>(i));
    }
    repaginate();
}

void RecipientBook::set_page_size(int size) { page_size_ = std::max(size, 5); }

void RecipientBook::repaginate() {
    const std::size_t n = filtered_.size();
    total_pages_ = static_cast<int>((n + static_cast<std::size_t>(page_size_) - 1) / static_cast<std::size_t>(page_size_));
    if (total_pages_ == 0)
        current_page_ = 0;
    else if (current_page_ >= total_pages_)
        current_page_ = total_pages_ - 1;
}

bool RecipientBook::go_to(std::int64_t page) {
    std::int64_t target = std::max<std::int64_t>(page, 0);
    if (target >= total_pages_) target = std::max(total_pages_ - 1, 0);
    if (target == current_page_) return false;
    current_page_ = static_cast<int>(target);
    return true;
}

std::vector<ContactRecord> RecipientBook::page() const {
    std::vector<ContactRecord> out;
    const std::size_t first = static_cast<std::size_t>(current_page_) * static_cast<std::size_t>(page_size_);
    const std::size_t last = std::min(filtered_.size(), first + static_cast<std::size_t>(page_size_));
    for (std::size_t i = first; i < last; ++i) out.push_back(records_[filtered_[i]]);
    return out;
}

void RecipientBook::select_filtered(bool select) {
    for (std::uint32_t i : filtered_) {
        if (select)
            selected_.insert(records_[i][COL_WXID_IN_DATA]);
        else
            selected_.erase(records_[i][COL_WXID_IN_DATA]);
    }
}

void RecipientBook::toggle(const std::string& wxid, bool selected) {
    if (selected)
        selected_.insert(wxid);
    else
        selected_.erase(wxid);
}

std::size_t RecipientBook::selected_among_filtered() const {
    return static_cast<std::size_t>(std::count_if(filtered_.begin(), filtered_.end(), [this](std::uint32_t i) {
        return selected_.count(records_[i][COL_WXID_IN_DATA]) > 0;
    }));
}

std::vector<ContactRecord> RecipientBook::selected_records() const {
    std::vector<ContactRecord> out;
    for (const ContactRecord& r : records_)
        if (selected_.count(r[COL_WXID_IN_DATA]) > 0) out.push_back(r);
    return out;
}

}  // namespace korvane::massmsg
