#pragma once

#include <QString>

namespace korvane::view {

// The main window's style sheet (green buttons and tabs on a light grey window).
QString get_style_sheet();

}  // namespace korvane::view
