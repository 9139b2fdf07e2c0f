#include "utils/automation/client_windows.h"

#include <algorithm>
#include <exception>

#include "utils/automation/weixin_surface.h"

namespace korvane::automation {

using platform::ControlType;
using platform::UiElement;

namespace {

const UnaskedWindow* unasked(const UiElement& w) {
    for (const UnaskedWindow& u : kUnaskedWindows)
        if (w.ClassName() == u.class_name && w.Name() == u.name) return &u;
    return nullptr;
}

}  // namespace

int close_unasked_windows(const flow::FlowContext& context, long pid) {
    return close_unasked_windows(context, pid, UiElement::desktop_root(context.desktop).child_elements());
}

int close_unasked_windows(const flow::FlowContext& context, long pid, const std::vector<UiElement>& top_windows) {
    int closed = 0;
    for (const UiElement& w : top_windows) {
        try {
            if (w.ProcessId() != pid) continue;
            const UnaskedWindow* u = unasked(w);
            if (!u) continue;
            // Raised first: the served window, placed always-on-top, may lie over it.
            w.make_topmost(true);
            w.activate();
            w.find_first(ControlType::Button, platform::Conditions::by_name(u->dismiss), 2).click_centre();
            ++closed;
            context.log(std::string("⚠️ 已关闭微信自行弹出的窗口：") + u->name);
        } catch (const std::exception& e) {
            // Gone meanwhile, or its button is covered: the step that meets it says so.
            context.console(std::string("⚠️ 未能关闭微信弹出的窗口: ") + e.what());
        }
    }
    return closed;
}

std::vector<long> signed_out_clients(platform::Desktop& desktop) {
    return signed_out_clients(UiElement::desktop_root(desktop).child_elements());
}

std::vector<long> signed_out_clients(const std::vector<UiElement>& top_windows) {
    std::vector<long> login, main;
    for (const UiElement& w : top_windows) {
        try {
            const std::string cls = w.ClassName();
            if (cls == weixin::kLoginWindowClass) login.push_back(w.ProcessId());
            if (cls == weixin::kMainWindowClass && w.Name() == weixin::kMainWindowName) main.push_back(w.ProcessId());
        } catch (const platform::ElementUnavailable&) {
            // Closing while the list is made.
        }
    }
    std::vector<long> out;
    for (long pid : login)
        if (std::find(main.begin(), main.end(), pid) == main.end() && std::find(out.begin(), out.end(), pid) == out.end())
            out.push_back(pid);
    return out;
}

bool client_in_front(const UiElement& window) {
    platform::Desktop& d = *window.desktop();
    const platform::NativeHandle front = d.foreground_window();
    if (!front) return false;
    return d.top_window_of(front).pid == window.ProcessId();
}

}  // namespace korvane::automation
