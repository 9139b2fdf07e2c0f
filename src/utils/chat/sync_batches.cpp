#include "utils/chat/sync_batches.h"

#include <algorithm>

#include "utils/core/utf8.h"

namespace korvane::chat {

std::vector<std::string> split_sync_targets(const std::string& list) { return utf8::split(list, "|"); }

std::vector<std::vector<std::string>> make_batches(const std::vector<std::string>& targets, long batch_size) {
    // A size of 0 would never move on through the list.
    const std::size_t size = static_cast<std::size_t>(std::max(1L, batch_size));
    std::vector<std::vector<std::string>> out;
    for (std::size_t j = 0; j < targets.size(); j += size)
        out.emplace_back(targets.begin() + static_cast<long>(j),
                         targets.begin() + static_cast<long>(std::min(targets.size(), j + size)));
    return out;
}

std::string quoted_list(const std::vector<std::string>& names) {
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", '" : "'") + names[i] + "'";
    return out + "]";
}

}  // namespace korvane::chat
