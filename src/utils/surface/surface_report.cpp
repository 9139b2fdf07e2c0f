#include "utils/surface/surface_report.h"

#include <algorithm>
#include <map>

#include "utils/core/operator_text.h"

namespace korvane::surface {

namespace {

std::string rect_text(const platform::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "×" +
           std::to_string(r.height());
}

std::string window_text(const platform::ElementSnapshot& w) { return "窗口“" + w.name + "”位于 " + rect_text(w.rect); }

std::string joined(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : sep) + p;
    return out;
}

std::string finds_text(const SurfaceItem& item) {
    std::vector<std::string> parts;
    for (const Find& f : item.finds) parts.push_back(f.describe());
    return joined(parts, " 或 ");
}

// The status of a line in the operator's words, padded so that the lines' texts start in one
// column (a Chinese character takes two columns of a console).
std::string status_column(Status status) {
    const char* text = "";
    int columns = 0;
    switch (status) {
        case Status::Present: text = "存在"; columns = 4; break;
        case Status::Missing: text = "缺失"; columns = 4; break;
        case Status::NotShown: text = "未显示"; columns = 6; break;
        case Status::AfterClick: text = "点击后出现"; columns = 10; break;
        case Status::Unchecked: text = "未检查"; columns = 6; break;
    }
    return text + std::string(static_cast<std::size_t>(12 - columns), ' ');
}

std::string label_of(const std::string& key) {
    for (const SurfaceItem& i : surface_items())
        if (i.key == key) return i.label;
    return key;
}

// What the line of an item says after its status: the control by its name, and the lookups
// as technical text for the log file.
std::string detail(const ItemResult& r) {
    const SurfaceItem& item = *r.item;
    const SurfaceView& view = view_of(item);
    std::string out = item.label;
    std::string technical = "查找 " + finds_text(item);
    switch (r.status) {
        case Status::Present:
            if (r.found_by > 0) {
                out += "（只按备用方式找到：" + item.finds[r.found_by].in_words() + "）";
                technical += "，由 " + item.finds[r.found_by].describe() + " 找到";
            }
            break;
        case Status::Missing:
            out += view.shown == Shown::Always ? " 不在窗口中" : " 不在，尽管它所在的界面已打开";
            break;
        case Status::NotShown:
            out += " — 请先" + view.how + "，再检查";
            break;
        case Status::AfterClick:
            out += " — " + view.how + "后才出现；未检查";
            break;
        case Status::Unchecked:
            out += " — 未检查：它所在的" + label_of(item.within) + "缺失";
            break;
    }
    return operator_text::with_detail(out + "（" + joined(item.flows, "、") + "）", technical);
}

}  // namespace

std::vector<std::string> report_lines(const SurfaceReport& report) {
    std::vector<std::string> lines;
    std::size_t shown = 0;
    for (const ClientResult& c : report.clients) shown += c.windows.empty() ? 0 : 1;
    lines.push_back("桌面上的微信客户端：" + std::to_string(shown) + " 个");
    for (const ClientResult& c : report.clients) {
        if (c.windows.empty()) {
            lines.push_back("  PID " + std::to_string(c.pid) + "：桌面上没有它的窗口（已最小化到托盘，或不是客户端窗口）");
            continue;
        }
        lines.push_back(operator_text::with_detail(
            "  PID " + std::to_string(c.pid) + "：" + window_text(c.windows.front()) +
                (c.windows.size() > 1 ? "，另有 " + std::to_string(c.windows.size() - 1) + " 个窗口" : ""),
            "类名 " + c.windows.front().class_name));
    }
    for (const ClientResult& c : report.clients) {
        if (c.windows.empty()) continue;
        lines.push_back("客户端 PID " + std::to_string(c.pid) + "：");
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
            lines.push_back("  " + status_column(r.status) + detail(r));
        }
        for (const std::string& how : views)
            lines.push_back("  " + status_column(Status::AfterClick) + joined(after_click[how], "、") + " — " + how +
                            "后才出现；未检查");
        if (c.tree_cut)
            lines.push_back("  注意：窗口的元素树比检查读取的更深或更大；缺失的项可能在读取范围之外");
    }
    lines.push_back("功能：");
    for (const FlowVerdict& f : report.flows) {
        std::string line = "  " + f.flow + "：";
        if (shown == 0) {
            line += "未检查";
        } else if (f.fails()) {
            line += "不可用 — 缺少 " + joined(f.missing, "；");
        } else {
            line += "正常";
        }
        if (shown > 0 && f.not_checked > 0) line += "（" + std::to_string(f.not_checked) + " 个标识当前不在屏幕上）";
        lines.push_back(line);
    }
    if (shown == 0) {
        lines.push_back("界面检查：桌面上没有微信主窗口 — 请启动并登录微信后再检查");
    } else if (report.passes()) {
        lines.push_back("界面检查：屏幕上的标识全部存在 — 各功能能找到它们的控件");
    } else {
        std::vector<std::string> failing;
        for (const FlowVerdict& f : report.flows)
            if (f.fails()) failing.push_back(f.flow);
        lines.push_back("界面检查：有标识缺失 — " + joined(failing, "、") + " 会在查找它们的地方停下（这个微信版本不同）");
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
