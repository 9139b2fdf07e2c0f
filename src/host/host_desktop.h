#pragma once
// The desktop this machine offers the app and korvane-check: the Windows adapter on Windows;
// elsewhere, where there is no UI Automation, the simulated desktop with two demo chat clients.

#include <memory>
#include <string>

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

// How the simulated demo desktop is set up (ignored where the real desktop is driven).
struct DemoSetup {
    int first_account = 0;      // the demo account of the first client
    std::string history_folder;  // where the clients keep what they sent; empty: memory only
    int power_cut_after_sends = 0;
    // The demo clients misbehave (update prompts, restarts, sign-outs, …), one fault this
    // many seconds apart; 0: never.
    double fault_every_seconds = 0;
    unsigned fault_seed = 1;
};

std::unique_ptr<HostDesktop> make_host_desktop(platform::Clock& clock, const DemoSetup& demo = {});

}  // namespace korvane::host
