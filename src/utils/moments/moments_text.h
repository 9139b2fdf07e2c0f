#pragma once
// Moments text: parsing a post's automation Name string into database fields, the operator's
// text replacement, and the two transforms used when publishing. Positions count code points.

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/clock.h"

namespace korvane::moments {

class TextReplaceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Applies "old|new" pairs separated by ",", in order; blank pieces are skipped, pieces are not
// trimmed, text after a second "|" is ignored. A non-blank piece without "|" throws.
std::string apply_text_replacement(const std::string& text, const std::string& setting);

struct AlbumPost {
    std::string date_time;
    std::string content;
    long long image_count = 0;
};

// A post opened from a friend's album; `today` dates posts that show only a clock time.
AlbumPost parse_circle_Name(const std::string& name, const std::string& target_name, const std::string& replace_setting,
                            const platform::LocalTime& today);

struct TimelinePost {
    std::string from;
    std::string text;
    long long image_count = 0;
    std::string now_time;  // "%Y年%m月%d日 %H:%M", or empty
};

// A post on the Moments timeline; relative times are counted back from `now`. Writes the
// replaced text as a console line.
TimelinePost extract_info(const std::string& name, const std::string& author, const platform::LocalTime& now,
                          const std::string& replace_setting);

// A whole number drawn uniformly from [low, high].
using RandomInt = std::function<int(int low, int high)>;
RandomInt default_random();

// Inserts U+200B after every run of 2 to `max_distance` characters (drawn afresh each step),
// never before the first character nor at the end.
std::string insert_zero_width_spaces(const std::string& text, int max_distance, const RandomInt& random);

// "D:\dl\a.jpg,D:\dl\b.jpg" → "\"b.jpg\" \"a.jpg\"": file names only, last image first.
std::string format_img_path_string(const std::string& image_paths);

}  // namespace korvane::moments
