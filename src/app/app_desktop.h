#pragma once
// The desktop the app drives: the Windows adapter on Windows; elsewhere, where there is no
// UI Automation, the simulated desktop with two demo chat clients.

#include <memory>

#include "platform/clock.h"
#include "platform/ui_element.h"

namespace korvane::app {

class AppDesktop {
public:
    virtual ~AppDesktop() = default;
    virtual platform::Desktop& desktop() = 0;
    // One line for the console saying which desktop this is.
    virtual const char* description() const = 0;
};

std::unique_ptr<AppDesktop> make_app_desktop(platform::Clock& clock);

}  // namespace korvane::app
