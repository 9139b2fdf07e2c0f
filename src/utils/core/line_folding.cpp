#include "utils/core/line_folding.h"

namespace korvane {

LineFolder::Placement LineFolder::add(const std::string& text) {
    // The newest entry of that text: a line written twice in one pass folds into the later one.
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it) {
        if (it->text != text) continue;
        return {it->entry, ++it->count};
    }
    recent_.push_back({text, entries_, 1});
    if (recent_.size() > kReach) recent_.pop_front();
    return {entries_++, 1};
}

std::string LineFolder::shown(const std::string& text, long count) {
    return count > 1 ? text + " ×" + std::to_string(count) : text;
}

}  // namespace korvane
