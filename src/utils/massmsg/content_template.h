#pragma once
// The mass-message content template: an operator-written CSV file whose records are messages,
// (type, content) with type "文本" (text) or "附件" (attachment path).

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "utils/core/console.h"

namespace korvane::massmsg {

// (type, content).
using MessageItem = std::pair<std::string, std::string>;

using ItemsSink = std::function<void(const std::vector<MessageItem>&)>;

// Reads and checks the template, writing the message-log lines to `log` (one warning per bad
// record) and the debug lines to the console. After the whole file it hands the kept items to
// `on_items` (the table refill), then logs the count. Gives the kept items, or nothing when the
// load failed before that point (empty path, missing or unreadable file).
std::optional<std::vector<MessageItem>> load_group_message_template(const std::string& file_path,
                                                                    const LineSink& log,
                                                                    const ItemsSink& on_items = {});

}  // namespace korvane::massmsg
