#include "utils/massmsg/chat_bridge.h"

#include <memory>

#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/chat/chat_actions.h"

namespace korvane::massmsg {

namespace {

struct QuietChat {
    explicit QuietChat(const flow::FlowContext& run)
        : context(run.desktop, run.settings, run.stop_flag, LineSink{}, {}, run.console_sink), actions(context) {}
    flow::FlowContext context;
    chat::ChatActions actions;
};

// The main window of that process, or an empty element when it has none.
platform::UiElement main_window_of(platform::Desktop& desktop, long pid) {
    for (const platform::UiElement& w : platform::UiElement::desktop_root(desktop).child_elements())
        if (w.ClassName() == weixin::kMainWindowClass && w.Name() == weixin::kMainWindowName && w.ProcessId() == pid)
            return w;
    return {};
}

}  // namespace

ChatBridge chat_bridge(const flow::FlowContext& run, AccountProcesses accounts) {
    const auto chat = std::make_shared<QuietChat>(run);
    ChatBridge bridge;
    bridge.open_chat = [chat](const std::string& name) { return chat->actions.open_chat(name); };
    bridge.send_message = [chat](const std::string& text) { chat->actions.send_message(text); };
    bridge.send_attachment = [chat](const std::string& path, const std::string& name) {
        chat->actions.send_attachment(path, name);
    };
    bridge.last_messages = [chat](int count) { return chat->actions.last_messages(count); };
    bridge.serve = [chat, accounts = std::move(accounts)](const std::string& account) {
        const auto it = accounts.find(account);
        if (it == accounts.end()) return false;
        const platform::UiElement window = main_window_of(chat->context.desktop, it->second);
        if (window.is_empty()) return false;
        // The chat is opened in the front main window.
        automation::bring_window_to_front(window);
        chat->context.served_window = window;
        return true;
    };
    return bridge;
}

}  // namespace korvane::massmsg
