#pragma once
// Date and time cells: a number whose cell style has a date format reads as the date's text:
// "2024-03-05 10:00:00" for a date and time, "10:05:00" for a time of day, and for a duration
// the whole days then the time ("1 day, 12:00:00", "2 days, 0:30:00").

#include <optional>
#include <string>
#include <string_view>

namespace korvane::formats {

// Whether a number format code shows a date or a time, and whether it shows a duration ([h]:mm).
bool is_date_format(std::string_view code);
bool is_duration_format(std::string_view code);
// The code of a built-in number format that shows a date or time, or empty.
std::string_view builtin_date_format(unsigned id);

// The text of a serial date (days since 1899-12-30, or since 1904-01-01 when `date1904`);
// empty when it lies outside the years 1 to 9999.
std::optional<std::string> serial_date_text(double serial, bool date1904, bool duration);

// The text of an ISO 8601 date cell (t="d"), in the same form as a serial date: "2024-03-05"
// and "2024-03-05T14:30:00.000Z" read as "2024-03-05 00:00:00" and "2024-03-05 14:30:00", a
// time alone as "14:30:00". The time is the one written (a zone suffix is dropped); digits
// past the microsecond are cut. Empty when the text is no such date.
std::optional<std::string> iso_date_text(std::string_view iso);

}  // namespace korvane::formats
