#pragma once
// Searching the element tree within depth and time limits, and clicking list items only
// where their list shows them. None of these routines throws.

#include <atomic>
#include <optional>
#include <string>

#include "platform/ui_element.h"
#include "utils/core/console.h"

namespace korvane::automation {

using platform::UiElement;

inline constexpr double kDefaultSearchTimeout = 3.0;

// Depth-first search from root (root itself included) for the first element whose given
// properties equal the conditions exactly. Nodes below max_depth, and every node entered
// after `timeout` seconds, yield nothing.
std::optional<UiElement> find_control(const UiElement& root, const std::optional<std::string>& class_name,
                                      const std::optional<std::string>& name = std::nullopt,
                                      const std::optional<std::string>& automation_id = std::nullopt,
                                      double timeout = kDefaultSearchTimeout, int max_depth = 15);

// One search by the desktop below root (root excluded) for the first element, in tree
// pre-order, of that type (any: none) whose given properties equal the conditions; nothing
// when there is none, the root has gone, or `timeout` seconds passed. The Windows adapter
// answers it with one provider-side request, where the walks above list every node they
// enter; it has no depth bound (a provider searches the children or the whole subtree).
std::optional<UiElement> search_control(const UiElement& root, const platform::Conditions& conditions,
                                        std::optional<platform::ControlType> type = std::nullopt,
                                        double timeout = kDefaultSearchTimeout);

// The same walk matching an exact class name and a fragment of the name ("" matches all).
std::optional<UiElement> find_control_by_class(const UiElement& root, const std::string& class_name,
                                               const std::string& name, double timeout = kDefaultSearchTimeout,
                                               int max_depth = 3);

// The monitoring worker's variant: tests the stop flag before each child, answering a stop
// with the log line "🔚 微信监控已停止!" at every level still open, and reports unreadable
// nodes in the message log. A null root writes the failure line once.
std::optional<UiElement> find_control_by_class_stoppable(const UiElement* root, const std::string& class_name,
                                                         const std::string& name, const std::atomic<bool>& stop,
                                                         const LineSink& log,
                                                         double timeout = kDefaultSearchTimeout, int max_depth = 3);

struct PointF {
    double x = 0;
    double y = 0;
};

// The centre of the element's rectangle (halves kept), or its top-left corner.
PointF get_control_coordinate(const UiElement& element, bool upper_left = false);

// Where a point lies against the usable band of a window (30 px below its top):
// 1 inside, 2 at or below the bottom band, 3 at or above the top band, 0 for an item not
// laid out or a failed test, nothing for a point beside the window between the bands.
enum ZoneCode { kZoneFailed = 0, kZoneInside = 1, kZoneBelow = 2, kZoneAbove = 3 };
std::optional<int> is_click_within_window(const UiElement& window, const UiElement* item, long click_x = 0,
                                          long click_y = 0);

enum class ClickButton { Left, Right, NoClick };

struct SafeClickResult {
    bool done = false;
    long x = 0;
    long y = 0;
    bool operator==(const SafeClickResult& o) const { return done == o.done && x == o.x && y == o.y; }
};

// Clicks an item of a scrolling list only if it lies inside the list's visible band (40 px
// below the list's top to its bottom, narrowed by offset_y at both ends).
SafeClickResult safe_click(const UiElement& item, const UiElement& visible, long offset_x = 0, long offset_y = 0,
                           ClickButton button = ClickButton::Left, bool prefer_center = true);

// Floor division, as the click geometry rounds down also for negative coordinates.
inline long floor_div2(long v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace korvane::automation
