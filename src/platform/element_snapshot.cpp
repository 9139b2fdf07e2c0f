#include "platform/element_snapshot.h"

namespace korvane::platform {

namespace {

std::optional<ElementSnapshot> read(const ElementNode& node, int depth, const SnapshotLimits& limits,
                                    std::size_t& taken) {
    if (taken >= limits.max_elements) return std::nullopt;
    ElementSnapshot s;
    std::vector<NodePtr> children;
    try {
        s.name = node.name();
        s.class_name = node.class_name();
        s.automation_id = node.automation_id();
        s.type = node.control_type();
        s.rect = node.bounding_rectangle();
        s.process_id = node.process_id();
        children = node.children();
    } catch (const ElementUnavailable&) {
        return std::nullopt;
    }
    ++taken;
    if (children.empty()) return s;
    if (depth >= limits.max_depth) {
        s.children_cut = true;
        return s;
    }
    for (const NodePtr& child : children) {
        if (taken >= limits.max_elements) {
            s.children_cut = true;
            break;
        }
        if (auto c = read(*child, depth + 1, limits, taken)) s.children.push_back(std::move(*c));
    }
    return s;
}

}  // namespace

std::optional<ElementSnapshot> take_snapshot(const ElementNode& node, const SnapshotLimits& limits,
                                             std::size_t& taken) {
    return read(node, 0, limits, taken);
}

}  // namespace korvane::platform
