#pragma once
// Group sync targets: the "|"-separated list of groups and its batches.

#include <string>
#include <vector>

namespace korvane::chat {

// Split at every "|" without trimming; empty pieces are kept (an empty list is one empty name).
std::vector<std::string> split_sync_targets(const std::string& list);

// Consecutive batches of at most batch_size names (a size below 1 counts as 1).
std::vector<std::vector<std::string>> make_batches(const std::vector<std::string>& targets, long batch_size);

// ['群A', '群B'], as lists of names appear in log lines.
std::string quoted_list(const std::vector<std::string>& names);

}  // namespace korvane::chat
