#pragma once
// The chat actions of the monitoring worker: open a chat by name, send a text or a file,
// invite a person into a group, open a message's forward dialog and forward it to groups.
// open_chat, send_message and send_attachment act in the first main window on the desktop;
// the others look their controls up in the served window.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_element.h"
#include "utils/core/console.h"
#include "utils/flow/flow_context.h"

namespace korvane::chat {

using platform::UiElement;

// Bounds of the waits that would otherwise never end.
inline constexpr int kMaxTransferWaits = 90;        // × 2 s: a file still "接收中" after 3 minutes
inline constexpr int kMaxMenuScrollAttempts = 20;   // wheel steps looking for the message to right-click

class ChatActions {
public:
    // Works in the context's desktop, with its stop flag, sinks and served window.
    explicit ChatActions(flow::FlowContext& context) : ctx_(context) {}

    void set_served_window(const UiElement& window) { ctx_.served_window = window; }
    const UiElement& served_window() const { return ctx_.served_window; }
    flow::FlowContext& context() const { return ctx_; }
    platform::Desktop& desktop() const { return ctx_.desktop; }
    const std::atomic<bool>& stop_flag() const { return ctx_.stop_flag; }
    void log(const std::string& line) const { ctx_.log(line); }
    // Writes the stop answer and reports whether the flag is set.
    bool stopped_with_line() const { return ctx_.stopped_with_line(); }

    // Yes when exactly one contact of that name was found and opened; nothing on a stop before
    // it began. A stop while it searches throws flow::Stopped: no chat half found is written to.
    std::optional<bool> open_chat(const std::string& name);
    void send_message(const std::string& text);
    void send_attachment(const std::string& path, const std::string& name);
    // The names of the open chat's newest `count` messages, oldest first, time separators
    // left out; read only, nothing clicked. A chat just opened is read once the client has
    // drawn its messages (up to 2 s; a chat without messages answers empty then).
    std::vector<std::string> last_messages(int count);
    void add_friend_into_group(const std::string& group, const std::string& person);
    // Yes when the dialog's send button was clicked for the groups found; no without its search
    // box or when no group was found (the dialog is then closed); nothing on a stop.
    std::optional<bool> forward_message(const std::vector<std::string>& groups);
    // Yes once the forward entry of the message's menu was clicked; no when the bounds above
    // ran out; nothing on a stop.
    std::optional<bool> sync_group_messages(const UiElement& message, std::string text);

private:
    // The served window; without one, the first main window.
    UiElement chat_window() const;
    UiElement served() const;
    void wait(double seconds) const { ctx_.wait(seconds); }
    void click_at(long x, long y) const;
    void dismiss_forward_dialog() const;
    // The search results of W once they have settled; throws ElementNotFound when no result
    // list showed in time.
    std::vector<UiElement> settled_search_results(const UiElement& w) const;

    flow::FlowContext& ctx_;
};

}  // namespace korvane::chat
