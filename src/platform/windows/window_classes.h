#pragma once
// The UI Automation control type of a plain Win32 window, judged from its class and style
// as UI Automation's own Win32 proxies do, for the element tree made of windows.

#include <string>

namespace korvane::platform::windows {

// class_name: the window class (any case); style: GWL_STYLE; top_level: a child of the desktop.
int control_type_id_for_window(const std::string& class_name, unsigned long style, bool top_level);

}  // namespace korvane::platform::windows
