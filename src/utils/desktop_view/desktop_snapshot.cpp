#include "utils/desktop_view/desktop_snapshot.h"

#include <exception>

namespace korvane::desktop_view {

using platform::NodePtr;

namespace {

struct Walker {
    DesktopSnapshot& out;
    const NodePtr& focused;

    void visit(const NodePtr& node, int depth) {
        if (out.elements.size() >= kMaxSnapshotElements) {
            out.truncated = true;
            return;
        }
        std::vector<NodePtr> kids;
        try {
            SnapshotElement e;
            e.rect = node->bounding_rectangle();
            e.name = node->name();
            e.class_name = node->class_name();
            e.type = node->control_type();
            e.depth = depth;
            e.focused = focused && node->same_as(*focused);
            out.elements.push_back(std::move(e));
            if (depth < kMaxSnapshotDepth) kids = node->children();
        } catch (const std::exception&) {
            return;  // gone, or unreadable: nothing to draw
        }
        for (const NodePtr& child : kids) visit(child, depth + 1);
    }
};

}  // namespace

DesktopSnapshot take_snapshot(platform::Desktop& desktop, const NodePtr& focused) {
    DesktopSnapshot out;
    out.screen = desktop.screen_size();
    out.pointer = desktop.pointer_position();
    std::vector<NodePtr> windows;
    try {
        windows = desktop.root()->children();
    } catch (const std::exception&) {
        return out;
    }
    Walker walker{out, focused};
    // Frontmost first on the desktop; painted last.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) walker.visit(*it, 0);
    return out;
}

}  // namespace korvane::desktop_view
