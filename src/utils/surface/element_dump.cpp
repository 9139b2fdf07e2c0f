#include "utils/surface/element_dump.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/memory/snapshot_loader.h"
#include "utils/automation/weixin_surface.h"
#include "utils/formats/file_io.h"

namespace korvane::surface {

using Json = nlohmann::ordered_json;
using platform::ElementSnapshot;

namespace {

const char* const kFormat = "korvane element tree";
constexpr int kVersion = 1;
// Trees nested deeper than this are refused rather than read recursively.
constexpr int kMaxNesting = 200;

Json element_json(const ElementSnapshot& e) {
    Json j = {{"type", platform::control_type_name(e.type)},
              {"name", e.name},
              {"class", e.class_name},
              {"automation_id", e.automation_id},
              {"rect", {e.rect.left, e.rect.top, e.rect.right, e.rect.bottom}}};
    if (e.children_cut) j["children_cut"] = true;
    if (!e.children.empty()) {
        Json children = Json::array();
        for (const ElementSnapshot& c : e.children) children.push_back(element_json(c));
        j["children"] = std::move(children);
    }
    return j;
}

std::string text_member(const Json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) return "";
    if (!j[key].is_string()) throw DumpError(where + "：\"" + key + "\" 不是文字");
    return j[key].get<std::string>();
}

ElementSnapshot element_from(const Json& j, long pid, const std::string& where, int nesting) {
    if (nesting > kMaxNesting) throw DumpError(where + "：嵌套超过 " + std::to_string(kMaxNesting) + " 层");
    if (!j.is_object()) throw DumpError(where + "：有元素不是对象");
    ElementSnapshot e;
    const std::string type = text_member(j, "type", where);
    e.type = platform::control_type_from_name(type).value_or(platform::ControlType::Other);
    e.name = text_member(j, "name", where);
    e.class_name = text_member(j, "class", where);
    e.automation_id = text_member(j, "automation_id", where);
    if (j.contains("rect")) {
        const Json& r = j["rect"];
        if (!r.is_array() || r.size() != 4 || !std::all_of(r.begin(), r.end(), [](const Json& v) { return v.is_number_integer(); }))
            throw DumpError(where + "：\"rect\" 不是四个整数");
        e.rect = {r[0].get<long>(), r[1].get<long>(), r[2].get<long>(), r[3].get<long>()};
    }
    e.process_id = pid;
    e.children_cut = j.value("children_cut", false);
    if (j.contains("children")) {
        const Json& children = j["children"];
        if (!children.is_array()) throw DumpError(where + "：\"children\" 不是列表");
        for (std::size_t i = 0; i < children.size(); ++i)
            e.children.push_back(element_from(children[i], pid, where + "/" + std::to_string(i), nesting + 1));
    }
    return e;
}

}  // namespace

std::string dump_text(const std::vector<ClientSnapshot>& clients, int max_depth) {
    Json out = {{"format", kFormat}, {"version", kVersion}, {"max_depth", max_depth}};
    Json list = Json::array();
    for (const ClientSnapshot& c : clients) {
        Json windows = Json::array();
        for (std::size_t k = 0; k < c.windows.size(); ++k) {
            Json w = element_json(c.windows[k]);
            if (k < c.places.size()) w["place"] = c.places[k];
            windows.push_back(std::move(w));
        }
        list.push_back({{"pid", c.pid}, {"windows", std::move(windows)}});
    }
    out["clients"] = std::move(list);
    return out.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::vector<ClientSnapshot> parse_dump(const std::string& text) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const Json::exception& e) {
        throw DumpError(std::string("不是 JSON：") + e.what());
    }
    if (!doc.is_object() || doc.value("format", Json()) != kFormat)
        throw DumpError(std::string("不是元素树导出文件（没有 \"format\": \"") + kFormat + "\"）");
    if (doc.value("version", Json()) != kVersion)
        throw DumpError("导出文件版本 " + doc.value("version", Json()).dump() + " 不是 " + std::to_string(kVersion));
    const Json clients = doc.value("clients", Json());
    if (!clients.is_array()) throw DumpError("\"clients\" 不是列表");
    std::vector<ClientSnapshot> out;
    for (std::size_t i = 0; i < clients.size(); ++i) {
        const Json& c = clients[i];
        const std::string where = "客户端 " + std::to_string(i);
        if (!c.is_object() || !c.value("pid", Json()).is_number_integer() || !c.value("windows", Json()).is_array())
            throw DumpError(where + "：需要整数 \"pid\" 和 \"windows\" 列表");
        ClientSnapshot s;
        s.pid = c["pid"].get<long>();
        for (std::size_t k = 0; k < c["windows"].size(); ++k) {
            const Json& w = c["windows"][k];
            const std::string at = where + " 窗口 " + std::to_string(k);
            s.windows.push_back(element_from(w, s.pid, at, 0));
            const Json place = w.is_object() ? w.value("place", Json(k)) : Json(k);
            if (!place.is_number_unsigned()) throw DumpError(at + "：\"place\" 不是整数");
            s.places.push_back(place.get<std::size_t>());
        }
        out.push_back(std::move(s));
    }
    return out;
}

bool write_dump(const std::string& path, const std::vector<ClientSnapshot>& clients, int max_depth, std::string& error) {
    try {
        formats::write_file_atomically(path, dump_text(clients, max_depth));
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

void load_dump(platform::memory::MemoryDesktop& desktop, const std::vector<ClientSnapshot>& clients) {
    // Every client's windows in their places on the desktop they were read from.
    std::vector<std::pair<std::size_t, const ElementSnapshot*>> placed;
    for (const ClientSnapshot& c : clients) {
        desktop.add_process(c.pid, weixin::kProcessImage);
        for (std::size_t k = 0; k < c.windows.size(); ++k)
            placed.emplace_back(k < c.places.size() ? c.places[k] : k, &c.windows[k]);
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ElementSnapshot> windows;
    for (const auto& p : placed) windows.push_back(*p.second);
    platform::memory::open_snapshots(desktop, windows);
}

}  // namespace korvane::surface
