#pragma once
// A picture of the desktop as plain values, for the live view of the simulated clients: the
// windows and their elements in painting order (back to front, parents before children),
// the pointer, and the clicks since the last picture. Taking one only reads the element tree.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/ui_element.h"

namespace korvane::desktop_view {

struct SnapshotElement {
    platform::Rect rect;
    std::string name;
    std::string class_name;
    platform::ControlType type = platform::ControlType::Custom;
    int depth = 0;  // 0 for a top-level window
    bool focused = false;
};

struct SnapshotClick {
    platform::Point at;
    bool right = false;
};

struct DesktopSnapshot {
    platform::Size screen;
    std::vector<SnapshotElement> elements;
    platform::Point pointer;
    std::vector<SnapshotClick> clicks;  // since the previous snapshot, oldest first
    bool truncated = false;             // the element bound was reached
};

// Bounds that keep one snapshot cheap on a large tree.
inline constexpr int kMaxSnapshotDepth = 12;
inline constexpr std::size_t kMaxSnapshotElements = 4000;

// Reads the tree from the desktop root. Windows come back to front: the desktop lists the
// frontmost first. Elements that vanish while they are read are left out.
DesktopSnapshot take_snapshot(platform::Desktop& desktop, const platform::NodePtr& focused = nullptr);

}  // namespace korvane::desktop_view
