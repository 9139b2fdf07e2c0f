#include "utils/automation/window_routines.h"

#include "platform/clock.h"
#include "utils/automation/weixin_surface.h"
#include "utils/core/app_identity.h"
#include "utils/core/console.h"

namespace korvane::automation {

using platform::ControlType;

namespace {
constexpr unsigned kEnglishUnitedStates = 0x0409;

// Top-level windows in desktop order; one that vanishes while read is passed over.
template <typename Pred>
std::optional<UiElement> first_top_window(Desktop& desktop, Pred pred) {
    for (const UiElement& w : UiElement::desktop_root(desktop).child_elements()) {
        try {
            if (w.GetControlType() == ControlType::Window && pred(w.Name())) return w;
        } catch (const platform::ElementUnavailable&) {
        }
    }
    return std::nullopt;
}
}  // namespace

void set_windows_position(Desktop& desktop, long x, long y, long width, long height, const std::string& title) {
    auto target = first_top_window(desktop, [&](const std::string& name) { return name == title; });
    if (!target) {
        console_line("⚠️ 没有找到标题为 " + title + " 的窗口");
        return;
    }
    desktop.move_window(target->NativeWindowHandle(), x, y, width, height);
}

void set_control_position(const UiElement* element, long x, long y, long width, long height) {
    if (!element || element->is_empty()) {
        console_line("⚠️ 无效的窗口控件");
        return;
    }
    element->desktop()->move_window(element->NativeWindowHandle(), x, y, width, height);
}

std::optional<UiElement> window_of_process(Desktop& desktop, long pid, const std::string& name) {
    for (const UiElement& w : UiElement::desktop_root(desktop).child_elements()) {
        try {
            if (w.GetControlType() == platform::ControlType::Window && w.Name() == name && w.ProcessId() == pid)
                return w;
        } catch (const platform::ElementUnavailable&) {
            // a window closing meanwhile
        }
    }
    return std::nullopt;
}

std::optional<UiElement> popup_at(Desktop& desktop, long pid, platform::Point point, const UiElement& except) {
    for (const UiElement& w : UiElement::desktop_root(desktop).child_elements()) {
        try {
            if (w.ProcessId() != pid || w.same_element(except)) continue;
            if (w.BoundingRectangle().contains(point.x, point.y)) return w;
        } catch (const platform::ElementUnavailable&) {
            // a window closing meanwhile
        }
    }
    return std::nullopt;
}

bool menu_at(const UiElement& window, platform::Point point) {
    if (popup_at(*window.desktop(), window.ProcessId(), point, window)) return true;
    const UiElement menu = window.find_first(platform::ControlType::Menu, {});
    try {
        return menu.wait_exists(0, 0) && menu.BoundingRectangle().contains(point.x, point.y);
    } catch (const platform::ElementUnavailable&) {
        return false;  // closed meanwhile
    }
}

void click_in_client(const UiElement& window, platform::Point point, platform::MouseButton button) {
    // The window itself on top at the point, as the system tells without asking the client:
    // it takes the click, and no listing of the desktop's windows is needed.
    const platform::NativeHandle own = window.NativeWindowHandle();
    if (own && window.desktop()->window_at(point).window == own) {
        window.click_at(point, button);
        return;
    }
    const long pid = window.ProcessId();
    for (const UiElement& w : UiElement::desktop_root(*window.desktop()).child_elements()) {
        try {
            if (w.ProcessId() != pid || !w.BoundingRectangle().contains(point.x, point.y)) continue;
        } catch (const platform::ElementUnavailable&) {
            continue;  // a window closing meanwhile
        }
        w.click_at(point, button);
        return;
    }
    window.click_at(point, button);
}

void bring_window_to_front(const UiElement& window) {
    try {
        // A pending window is waited for; one found already is raised at once, and asked
        // whether it is still there only when raising it fails.
        if (window.is_pending() && !window.wait_exists(1.0, 0.5)) return;
        window.make_topmost(true);
        window.activate();
        window.focus();
        console_line("✅ " + window.Name() + " 窗口已置顶");
    } catch (const std::exception& e) {
        // A window closed meanwhile is passed over without a word, as one that never showed.
        bool there = true;
        try {
            there = window.wait_exists(0, 0);
        } catch (const std::exception&) {
            // not answering: it is there
        }
        if (there) console_line(std::string("❌ 错误：") + e.what());
    }
}

void scroll_screen(const UiElement& element, const std::string& direction, int pages, const std::string& method) {
    element.focus();
    Desktop& desktop = *element.desktop();
    for (int i = 0; i < pages; ++i) {
        if (method == "key") {
            if (direction == "up") element.send_key(platform::Key::PageDown);
            if (direction == "down") element.send_key(platform::Key::PageUp);
        } else if (method == "mouse") {
            if (direction == "down") desktop.wheel(50);
            if (direction == "up") desktop.wheel(-50);
        } else {
            console_line("⚠️ 不支持的滚动方式: " + method);
            return;
        }
    }
}

bool set_english_input(Desktop& desktop) {
    const bool posted = desktop.post_input_language_request(desktop.foreground_window(), kEnglishUnitedStates);
    desktop.clock().sleep(0.1);
    return posted;
}

bool is_weixin_running(Desktop& desktop) {
    auto found = first_top_window(desktop, [](const std::string& name) {
        return !name.empty() && name.find(weixin::kMainWindowName) != std::string::npos;
    });
    if (!found) return false;
    bring_window_to_front(*found);
    return true;
}

void check_and_launch_weixin(Desktop& desktop, const UiElement& weixin_win) {
    console_line("检查微信是否运行中...");
    if (!is_weixin_running(desktop)) console_line("微信未运行，请先手动启动微信...");
    bring_window_to_front(weixin_win);
    const auto& p = weixin::kStartupPlacement;
    set_windows_position(desktop, p.left, p.top, p.width(), p.height(), weixin::kMainWindowName);
    const auto& t = weixin::kToolStartupPlacement;
    set_windows_position(desktop, t.left, t.top, t.width(), t.height(), kMainWindowTitle);
}

}  // namespace korvane::automation
