#include "utils/surface/surface_check.h"

#include <algorithm>
#include <map>

#include "utils/automation/weixin_surface.h"

namespace korvane::surface {

using platform::ElementSnapshot;

namespace {

// A client's elements in depth-first order; an element's subtree is the range up to `end`.
struct FlatNode {
    const ElementSnapshot* e;
    std::size_t end;
};

void flatten(const ElementSnapshot& e, std::vector<FlatNode>& out) {
    const std::size_t at = out.size();
    out.push_back({&e, 0});
    for (const ElementSnapshot& c : e.children) flatten(c, out);
    out[at].end = out.size();
}

bool equals(const std::optional<std::string>& wanted, const std::string& value) { return !wanted || *wanted == value; }

bool matches(const Find& f, const ElementSnapshot& e) {
    if (f.type && *f.type != e.type) return false;
    if (!equals(f.conditions.name, e.name) || !equals(f.conditions.class_name, e.class_name) ||
        !equals(f.conditions.automation_id, e.automation_id))
        return false;
    return !f.name_part || e.name.find(*f.name_part) != std::string::npos;
}

bool any_cut(const ElementSnapshot& e) {
    if (e.children_cut) return true;
    return std::any_of(e.children.begin(), e.children.end(), any_cut);
}

ClientResult check_client(const ClientSnapshot& client, const std::vector<SurfaceItem>& items) {
    ClientResult result;
    result.pid = client.pid;
    std::vector<FlatNode> nodes;
    for (const ElementSnapshot& w : client.windows) {
        flatten(w, nodes);
        ElementSnapshot top = w;
        top.children.clear();
        result.windows.push_back(std::move(top));
        result.tree_cut = result.tree_cut || any_cut(w);
    }

    // Where each item was found: its subtree range.
    struct Found {
        std::size_t begin, end;
    };
    std::map<std::string, Found> found;
    for (const SurfaceItem& item : items) {
        ItemResult r{&item, Status::Missing, 0};
        Found scope{0, nodes.size()};
        bool scoped = true;
        if (!item.within.empty()) {
            const auto f = found.find(item.within);
            if (f == found.end()) {
                scoped = false;
            } else {
                scope = {f->second.begin + 1, f->second.end};
            }
        }
        bool hit = false;
        for (std::size_t k = 0; scoped && !hit && k < item.finds.size(); ++k) {
            for (std::size_t i = scope.begin; i < scope.end; ++i) {
                if (matches(item.finds[k], *nodes[i].e)) {
                    found[item.key] = {i, nodes[i].end};
                    r.status = Status::Present;
                    r.found_by = k;
                    hit = true;
                    break;
                }
            }
        }
        if (!scoped) r.status = Status::Unchecked;
        result.items.push_back(r);
    }

    // Which views are on screen: the always-shown ones, those with an anchor present, and
    // those another shown view implies.
    std::map<std::string, bool> shown;
    for (const SurfaceView& v : surface_views()) shown[v.key] = v.shown == Shown::Always;
    for (const ItemResult& r : result.items)
        if (r.item->anchor && r.status == Status::Present) shown[r.item->view] = true;
    for (const SurfaceView& v : surface_views())
        if (!v.implied_by.empty() && shown[v.implied_by]) shown[v.key] = true;

    // An item whose view is not on screen is not judged; one whose container is missing
    // stays unchecked, as the container's own line says what is wrong.
    for (ItemResult& r : result.items) {
        if (r.status == Status::Present) continue;
        const SurfaceView& view = view_of(*r.item);
        if (!shown[view.key]) r.status = view.shown == Shown::AfterClick ? Status::AfterClick : Status::NotShown;
    }
    return result;
}

}  // namespace

const char* status_name(Status status) {
    switch (status) {
        case Status::Present: return "present";
        case Status::Missing: return "missing";
        case Status::NotShown: return "not shown";
        case Status::AfterClick: return "after a click";
        case Status::Unchecked: return "not checked";
    }
    return "?";
}

std::vector<ClientSnapshot> read_clients(platform::Desktop& desktop, const platform::SnapshotLimits& limits) {
    std::vector<long> pids;
    for (const platform::ProcessInfo& p : desktop.list_processes(weixin::kProcessImage)) pids.push_back(p.pid);

    struct Top {
        platform::NodePtr node;
        long pid;
    };
    std::vector<Top> tops;
    for (const platform::NodePtr& w : desktop.root()->children()) {
        try {
            const long pid = w->process_id();
            tops.push_back({w, pid});
            if (w->class_name() == weixin::kMainWindowClass && w->name() == weixin::kMainWindowName &&
                std::find(pids.begin(), pids.end(), pid) == pids.end())
                pids.push_back(pid);
        } catch (const platform::ElementUnavailable&) {
            // closed while it was read
        }
    }

    std::vector<ClientSnapshot> clients;
    std::size_t taken = 0;
    for (long pid : pids) {
        ClientSnapshot c;
        c.pid = pid;
        for (std::size_t place = 0; place < tops.size(); ++place) {
            if (tops[place].pid != pid) continue;
            if (auto s = platform::take_snapshot(*tops[place].node, limits, taken)) {
                c.windows.push_back(std::move(*s));
                c.places.push_back(place);
            }
        }
        clients.push_back(std::move(c));
    }
    return clients;
}

bool SurfaceReport::passes() const {
    const bool any_window = std::any_of(clients.begin(), clients.end(), [](const ClientResult& c) { return !c.windows.empty(); });
    return any_window && std::none_of(flows.begin(), flows.end(), [](const FlowVerdict& f) { return f.fails(); });
}

SurfaceReport check_clients(const std::vector<ClientSnapshot>& clients, const std::vector<SurfaceItem>& items) {
    SurfaceReport report;
    for (const ClientSnapshot& c : clients) report.clients.push_back(check_client(c, items));
    for (const std::string& flow : surface_flows(items)) {
        FlowVerdict v{flow, {}, 0};
        for (const ClientResult& c : report.clients) {
            if (c.windows.empty()) continue;
            for (const ItemResult& r : c.items) {
                if (std::find(r.item->flows.begin(), r.item->flows.end(), flow) == r.item->flows.end()) continue;
                if (r.status == Status::Missing) v.missing.push_back("PID " + std::to_string(c.pid) + "：" + r.item->label);
                if (r.status == Status::NotShown || r.status == Status::AfterClick) ++v.not_checked;
            }
        }
        report.flows.push_back(std::move(v));
    }
    return report;
}

SurfaceReport check_surface(platform::Desktop& desktop) { return check_clients(read_clients(desktop)); }

}  // namespace korvane::surface
