#include <iostream>
#include <memory>

#include "host/host_desktop.h"
#include "platform/clock.h"
#include "platform/heap_pages.h"
#include "tools/korvane_check/check_command.h"
#include "utils/core/console.h"

int main(int argc, char** argv) {
    // A workbook read is mostly small allocations; large pages spare a page fault per 4 KiB.
    korvane::platform::prefer_large_heap_pages(std::size_t{30} << 20);
    // The stores' own diagnostics go to standard error, so that --json output stays clean.
    korvane::set_console_sink([](const std::string& line) { std::cerr << line << '\n'; });
    std::vector<std::string> args(argv + 1, argv + argc);
    // The desktop the app drives, made only when the surface mode reads it.
    korvane::platform::RealClock clock;
    std::unique_ptr<korvane::host::HostDesktop> desktop;
    const korvane::check::DesktopSource source = [&]() -> korvane::platform::Desktop& {
        if (!desktop) desktop = korvane::host::make_host_desktop(clock);
        return desktop->desktop();
    };
    return korvane::check::run_check(args, std::cout, std::cerr, source);
}
