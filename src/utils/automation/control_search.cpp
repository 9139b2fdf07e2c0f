#include "utils/automation/control_search.h"

#include "utils/flow/flow_context.h"

#include <functional>

#include "platform/clock.h"

namespace korvane::automation {

using platform::NodePtr;

namespace {


struct Walk {
    platform::Clock& clock;
    double start;
    double timeout;
    int max_depth;
    std::function<bool(const platform::ElementNode&)> matches;
    std::function<void(const std::string&)> report_failure;
    const std::atomic<bool>* stop = nullptr;
    const LineSink* log = nullptr;
    bool stopped = false;
    // A part of the tree that did not answer: passed over, and told when nothing is found.
    std::optional<platform::ClientBusy> busy = std::nullopt;
    std::string what = {};  // what is looked for, for the busy line

    NodePtr visit(const NodePtr& node, int depth) {
        if (clock.steady_seconds() - start > timeout || depth > max_depth) return nullptr;
        std::vector<NodePtr> kids;
        try {
            if (matches(*node)) return node;
            kids = node->children();
        } catch (const platform::ClientBusy& e) {
            if (!busy) busy = e;
            return nullptr;
        } catch (const std::exception& e) {
            report_failure(e.what());
            return nullptr;
        }
        for (const NodePtr& child : kids) {
            if (stop && (stopped || stop->load())) {
                stopped = true;
                if (*log) (*log)(flow::kStoppedLine);
                return nullptr;
            }
            if (NodePtr found = visit(child, depth + 1)) return found;
        }
        return nullptr;
    }
};

std::optional<UiElement> run_walk(const UiElement& root, Walk& walk) {
    NodePtr start;
    try {
        start = root.node();
    } catch (const platform::ClientBusy&) {
        throw;
    } catch (const std::exception& e) {
        walk.report_failure(e.what());
        return std::nullopt;
    }
    if (NodePtr found = walk.visit(start, 0)) return UiElement(*root.desktop(), found);
    // A busy client is not an absent control.
    if (walk.busy) throw platform::client_not_answering(walk.what, *walk.busy);
    return std::nullopt;
}

void console_failure(const std::string& error) { console_line("⚠️ GetChildren 异常: " + error); }

bool name_contains(const platform::ElementNode& n, const std::string& class_name, const std::string& fragment) {
    return n.class_name() == class_name && n.name().find(fragment) != std::string::npos;
}

}  // namespace

std::optional<UiElement> find_control(const UiElement& root, const std::optional<std::string>& class_name,
                                      const std::optional<std::string>& name,
                                      const std::optional<std::string>& automation_id, double timeout,
                                      int max_depth) {
    if (root.is_empty()) return std::nullopt;
    platform::Clock& clock = root.desktop()->clock();
    Walk walk{clock, clock.steady_seconds(), timeout, max_depth,
              [&](const platform::ElementNode& n) {
                  return (!class_name || n.class_name() == *class_name) && (!name || n.name() == *name) &&
                         (!automation_id || n.automation_id() == *automation_id);
              },
              console_failure};
    walk.what = "control [" + platform::Conditions{name, class_name, automation_id}.describe() + "]";
    return run_walk(root, walk);
}

std::optional<UiElement> search_control(const UiElement& root, const platform::Conditions& conditions,
                                        std::optional<platform::ControlType> type, double timeout) {
    if (root.is_empty()) return std::nullopt;
    platform::Clock& clock = root.desktop()->clock();
    const platform::SearchDeadline deadline{&clock, clock.steady_seconds() + timeout};
    try {
        if (NodePtr found = root.node()->find_first(platform::ElementQuery{type, conditions, std::nullopt}, deadline))
            return UiElement(*root.desktop(), found);
    } catch (const platform::ClientBusy&) {
        throw;  // a busy client is not an absent control
    } catch (const std::exception& e) {
        console_failure(e.what());
    }
    return std::nullopt;
}

std::optional<UiElement> find_control_by_class(const UiElement& root, const std::string& class_name,
                                               const std::string& name, double timeout, int max_depth) {
    if (root.is_empty()) return std::nullopt;
    platform::Clock& clock = root.desktop()->clock();
    Walk walk{clock, clock.steady_seconds(), timeout, max_depth,
              [&](const platform::ElementNode& n) { return name_contains(n, class_name, name); }, console_failure};
    walk.what = class_name + " \"" + name + "\"";
    return run_walk(root, walk);
}

std::optional<UiElement> find_control_by_class_stoppable(const UiElement* root, const std::string& class_name,
                                                         const std::string& name, const std::atomic<bool>& stop,
                                                         const LineSink& log, double timeout, int max_depth) {
    auto log_failure = [&](const std::string& error) {
        if (log) log("⚠️ GetChildren 异常: " + error);
    };
    if (!root || root->is_empty()) {
        log_failure("no element to search from");
        return std::nullopt;
    }
    platform::Clock& clock = root->desktop()->clock();
    Walk walk{clock, clock.steady_seconds(), timeout, max_depth,
              [&](const platform::ElementNode& n) { return name_contains(n, class_name, name); }, log_failure};
    walk.stop = &stop;
    walk.log = &log;
    walk.what = class_name + " \"" + name + "\"";
    return run_walk(*root, walk);
}

PointF get_control_coordinate(const UiElement& element, bool upper_left) {
    const platform::Rect r = element.BoundingRectangle();
    if (upper_left) return {static_cast<double>(r.left), static_cast<double>(r.top)};
    return {(r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0};
}

std::optional<int> is_click_within_window(const UiElement& window, const UiElement* item, long click_x,
                                          long click_y) {
    try {
        const platform::Rect w = window.BoundingRectangle();
        const long band_top = w.top + 30;
        long x = click_x, y = click_y;
        if (item) {
            const platform::Rect r = item->BoundingRectangle();
            if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return kZoneFailed;
            x = floor_div2(r.left + r.right);
            y = floor_div2(r.top + r.bottom);
        }
        if (w.left + 5 <= x && x <= w.right - 5 && band_top + 5 <= y && y <= w.bottom - 5) return kZoneInside;
        const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        if (y >= w.bottom - 10) {
            console_line("⚠️ 点击位置 " + at + " 超出窗口下边界 " + std::to_string(w.bottom));
            return kZoneBelow;
        }
        if (y <= band_top + 10) {
            console_line("⚠️ 点击位置 " + at + " 超出窗口上边界 " + std::to_string(band_top));
            return kZoneAbove;
        }
        return std::nullopt;
    } catch (const std::exception& e) {
        console_line(std::string("⚠️ 检查点击位置失败: ") + e.what());
        return kZoneFailed;
    }
}

SafeClickResult safe_click(const UiElement& item, const UiElement& visible, long offset_x, long offset_y,
                           ClickButton button, bool prefer_center) {
    try {
        const platform::Rect r = item.BoundingRectangle();
        const platform::Rect v = visible.BoundingRectangle();
        if (r.left == 0 && r.top == 0) return {true, 0, 0};
        const long cx = r.left + floor_div2(r.right - r.left);
        const long cy = r.top + floor_div2(r.bottom - r.top);
        const long band_top = v.top + 40;
        const long bottom = v.bottom;
        auto shown = [&](long h) { return band_top + offset_y < h && h < bottom - offset_y; };

        platform::Point at;
        if (prefer_center) {
            if (!shown(cy)) {
                console_line("❌ 控件中心超出可视区域，跳过点击: " + std::to_string(band_top) + ", " +
                             std::to_string(cy - offset_y) + ", " + std::to_string(bottom));
                return {false, cx, cy};
            }
            at = {cx, cy};
        } else {
            if (!shown(r.top)) return {false, r.left + offset_x, r.top + offset_y};
            at = {r.left + offset_x, r.top + offset_y};
        }
        if (button == ClickButton::NoClick) {
            if (!item.desktop()->move_pointer(at)) return {false, at.x, at.y};
        } else {
            item.click_at(at, button == ClickButton::Left ? platform::MouseButton::Left : platform::MouseButton::Right);
        }
        return {true, at.x, at.y};
    } catch (const std::exception& e) {
        console_line(std::string("❌ 点击异常: ") + e.what());
        console_line("  in safe_click on " + item.describe());
        return {false, 0, 0};
    }
}

}  // namespace korvane::automation
