#pragma once
// The desktop this machine offers the app and korvane-check: the Windows adapter on Windows;
// elsewhere, where there is no UI Automation, the simulated desktop with two demo chat clients.

#include <memory>

#include "platform/clock.h"
#include "platform/ui_element.h"

namespace korvane::host {

class HostDesktop {
public:
    virtual ~HostDesktop() = default;
    virtual platform::Desktop& desktop() = 0;
    // One line for the console saying which desktop this is.
    virtual const char* description() const = 0;
};

std::unique_ptr<HostDesktop> make_host_desktop(platform::Clock& clock);

}  // namespace korvane::host
