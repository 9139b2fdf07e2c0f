#pragma once
// The tool's own identity: its version and the title of its main window, which the window
// routines look up on the desktop like any other window.

namespace korvane {

inline constexpr const char* kCurrentVersion = "v1.1.9";
inline constexpr const char* kMainWindowTitle = "Korvane 微信自动化工具 v1.1.9";

}  // namespace korvane
