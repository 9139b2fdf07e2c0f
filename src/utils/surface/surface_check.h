#pragma once
// The surface check: reads the clients' windows from the desktop (reads only: no click, key,
// focus or move) and tells, for every identifier of the surface table, whether it is there.

#include <string>
#include <vector>

#include "platform/element_snapshot.h"
#include "platform/ui_element.h"
#include "utils/surface/surface_table.h"

namespace korvane::surface {

// One running client as read: its process and its top-level windows, front first.
struct ClientSnapshot {
    long pid = 0;
    std::vector<platform::ElementSnapshot> windows;
    // Each window's place among all top-level windows of the desktop, 0 in front.
    std::vector<std::size_t> places;
};

// The clients on the desktop: every process of the client's program and every process that
// shows a main window (matched by its class and name). Reads only.
std::vector<ClientSnapshot> read_clients(platform::Desktop& desktop, const platform::SnapshotLimits& limits = {});

enum class Status {
    Present,
    Missing,     // its view is on screen (or always is), yet nothing matches
    NotShown,    // its view is not on screen now
    AfterClick,  // shows only after a click the flows make, and that has not happened
    Unchecked,   // what it lies in is missing
};
const char* status_name(Status status);

struct ItemResult {
    const SurfaceItem* item = nullptr;
    Status status = Status::Missing;
    std::size_t found_by = 0;  // which of the item's finds matched (Present only)
};

struct ClientResult {
    long pid = 0;
    std::vector<platform::ElementSnapshot> windows;  // top-level only (children dropped)
    bool tree_cut = false;                           // some children were beyond the read bounds
    std::vector<ItemResult> items;                   // in table order
};

struct FlowVerdict {
    std::string flow;
    std::vector<std::string> missing;      // "pid 1000: search box"
    std::size_t not_checked = 0;           // items not on screen, over every client
    bool fails() const { return !missing.empty(); }
};

struct SurfaceReport {
    std::vector<ClientResult> clients;
    std::vector<FlowVerdict> flows;
    bool passes() const;
};

// Against `items` (kept alive as long as the report): the table, or one made for a test.
SurfaceReport check_clients(const std::vector<ClientSnapshot>& clients,
                            const std::vector<SurfaceItem>& items = surface_items());
SurfaceReport check_surface(platform::Desktop& desktop);

}  // namespace korvane::surface
