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

namespace korvane::chat {

using platform::UiElement;

// Bounds of the waits that would otherwise never end.
inline constexpr int kMaxTransferWaits = 90;        // × 2 s: a file still "接收中" after 3 minutes
inline constexpr int kMaxMenuScrollAttempts = 20;   // wheel steps looking for the message to right-click

class ChatActions {
public:
    // log receives message-log lines (an empty sink drops them); request_stop_tasks asks the
    // GUI thread to stop the workers and returns at once.
    ChatActions(platform::Desktop& desktop, const std::atomic<bool>& stop, LineSink log,
                std::function<void()> request_stop_tasks = {});

    void set_served_window(const UiElement& window) { served_ = window; }
    const std::optional<UiElement>& served_window() const { return served_; }
    platform::Desktop& desktop() const { return desktop_; }
    const std::atomic<bool>& stop_flag() const { return stop_; }
    void log(const std::string& line) const;
    // Writes the stop answer and reports whether the flag is set.
    bool stopped_with_line() const;

    // Yes when exactly one contact of that name was found and opened; nothing on a stop.
    std::optional<bool> open_chat(const std::string& name);
    void send_message(const std::string& text);
    void send_attachment(const std::string& path, const std::string& name);
    void add_friend_into_group(const std::string& group, const std::string& person);
    // Yes when the dialog's send button was clicked, no without its search box, nothing on a stop.
    std::optional<bool> forward_message(const std::vector<std::string>& groups);
    // Yes once the forward entry of the message's menu was clicked; no when the bounds above
    // ran out; nothing on a stop.
    std::optional<bool> sync_group_messages(const UiElement& message, std::string text);

private:
    UiElement first_main_window() const;
    UiElement served() const;
    void wait(double seconds) const;
    void click_at(long x, long y) const;

    platform::Desktop& desktop_;
    const std::atomic<bool>& stop_;
    LineSink log_;
    std::function<void()> request_stop_tasks_;
    std::optional<UiElement> served_;
};

}  // namespace korvane::chat
