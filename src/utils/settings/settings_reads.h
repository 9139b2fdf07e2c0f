#pragma once
// What a flow reads from LiveSettings, checked against the settings table: a key the table
// lacks or a read of another kind is a programming error (std::logic_error), and a key the
// form has not written yet gives the table's form default.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "utils/core/live_settings.h"

namespace korvane::settings {

bool read_flag(const LiveSettings& live, std::string_view key);
std::int64_t read_number(const LiveSettings& live, std::string_view key);
// For a number that may be unset (the selected process ID).
std::optional<std::int64_t> read_optional_number(const LiveSettings& live, std::string_view key);
std::string read_text(const LiveSettings& live, std::string_view key);

}  // namespace korvane::settings
