#pragma once
// Typed handles on the rows of the settings table: a flow reads a setting as
// `keys::auto_reply.read(ctx.settings)`. A handle is made at compile time from the table's
// rows, so a key the table lacks, or a read of another kind, does not compile; a key the form
// has not written yet reads as the table's form default.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "utils/core/live_settings.h"
#include "utils/settings/settings_table.h"

namespace korvane::settings {

template <Kind K>
class Handle {
public:
    constexpr explicit Handle(std::string_view key) : row_(rows::row_of(key, K)) {}
    constexpr std::string_view key() const { return rows::kRows[row_].key; }
    const Setting& setting() const { return table()[row_]; }

private:
    std::size_t row_;
};

class Flag : public Handle<Kind::Flag> {
public:
    using Handle::Handle;
    bool read(const LiveSettings& live) const;
};

class Number : public Handle<Kind::Number> {
public:
    using Handle::Handle;
    // A key without a form default (the selected process) throws std::logic_error when unset.
    std::int64_t read(const LiveSettings& live) const;
    // For a number that may be unset (the selected process ID).
    std::optional<std::int64_t> read_optional(const LiveSettings& live) const;
    // The number as the form holds it, without a default: none when the field holds no
    // whole number (the monitoring intervals refuse to run then).
    std::optional<std::int64_t> entered(const LiveSettings& live) const;
};

class Text : public Handle<Kind::Text> {
public:
    using Handle::Handle;
    std::string read(const LiveSettings& live) const;
    // The text without leading and trailing white space (paths, names).
    std::string read_trimmed(const LiveSettings& live) const;
};

// The settings the flows read.
namespace keys {

inline constexpr Text weixin_directory{"weixin_directory"};
inline constexpr Number timer_task_fast{"timer_task_fast"};
inline constexpr Number timer_task_slow{"timer_task_slow"};
inline constexpr Text circle_database{"circle_database"};
inline constexpr Text image_save{"image_save"};

inline constexpr Flag auto_friend{"auto_friend"};
inline constexpr Text auto_pass_friend{"auto_pass_friend"};
inline constexpr Flag auto_reply{"auto_reply"};
inline constexpr Text reply_message_file{"reply_message_file"};
inline constexpr Flag strict_matching{"strict_matching"};
inline constexpr Flag auto_like{"auto_like"};
inline constexpr Number auto_like_pages{"auto_like_pages"};
inline constexpr Text auto_like_person{"auto_like_person"};
inline constexpr Flag timed_post{"timed_post"};
inline constexpr Text post_time{"post_time"};
inline constexpr Flag follow_friend{"follow_friend"};
inline constexpr Text follow_friend_edit{"follow_friend_edit"};
inline constexpr Flag allow_to_see{"allow_to_see"};
inline constexpr Flag not_allow_to_see{"not_allow_to_see"};
inline constexpr Text tag_privilege{"tag_privilege"};
inline constexpr Flag text_replace{"text_replace"};
inline constexpr Text text_replace_edit{"text_replace_edit"};
inline constexpr Flag sync_group{"sync_group"};
inline constexpr Text sync_group_edit{"sync_group_edit"};
inline constexpr Text sync_group_keyword{"sync_group_keyword"};
inline constexpr Text sync_group_list{"sync_group_list"};
inline constexpr Number sync_pause_count{"sync_pause_count"};
inline constexpr Number sync_pause_min{"sync_pause_min"};
inline constexpr Number sync_pause_max{"sync_pause_max"};

inline constexpr Flag collect_data{"collect_data"};
inline constexpr Text collect_object{"collect_object"};
inline constexpr Number collect_mount{"collect_mount"};
inline constexpr Flag collect_selected_circle{"collect_selected_circle"};
inline constexpr Flag collect_selected_and_forward{"collect_selected_and_forward"};
inline constexpr Flag collect_contacts{"collect_contacts"};
inline constexpr Flag export_contact_tags{"export_contact_tags"};
inline constexpr Flag export_contact_list{"export_contact_list"};
inline constexpr Number collect_contacts_period{"collect_contacts_period"};
inline constexpr Flag wordpress{"wordpress"};
inline constexpr Text wordpress_api{"wordpress_api"};
inline constexpr Text wordpress_username{"wordpress_username"};
inline constexpr Text wordpress_password{kPasswordKey};
inline constexpr Number post_mounts{"post_mounts"};

inline constexpr Number selected_wechat_pid{kSelectedPidKey};
inline constexpr Text selected_wechat_account{kSelectedAccountKey};

}  // namespace keys

}  // namespace korvane::settings
