#pragma once
// korvane-check surface: the surface check on the desktop (or on a dump), printed.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui_element.h"

namespace korvane::check {

// Gives the desktop to read; asked only when the check needs it.
using DesktopSource = std::function<platform::Desktop&()>;

// Options after the mode: --json, --dump FILE, --depth N, --from DUMP. Exit code 0 when
// every identifier on screen is present, 1 when one is missing or no client is there, 2 on a
// usage error.
int run_surface(const std::vector<std::string>& options, const DesktopSource& desktop, std::ostream& out,
                std::ostream& err);

}  // namespace korvane::check
