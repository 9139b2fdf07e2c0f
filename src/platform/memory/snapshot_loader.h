#pragma once
// Rebuilds element trees read elsewhere (a dump an operator sent) on the in-memory desktop,
// so that what they saw can be searched, checked and driven again.

#include <vector>

#include "platform/element_snapshot.h"
#include "platform/memory/memory_desktop.h"

namespace korvane::platform::memory {

// Opens each snapshot as a top-level window with its subtree, keeping the given order
// (front first) above the windows already open. Each element keeps its process ID.
std::vector<MemoryNodePtr> open_snapshots(MemoryDesktop& desktop, const std::vector<ElementSnapshot>& windows);

}  // namespace korvane::platform::memory
