#include "host/host_desktop.h"

#ifdef _WIN32
#include "platform/windows/windows_desktop.h"
#else
#include "sim/demo_scenario.h"
#endif

namespace korvane::host {

namespace {

#ifdef _WIN32
class WindowsHostDesktop final : public HostDesktop {
public:
    explicit WindowsHostDesktop(platform::Clock& clock) : desktop_(platform::windows::make_windows_desktop(clock)) {}
    platform::Desktop& desktop() override { return *desktop_; }
    const char* description() const override { return "UI Automation desktop"; }

private:
    std::unique_ptr<platform::Desktop> desktop_;
};
#else
class SimulatedHostDesktop final : public HostDesktop {
public:
    SimulatedHostDesktop(platform::Clock& clock, const DemoSetup& demo)
        : scenario_(clock, options(demo)) {}
    platform::Desktop& desktop() override { return scenario_.desktop(); }
    const char* description() const override {
        return "simulated desktop: no UI Automation on this system, driving two demo WeChat clients";
    }

private:
    static sim::DemoOptions options(const DemoSetup& demo) {
        sim::DemoOptions o;
        o.first_account = demo.first_account;
        o.history_folder = demo.history_folder;
        o.power_cut_after_sends = demo.power_cut_after_sends;
        if (demo.fault_every_seconds > 0) {
            sim::FaultPlan plan;
            plan.every_seconds = demo.fault_every_seconds;
            plan.seed = demo.fault_seed;
            o.faults = plan;
        }
        return o;
    }
    sim::DemoScenario scenario_;
};
#endif

}  // namespace

std::unique_ptr<HostDesktop> make_host_desktop(platform::Clock& clock, const DemoSetup& demo) {
#ifdef _WIN32
    (void)demo;
    return std::make_unique<WindowsHostDesktop>(clock);
#else
    return std::make_unique<SimulatedHostDesktop>(clock, demo);
#endif
}

}  // namespace korvane::host
