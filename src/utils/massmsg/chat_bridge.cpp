#include "utils/massmsg/chat_bridge.h"

#include <memory>

#include "utils/chat/chat_actions.h"

namespace korvane::massmsg {

namespace {

struct QuietChat {
    explicit QuietChat(const flow::FlowContext& run)
        : context(run.desktop, run.settings, run.stop_flag, LineSink{}, {}, run.console_sink), actions(context) {}
    flow::FlowContext context;
    chat::ChatActions actions;
};

}  // namespace

ChatBridge chat_bridge(const flow::FlowContext& run) {
    const auto chat = std::make_shared<QuietChat>(run);
    ChatBridge bridge;
    bridge.open_chat = [chat](const std::string& name) { return chat->actions.open_chat(name); };
    bridge.send_message = [chat](const std::string& text) { chat->actions.send_message(text); };
    bridge.send_attachment = [chat](const std::string& path, const std::string& name) {
        chat->actions.send_attachment(path, name);
    };
    bridge.last_messages = [chat](int count) { return chat->actions.last_messages(count); };
    return bridge;
}

}  // namespace korvane::massmsg
