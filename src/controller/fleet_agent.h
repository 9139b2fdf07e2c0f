#pragma once
// `korvane --agent`: a PC of the fleet with no window. It reads the fleet's settings, lists the
// running clients with their accounts, and works the shared mass-message queue until it is
// told to stop; its lines go to the sink it is given (the console and the log file).

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/credential_store.h"
#include "platform/ui_element.h"
#include "utils/core/console.h"

namespace korvane::controller {

inline constexpr const char* kFleetConfigFile = "config/fleet.ini";
// The database password's name in the credential store.
inline constexpr const char* kFleetPasswordKey = "fleet_database_password";

struct FleetConfig {
    std::string database;  // libpq connection string, without the password; empty: no fleet
    std::string pc_name;   // empty: the host's name
    std::int64_t claim_timeout_seconds = 60;
};

// The [Fleet] section of the file (database, pc_name, claim_timeout); a missing file or key
// leaves the default. `error` says why the file could not be read.
FleetConfig read_fleet_config(const std::string& path, std::string& error);
// Writes the [Fleet] section into the file (atomic replace), keeping its other sections and
// keys; a file that cannot be read is kept aside first. Throws on failure.
void write_fleet_config(const std::string& path, const FleetConfig& config);
// This PC's name when the settings give none: the host's name.
std::string default_pc_name();

// Works the queue until `stop` is set; the process's exit code.
int run_fleet_agent(platform::Desktop& desktop, platform::CredentialStore& credentials, const std::atomic<bool>& stop,
                    const LineSink& log, const std::string& config_path = kFleetConfigFile);

}  // namespace korvane::controller
