#pragma once
// The identifiers each flow finds the client's controls by, in one table read by the surface
// check. Every entry is built from the constants the flows themselves use, so a renamed
// constant changes the flow and the check together.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui_element.h"

namespace korvane::monitoring {
struct MonitorSteps;
}  // namespace korvane::monitoring

namespace korvane::surface {

// When a control can be seen on a running, logged-in client.
enum class Shown {
    Always,      // whenever the main window is up
    WhileOpen,   // while the operator has something open (a chat, the Moments window)
    AfterClick,  // only after a click or typing the flows make (dialogs, pop-ups, menus)
};

// One way a flow looks the control up. Conditions compare exactly; name_part instead
// matches a fragment of the name.
struct Find {
    std::optional<platform::ControlType> type;
    platform::Conditions conditions;
    std::optional<std::string> name_part;

    std::string describe() const;
    // What it looks for in the operator's words: "输入框“搜索”", "名字含“张三”的控件".
    std::string in_words() const;
};

// A state of the client in which some controls show, and what brings it about.
struct SurfaceView {
    std::string key;
    Shown shown = Shown::Always;
    std::string how;         // "open a chat", "a click on 发送文件"
    std::string implied_by;  // another view whose showing means this one shows too
};

struct SurfaceItem {
    std::string key;
    std::string label;
    std::vector<Find> finds;  // alternatives, in the order the flow tries them
    std::string within;       // key of the item it lies in; empty: anywhere in the client's windows
    std::string view;         // key of its view
    bool anchor = false;      // seen, it shows that its view is on screen
    std::vector<std::string> flows;
};

const std::vector<SurfaceView>& surface_views();
// In an order where an item comes after the item it lies in. Monitoring's features add the
// flows they are reported under to the items their steps name (monitor_steps.h).
const std::vector<SurfaceItem>& surface_items();
// The table with the flows of these steps; a step naming an item the table lacks is a
// programming error (std::logic_error).
std::vector<SurfaceItem> surface_items_with(const monitoring::MonitorSteps& steps);
// The flows the items name, in the order reports list them.
std::vector<std::string> surface_flows(const std::vector<SurfaceItem>& items = surface_items());
const SurfaceView& view_of(const SurfaceItem& item);

}  // namespace korvane::surface
