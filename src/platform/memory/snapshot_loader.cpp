#include "platform/memory/snapshot_loader.h"

namespace korvane::platform::memory {

namespace {

NodeProps props_of(const ElementSnapshot& s) {
    return NodeProps{s.name, s.class_name, s.automation_id, s.type, s.rect};
}

void add_children(MemoryNode& parent, const ElementSnapshot& s) {
    for (const ElementSnapshot& c : s.children) {
        const MemoryNodePtr node = parent.add_child(props_of(c));
        node->set_process_id(c.process_id);
        add_children(*node, c);
    }
}

}  // namespace

std::vector<MemoryNodePtr> open_snapshots(MemoryDesktop& desktop, const std::vector<ElementSnapshot>& windows) {
    std::lock_guard<std::recursive_mutex> lock(desktop.mutex());
    std::vector<MemoryNodePtr> opened(windows.size());
    // Each window opens in front of the others, so the last one opens first.
    for (std::size_t i = windows.size(); i-- > 0;) {
        opened[i] = desktop.open_window(props_of(windows[i]), windows[i].process_id);
        add_children(*opened[i], windows[i]);
    }
    return opened;
}

}  // namespace korvane::platform::memory
