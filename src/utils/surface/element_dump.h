#pragma once
// The element trees of the clients' windows as a JSON document an operator can send with a
// bug report, and back: loaded onto the in-memory desktop it reproduces what they saw.

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/memory/memory_desktop.h"
#include "utils/surface/surface_check.h"

namespace korvane::surface {

// The document could not be read as a dump; the message says where.
class DumpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string dump_text(const std::vector<ClientSnapshot>& clients, int max_depth);
std::vector<ClientSnapshot> parse_dump(const std::string& text);

// Writes the dump atomically; false with `error` set when the file cannot be written.
bool write_dump(const std::string& path, const std::vector<ClientSnapshot>& clients, int max_depth,
                std::string& error);

// Opens every client of the dump on the desktop: its process (the client's program) and
// its windows, front first, above the windows already there.
void load_dump(platform::memory::MemoryDesktop& desktop, const std::vector<ClientSnapshot>& clients);

}  // namespace korvane::surface
