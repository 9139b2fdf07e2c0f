#include "utils/surface/surface_report.h"

#include <algorithm>
#include <map>

namespace korvane::surface {

namespace {

std::string rect_text(const platform::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "×" +
           std::to_string(r.height());
}

std::string window_text(const platform::ElementSnapshot& w) {
    return "\"" + w.name + "\" [" + w.class_name + "] at " + rect_text(w.rect);
}

std::string joined(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : sep) + p;
    return out;
}

std::string finds_text(const SurfaceItem& item) {
    std::vector<std::string> parts;
    for (const Find& f : item.finds) parts.push_back(f.describe());
    return joined(parts, " or ");
}

std::string label_of(const std::string& key) {
    for (const SurfaceItem& i : surface_items())
        if (i.key == key) return i.label;
    return key;
}

// What the line of an item says after its status.
std::string detail(const ItemResult& r) {
    const SurfaceItem& item = *r.item;
    const SurfaceView& view = view_of(item);
    std::string out = item.label + " — " + finds_text(item);
    switch (r.status) {
        case Status::Present:
            if (r.found_by > 0) out += " (found only by " + item.finds[r.found_by].describe() + ")";
            break;
        case Status::Missing:
            out += view.shown == Shown::Always ? " is not in the window" : " is not there although its view is open";
            break;
        case Status::NotShown:
            out += " — " + view.how + ", then check again";
            break;
        case Status::AfterClick:
            out += " — shows only after " + view.how + "; not checked";
            break;
        case Status::Unchecked:
            out += " — not checked: the " + label_of(item.within) + " it lies in is missing";
            break;
    }
    return out + " (" + joined(item.flows, ", ") + ")";
}

}  // namespace

std::vector<std::string> report_lines(const SurfaceReport& report) {
    std::vector<std::string> lines;
    std::size_t shown = 0;
    for (const ClientResult& c : report.clients) shown += c.windows.empty() ? 0 : 1;
    lines.push_back("WeChat clients on this desktop: " + std::to_string(shown));
    for (const ClientResult& c : report.clients) {
        if (c.windows.empty()) {
            lines.push_back("  pid " + std::to_string(c.pid) + ": no window on the desktop (minimised to the tray, or not a client window)");
            continue;
        }
        lines.push_back("  pid " + std::to_string(c.pid) + ": " + window_text(c.windows.front()) +
                        (c.windows.size() > 1 ? " and " + std::to_string(c.windows.size() - 1) + " more window(s)" : ""));
    }
    for (const ClientResult& c : report.clients) {
        if (c.windows.empty()) continue;
        lines.push_back("client pid " + std::to_string(c.pid) + ":");
        // Controls that show only after a click are named once per view, not one by one.
        std::vector<std::string> views;
        std::map<std::string, std::vector<std::string>> after_click;
        for (const ItemResult& r : c.items) {
            if (r.status != Status::AfterClick) continue;
            const std::string how = view_of(*r.item).how;
            if (!after_click.count(how)) views.push_back(how);
            after_click[how].push_back(r.item->label);
        }
        for (const ItemResult& r : c.items) {
            if (r.status == Status::AfterClick) continue;
            std::string status = status_name(r.status);
            if (r.status == Status::Missing) status = "MISSING";
            status.resize(std::max<std::size_t>(status.size(), 13), ' ');
            lines.push_back("  " + status + " " + detail(r));
        }
        for (const std::string& how : views)
            lines.push_back("  after a click  " + joined(after_click[how], ", ") + " — shows only after " + how +
                            "; not checked");
        if (c.tree_cut)
            lines.push_back("  note: the window's tree is deeper or larger than the check reads; a missing line may be a control beyond that bound");
    }
    lines.push_back("flows:");
    for (const FlowVerdict& f : report.flows) {
        std::string line = "  " + f.flow + ": ";
        if (shown == 0) {
            line += "not checked";
        } else if (f.fails()) {
            line += "FAILS — missing " + joined(f.missing, "; ");
        } else {
            line += "ok";
        }
        if (shown > 0 && f.not_checked > 0) line += " (" + std::to_string(f.not_checked) + " identifier(s) not on screen now)";
        lines.push_back(line);
    }
    if (shown == 0) {
        lines.push_back("surface: no WeChat main window on the desktop — start WeChat, log in, and check again");
    } else if (report.passes()) {
        lines.push_back("surface: every identifier on screen is present — the flows will find their controls");
    } else {
        std::vector<std::string> failing;
        for (const FlowVerdict& f : report.flows)
            if (f.fails()) failing.push_back(f.flow);
        lines.push_back("surface: identifiers missing — " + joined(failing, ", ") +
                        " will stop where they look for them (this client version differs)");
    }
    return lines;
}

nlohmann::ordered_json report_json(const SurfaceReport& report) {
    using Json = nlohmann::ordered_json;
    Json clients = Json::array();
    for (const ClientResult& c : report.clients) {
        Json windows = Json::array();
        for (const platform::ElementSnapshot& w : c.windows)
            windows.push_back({{"name", w.name},
                               {"class", w.class_name},
                               {"rect", {w.rect.left, w.rect.top, w.rect.right, w.rect.bottom}}});
        Json items = Json::array();
        for (const ItemResult& r : c.items) {
            Json item = {{"key", r.item->key},
                         {"label", r.item->label},
                         {"status", status_name(r.status)},
                         {"lookup", finds_text(*r.item)},
                         {"flows", r.item->flows}};
            if (r.status == Status::Present) item["found_by"] = r.item->finds[r.found_by].describe();
            if (r.status == Status::NotShown || r.status == Status::AfterClick) item["shown_by"] = view_of(*r.item).how;
            items.push_back(std::move(item));
        }
        clients.push_back({{"pid", c.pid}, {"windows", windows}, {"tree_cut", c.tree_cut}, {"identifiers", items}});
    }
    Json flows = Json::array();
    for (const FlowVerdict& f : report.flows)
        flows.push_back({{"flow", f.flow}, {"ok", !f.fails()}, {"missing", f.missing}, {"not_on_screen", f.not_checked}});
    return {{"passes", report.passes()}, {"clients", clients}, {"flows", flows}};
}

}  // namespace korvane::surface
