#pragma once
// A copy of part of the element tree as it stood when read: the properties the flows match
// on, to a bounded depth and size. Taking one only reads; nothing on the desktop changes.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_element.h"

namespace korvane::platform {

struct ElementSnapshot {
    std::string name;
    std::string class_name;
    std::string automation_id;
    ControlType type = ControlType::Other;
    Rect rect;
    long process_id = 0;
    std::vector<ElementSnapshot> children;
    // The element has children that were not read (the depth or size bound was reached).
    bool children_cut = false;
};

struct SnapshotLimits {
    int max_depth = 15;          // the root is depth 0
    std::size_t max_elements = 20000;  // over every snapshot taken with the same limits
};

// Reads node and its descendants. An element that vanishes while it is read is left out
// (the root too: then nothing). `taken` counts the elements read so far against the size bound.
std::optional<ElementSnapshot> take_snapshot(const ElementNode& node, const SnapshotLimits& limits,
                                             std::size_t& taken);

}  // namespace korvane::platform
