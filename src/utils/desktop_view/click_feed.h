#pragma once
// The clicks of the in-memory desktop since the last call, for the live view.

#include <cstddef>
#include <vector>

#include "platform/memory/memory_desktop.h"
#include "utils/desktop_view/desktop_snapshot.h"

namespace korvane::desktop_view {

class ClickFeed {
public:
    // Starts after the inputs recorded so far.
    explicit ClickFeed(const platform::memory::MemoryDesktop& desktop)
        : desktop_(desktop), next_(desktop.input_count()) {}

    std::vector<SnapshotClick> take() {
        std::vector<SnapshotClick> out;
        const auto events = desktop_.inputs_since(next_);
        next_ += events.size();
        for (const auto& e : events)
            if (e.kind == platform::memory::InputEvent::Kind::Click)
                out.push_back({e.point, e.button == platform::MouseButton::Right});
        return out;
    }

private:
    const platform::memory::MemoryDesktop& desktop_;
    std::size_t next_;
};

}  // namespace korvane::desktop_view
