#pragma once
// The command line of korvane-check. Exit codes: 0 the program reads the file without a
// problem, 1 it does not, 2 a usage error.

#include <ostream>
#include <string>
#include <vector>

#include "tools/korvane_check/check_surface.h"

namespace korvane::check {

// `desktop` gives the desktop the surface mode reads.
int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const DesktopSource& desktop = {});

}  // namespace korvane::check
