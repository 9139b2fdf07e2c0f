#pragma once
// The body of one operations run, after the window is chosen: in this order and as ticked,
// Moments collection, the contact tag export, the contact list export and WordPress
// publishing. It never loops; the runner writes the normal end when it answers true.

#include <functional>
#include <memory>
#include <string>

#include "utils/flow/flow_context.h"
#include "utils/wordpress/http_client.h"

namespace korvane::operations {

// The steps a run calls. An empty step that is ticked fails the run (through the runner's
// catch-all), never passes silently.
struct OperationsSteps {
    // Album collection: target name and page count. False when the collection failed (its
    // reason is in the message log or a warning box).
    std::function<bool(flow::FlowContext&, const std::string& target, int pages)> collect_friend_circle;
    std::function<bool(flow::FlowContext&)> collect_selected_friend_circle;
    // The exports work on the context's served window; false when the stop flag ended them.
    std::function<bool(flow::FlowContext&)> export_contact_tags;
    std::function<bool(flow::FlowContext&)> export_contact_list;
    // The WordPress site's transport; null: libcurl.
    std::shared_ptr<wordpress::HttpClient> http;
};

// The steps as the app runs them.
OperationsSteps standard_operations();

// Runs what is ticked. False when the run ended early (a stop answered, an address refused);
// failures of a step pass through to the caller's catch-all. A step that failed without
// ending the run says so in the message log and is added to the context's failed steps.
bool run_operations(flow::FlowContext& context, const OperationsSteps& steps);

}  // namespace korvane::operations
