#include "utils/automation/weixin_surface.h"

namespace korvane::weixin {

using platform::ControlType;
using platform::UiElement;

UiElement make_weixin_win_handle(platform::Desktop& desktop) {
    platform::Conditions c;
    c.name = kMainWindowName;
    return UiElement::desktop_root(desktop).find_first(ControlType::Window, c);
}

std::vector<UiElement> main_windows(platform::Desktop& desktop) {
    return main_windows(UiElement::desktop_root(desktop).child_elements());
}

std::vector<UiElement> main_windows(const std::vector<UiElement>& top_windows) {
    std::vector<UiElement> out;
    for (const UiElement& w : top_windows) {
        try {
            if (w.ClassName() == kMainWindowClass && w.Name() == kMainWindowName) out.push_back(w);
        } catch (const platform::ElementUnavailable&) {
            // A window closing while the list is made is simply not served.
        }
    }
    return out;
}

std::optional<UiElement> first_main_window(platform::Desktop& desktop) {
    for (const UiElement& w : UiElement::desktop_root(desktop).child_elements()) {
        try {
            // A signed-out client's login window carries the same name and is no main window.
            if (w.GetControlType() == ControlType::Window && w.Name() == kMainWindowName &&
                w.ClassName() != kLoginWindowClass)
                return w;
        } catch (const platform::ElementUnavailable&) {
        }
    }
    return std::nullopt;
}

}  // namespace korvane::weixin
