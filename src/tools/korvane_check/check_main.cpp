#include <iostream>

#include "tools/korvane_check/check_command.h"
#include "utils/core/console.h"

int main(int argc, char** argv) {
    // The stores' own diagnostics go to standard error, so that --json output stays clean.
    korvane::set_console_sink([](const std::string& line) { std::cerr << line << '\n'; });
    std::vector<std::string> args(argv + 1, argv + argc);
    return korvane::check::run_check(args, std::cout, std::cerr);
}
