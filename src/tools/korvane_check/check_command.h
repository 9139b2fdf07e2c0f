#pragma once
// The command line of korvane-check. Exit codes: 0 the program reads the file without a
// problem, 1 it does not, 2 a usage error.

#include <ostream>
#include <string>
#include <vector>

namespace korvane::check {

int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace korvane::check
