#pragma once
// Friend requests, the first slow step: find a request waiting in the served window's contacts
// view, accept it, and treat the new friend by the friend-verification rules (remark name with
// prefix and suffix, tags, description, an invitation into a group). One request per pass.

#include <string>

#include "utils/flow/flow_context.h"

namespace korvane::friends {

// A request as the scan reports it; every early exit of the scan gives the empty one.
struct FoundRequest {
    bool found = false;
    std::string friend_name;
    std::string message;
};

// The request message of a cell: "等待验证" removed, then every occurrence of the friend's
// name, then trimmed. An empty name removes nothing.
std::string request_message(const std::string& cell_name, const std::string& friend_name);

class FriendVerification {
public:
    explicit FriendVerification(flow::FlowContext& context) : ctx_(context) {}

    // The slow step once its setting is on: logs, scans, accepts, and applies the rule.
    void friend_request_step();

    // Scans the served window's "新的朋友" group and accepts the first waiting request.
    FoundRequest auto_pass_friend();
    // Accepts the request whose cell is selected.
    void go_to_verify_friend();
    // Sets remark, tags and description of the friend whose profile is shown; gives back the
    // remark name reached (the name itself when nothing changed it).
    std::string add_friend_detail(std::string name, const std::string& prefix, const std::string& suffix,
                                  const std::string& tags, const std::string& description);

private:
    // Picks or creates one tag in the open tag picker; false when the picker has no search box.
    bool pick_tag(const platform::UiElement& dialog, const std::string& tag);

    flow::FlowContext& ctx_;
};

}  // namespace korvane::friends
