#include "utils/automation/control_search.h"

#include "utils/flow/flow_context.h"

#include <functional>

#include "platform/clock.h"

namespace korvane::automation {

using platform::NodePtr;

namespace {

void console_failure(const std::string& error) { console_line("⚠️ GetChildren 异常: " + error); }

// One search below root by the desktop for the first element `fits` takes among those the
// query matches, root itself first; a fragment of the name is tested here on the cached names
// of one find_all. A busy client is not an absent control: ClientBusy "微信无响应（…）".
struct Lookup {
    platform::ElementQuery query;
    std::function<bool(const platform::ElementNode&)> fits;  // null: every match fits
    std::string what;                                        // what is looked for, for the busy line
    std::function<void(const std::string&)> report_failure;
};

std::optional<UiElement> look_up(const UiElement& root, const Lookup& l, const platform::SearchDeadline& deadline) {
    NodePtr start;
    try {
        start = root.node();
    } catch (const platform::ClientBusy& e) {
        throw platform::client_not_answering(l.what, e);
    } catch (const std::exception& e) {
        l.report_failure(e.what());
        return std::nullopt;
    }
    auto takes = [&](const platform::ElementNode& n) { return l.query.matches(n) && (!l.fits || l.fits(n)); };
    try {
        if (takes(*start)) return UiElement(*root.desktop(), start);
        NodePtr found;
        if (!l.fits) {
            found = start->find_first(l.query, deadline);
        } else {
            for (NodePtr& n : start->find_all(l.query, deadline))
                if (l.fits(*n)) {
                    found = std::move(n);
                    break;
                }
        }
        if (found) return UiElement(*root.desktop(), found);
    } catch (const platform::ClientBusy& e) {
        throw platform::client_not_answering(l.what, e);
    } catch (const std::exception& e) {
        l.report_failure(e.what());
    }
    return std::nullopt;
}

platform::SearchDeadline deadline_in(const UiElement& root, double timeout, const std::atomic<bool>* stop = nullptr) {
    platform::Clock& clock = root.desktop()->clock();
    return platform::SearchDeadline{&clock, clock.steady_seconds() + timeout, stop};
}

// Matching an exact class and a fragment of the name ("" matches every name).
Lookup by_class(const std::string& class_name, const std::string& fragment, int max_depth,
                std::function<void(const std::string&)> report_failure) {
    Lookup l{platform::ElementQuery{std::nullopt, platform::Conditions::by_class(class_name), max_depth}, nullptr,
             class_name + " \"" + fragment + "\"", std::move(report_failure)};
    if (!fragment.empty())
        l.fits = [fragment](const platform::ElementNode& n) { return n.name().find(fragment) != std::string::npos; };
    return l;
}

}  // namespace

std::optional<UiElement> find_control(const UiElement& root, const std::optional<std::string>& class_name,
                                      const std::optional<std::string>& name,
                                      const std::optional<std::string>& automation_id, double timeout,
                                      int max_depth) {
    if (root.is_empty()) return std::nullopt;
    const platform::Conditions conditions{name, class_name, automation_id};
    const Lookup l{platform::ElementQuery{std::nullopt, conditions, max_depth}, nullptr,
                   "control [" + conditions.describe() + "]", console_failure};
    return look_up(root, l, deadline_in(root, timeout));
}

std::optional<UiElement> search_control(const UiElement& root, const platform::Conditions& conditions,
                                        std::optional<platform::ControlType> type, double timeout) {
    if (root.is_empty()) return std::nullopt;
    const platform::SearchDeadline deadline = deadline_in(root, timeout);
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

std::vector<UiElement> search_controls(const UiElement& root, const std::vector<platform::ElementQuery>& lookups,
                                       double timeout) {
    std::vector<UiElement> out;
    if (root.is_empty() || lookups.empty()) return out;
    platform::ElementQuery any;
    any.any_of = lookups;
    try {
        out = root.find_all(any, timeout);
    } catch (const platform::ClientBusy& e) {
        // A busy client is not an absent control.
        std::string what;
        for (const platform::ElementQuery& l : lookups) what += (what.empty() ? "[" : " / [") + l.conditions.describe() + "]";
        throw platform::client_not_answering(what, e);
    } catch (const std::exception& e) {
        console_failure(e.what());
    }
    return out;
}

std::optional<UiElement> found_by(const std::vector<UiElement>& found, const platform::ElementQuery& lookup) {
    for (const UiElement& e : found) {
        try {
            if (lookup.matches(*e.node())) return e;
        } catch (const platform::ElementUnavailable&) {
            // gone since the search
        }
    }
    return std::nullopt;
}

std::optional<UiElement> find_control_by_class(const UiElement& root, const std::string& class_name,
                                               const std::string& name, double timeout, int max_depth) {
    if (root.is_empty()) return std::nullopt;
    return look_up(root, by_class(class_name, name, max_depth, console_failure), deadline_in(root, timeout));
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
    auto stopped = [&] {
        if (!stop.load()) return false;
        if (log) log(flow::kStoppedLine);
        return true;
    };
    if (stopped()) return std::nullopt;
    // The search gives up as soon as the flag is raised; what it found then is not used.
    std::optional<UiElement> found =
        look_up(*root, by_class(class_name, name, max_depth, log_failure), deadline_in(*root, timeout, &stop));
    if (stopped()) return std::nullopt;
    return found;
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

namespace {
SafeClickResult click_failed(const UiElement& item, const std::exception& e) {
    console_line(std::string("❌ 点击异常: ") + e.what());
    console_line("  in safe_click on " + item.describe());
    return {false, 0, 0};
}
}  // namespace

SafeClickResult safe_click(const UiElement& item, const UiElement& visible, long offset_x, long offset_y,
                           ClickButton button, bool prefer_center) {
    platform::Rect v;
    try {
        v = visible.BoundingRectangle();
    } catch (const std::exception& e) {
        return click_failed(item, e);
    }
    return safe_click(item, v, offset_x, offset_y, button, prefer_center);
}

SafeClickResult safe_click(const UiElement& item, const platform::Rect& v, long offset_x, long offset_y,
                           ClickButton button, bool prefer_center) {
    try {
        const platform::Rect r = item.BoundingRectangle();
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
        return click_failed(item, e);
    }
}

}  // namespace korvane::automation
