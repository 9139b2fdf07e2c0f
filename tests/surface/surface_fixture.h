#pragma once
// A desktop with simulated clients for the surface check, and ways to rename their controls
// as another client version would.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/client.h"
#include "sim/scenario.h"
#include "utils/core/console.h"
#include "utils/surface/surface_check.h"

namespace korvane::surface {

using platform::memory::MemoryNode;
using platform::memory::MemoryNodePtr;

// The first element under `from` (itself included) that the test picks.
inline MemoryNodePtr find_node(const MemoryNodePtr& from, const std::function<bool(const MemoryNode&)>& pick) {
    if (pick(*from)) return from;
    for (const MemoryNodePtr& c : from->memory_children())
        if (auto hit = find_node(c, pick)) return hit;
    return nullptr;
}
inline MemoryNodePtr by_name(const MemoryNodePtr& from, const std::string& name) {
    return find_node(from, [&](const MemoryNode& n) { return n.name() == name; });
}
inline MemoryNodePtr by_class(const MemoryNodePtr& from, const std::string& class_name) {
    return find_node(from, [&](const MemoryNode& n) { return n.class_name() == class_name; });
}

class SurfaceTest : public ::testing::Test {
protected:
    platform::VirtualClock clock;
    platform::memory::MemoryDesktop desktop{clock};
    ConsoleCapture console;

    // A client with a person's chat and a group; with pins_folded the person's chat is
    // pinned and folded away.
    sim::SimClient& add_client(const std::string& nickname, long left = 0, bool pins_folded = false) {
        sim::Account account = sim::scenario::account(nickname, "wxid_" + nickname);
        account.chats.push_back(sim::scenario::person("李四", {"在吗"}));
        account.chats.push_back(sim::scenario::group("项目群", {"李四", "王五"}));
        account.chats[0].pinned = pins_folded;
        clients.push_back(std::make_unique<sim::SimClient>(desktop, std::move(account), left, 0));
        if (pins_folded) clients.back()->set_pinned_folded(true);
        return *clients.back();
    }

    // Each identifier's status on one client, by key.
    static std::map<std::string, Status> statuses(const SurfaceReport& report, long pid) {
        std::map<std::string, Status> out;
        for (const ClientResult& c : report.clients)
            if (c.pid == pid)
                for (const ItemResult& r : c.items) out[r.item->key] = r.status;
        return out;
    }
    static std::vector<std::string> failing_flows(const SurfaceReport& report) {
        std::vector<std::string> out;
        for (const FlowVerdict& f : report.flows)
            if (f.fails()) out.push_back(f.flow);
        return out;
    }

    std::vector<std::unique_ptr<sim::SimClient>> clients;
};

}  // namespace korvane::surface
