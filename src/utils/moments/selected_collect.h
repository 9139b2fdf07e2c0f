#pragma once
// Selected-post collection: the first post fully shown on the operator's open Moments
// timeline is read (its author from the author's profile pop-up), written to the Moments
// database with its pictures saved, and, with collect_selected_and_forward ticked, published
// again at once. Messages are console lines unless said otherwise.

#include "utils/flow/flow_context.h"
#include "utils/moments/moments_text.h"

namespace korvane::moments {

// The display name on the profile pop-up the post's avatar opens; empty when it shows none.
std::string get_friend_circle_name(flow::FlowContext& ctx, const platform::UiElement& post);

// False when the settings are incomplete or no Moments window is open (a warning box says
// which); true otherwise. A control that does not appear, or an unreadable database, throws.
// random draws the gaps between zero-width spaces of a forwarded post.
bool collect_selected_friend_circle(flow::FlowContext& ctx, const RandomInt& random = {});

}  // namespace korvane::moments
