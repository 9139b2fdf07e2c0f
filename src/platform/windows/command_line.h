#pragma once
// The command line CreateProcessW takes, quoted so that the started program's argument
// parser (CommandLineToArgvW and the C runtime's) gives back exactly the arguments passed.

#include <string>
#include <vector>

namespace korvane::platform::windows {

std::string quote_argument(const std::string& argument);
std::string build_command_line(const std::string& program, const std::vector<std::string>& args);

}  // namespace korvane::platform::windows
