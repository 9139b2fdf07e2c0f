#pragma once
// Album collection: a friend's album is opened from the chat's info panel (the friend's
// avatar, the profile card's album button), then walked page by page; each page yields at
// most one new post, written to the Moments database with its pictures saved into the image
// folder. Messages are console lines unless said otherwise.

#include <optional>
#include <string>

#include "utils/flow/flow_context.h"
#include "utils/moments/collection.h"

namespace korvane::moments {

// Cells above the album list's band are brought back with at most this many wheel notches;
// a cell still above then is passed over with a message-log line, so a client that does not
// scroll cannot hold the run.
inline constexpr int kAlbumWheelNotches = 10;
inline constexpr double kAlbumWheelWait = 0.01;

// Yes when the friend's album window is open. The friend must be the second search result,
// named exactly.
bool open_friend_circle_by_Name(flow::FlowContext& ctx, const std::string& name);

// The last post written in this call (empty when none was), or nothing when the settings are
// incomplete or the friend or album cannot be opened. A control that does not appear, or an
// unreadable database, throws.
std::optional<CollectedPost> collect_friend_circle(flow::FlowContext& ctx, const std::string& target, long long pages);

}  // namespace korvane::moments
