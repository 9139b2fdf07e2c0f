#include "app/app_desktop.h"

#ifdef _WIN32
#include "platform/windows/windows_desktop.h"
#else
#include "sim/demo_scenario.h"
#endif

namespace korvane::app {

namespace {

#ifdef _WIN32
class WindowsAppDesktop final : public AppDesktop {
public:
    explicit WindowsAppDesktop(platform::Clock& clock) : desktop_(platform::windows::make_windows_desktop(clock)) {}
    platform::Desktop& desktop() override { return *desktop_; }
    const char* description() const override { return "UI Automation desktop"; }

private:
    std::unique_ptr<platform::Desktop> desktop_;
};
#else
class SimulatedAppDesktop final : public AppDesktop {
public:
    explicit SimulatedAppDesktop(platform::Clock& clock) : scenario_(clock) {}
    platform::Desktop& desktop() override { return scenario_.desktop(); }
    const char* description() const override {
        return "simulated desktop: no UI Automation on this system, driving two demo WeChat clients";
    }

private:
    sim::DemoScenario scenario_;
};
#endif

}  // namespace

std::unique_ptr<AppDesktop> make_app_desktop(platform::Clock& clock) {
#ifdef _WIN32
    return std::make_unique<WindowsAppDesktop>(clock);
#else
    return std::make_unique<SimulatedAppDesktop>(clock);
#endif
}

}  // namespace korvane::app
