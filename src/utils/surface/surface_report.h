#pragma once
// The surface check's findings as an operator reads them, and as data.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "utils/surface/surface_check.h"

namespace korvane::surface {

// The report: the clients and their windows, one line per identifier and client, one line
// per flow, then the verdict.
std::vector<std::string> report_lines(const SurfaceReport& report);

// The same findings as data.
nlohmann::ordered_json report_json(const SurfaceReport& report);

}  // namespace korvane::surface
