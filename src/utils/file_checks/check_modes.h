#pragma once
// The checks of korvane-check, one per kind of file.

#include <string>

#include "utils/file_checks/check_report.h"

namespace korvane::check {

Report check_config(const std::string& path);
Report check_replies(const std::string& path);
Report check_rules(const std::string& path);
Report check_content(const std::string& path);
Report check_csv(const std::string& path);
Report check_tasks(const std::string& path);
Report check_moments(const std::string& path);
Report check_contacts(const std::string& path);
Report check_xlsx(const std::string& path);
Report check_journal(const std::string& path);

// --fix-keys and --dedup: they change files, so they report what they did.
Report fix_moments_keys(const std::string& path);
Report deduplicate_contacts(const std::string& path);

}  // namespace korvane::check
