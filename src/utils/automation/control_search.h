#pragma once
// Searching the element tree within time limits, and clicking list items only where their
// list shows them. None of these routines throws but for a client that does not answer.

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_element.h"
#include "utils/core/console.h"

namespace korvane::automation {

using platform::UiElement;

inline constexpr double kDefaultSearchTimeout = 3.0;

// Each lookup below is one search by the desktop (the Windows adapter answers it with one
// provider-side request within a window, one per top-level window from the desktop root),
// never a listing per node. Depths follow the port's rule: 1 is the children alone, any other
// depth the whole subtree. Parts of the tree that cannot be read are passed over; a client
// that does not answer, when nothing was found, throws ClientBusy "微信无响应（…）" (a busy
// client is not an absent control).

// The first element, root itself included, whose given properties equal the conditions
// exactly; nothing when there is none, the root cannot be resolved (written to the console)
// or `timeout` seconds passed.
std::optional<UiElement> find_control(const UiElement& root, const std::optional<std::string>& class_name,
                                      const std::optional<std::string>& name = std::nullopt,
                                      const std::optional<std::string>& automation_id = std::nullopt,
                                      double timeout = kDefaultSearchTimeout, int max_depth = 15);

// The first element below root (root excluded), in tree pre-order, of that type (any: none)
// whose given properties equal the conditions; nothing when there is none, the root has gone,
// or `timeout` seconds passed.
std::optional<UiElement> search_control(const UiElement& root, const platform::Conditions& conditions,
                                        std::optional<platform::ControlType> type = std::nullopt,
                                        double timeout = kDefaultSearchTimeout);

// Several lookups below root (root excluded) answered by one search: every element that
// matches one of them, in tree pre-order; empty when there is none, the root has gone or
// `timeout` seconds passed; a client that does not answer, ClientBusy "微信无响应（…）".
// found_by picks the first answer of one lookup from them.
std::vector<UiElement> search_controls(const UiElement& root, const std::vector<platform::ElementQuery>& lookups,
                                       double timeout = kDefaultSearchTimeout);
std::optional<UiElement> found_by(const std::vector<UiElement>& found, const platform::ElementQuery& lookup);

// As find_control, matching an exact class name and a fragment of the name ("" matches all):
// one search by the class, the names of what it finds tested here.
std::optional<UiElement> find_control_by_class(const UiElement& root, const std::string& class_name,
                                               const std::string& name, double timeout = kDefaultSearchTimeout,
                                               int max_depth = 3);

// The monitoring worker's variant: a raised stop flag ends the search at once and is answered
// with the log line "🔚 微信监控已停止!" and nothing found; failures go to the message log. A
// null root writes the failure line once.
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
// The same against the list's rectangle read already (a list does not move as it scrolls).
SafeClickResult safe_click(const UiElement& item, const platform::Rect& visible, long offset_x = 0, long offset_y = 0,
                           ClickButton button = ClickButton::Left, bool prefer_center = true);

// Floor division, as the click geometry rounds down also for negative coordinates.
inline long floor_div2(long v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

}  // namespace korvane::automation
