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
    // Album collection: target name and page count.
    std::function<void(flow::FlowContext&, const std::string& target, int pages)> collect_friend_circle;
    std::function<void(flow::FlowContext&)> collect_selected_friend_circle;
    // The exports work on the context's served window; false when the stop flag ended them.
    std::function<bool(flow::FlowContext&)> export_contact_tags;
    std::function<bool(flow::FlowContext&)> export_contact_list;
    // The WordPress site's transport; null: libcurl.
    std::shared_ptr<wordpress::HttpClient> http;
};

// The steps as the app runs them.
OperationsSteps standard_operations();

// Runs what is ticked. False when the run ended early (a stop answered, an address refused);
// failures of a step pass through to the caller's catch-all.
bool run_operations(flow::FlowContext& context, const OperationsSteps& steps);

}  // namespace korvane::operations
