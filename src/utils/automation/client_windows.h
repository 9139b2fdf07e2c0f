#pragma once
// The client's windows that the flows did not ask for: dialogs it opens by itself (an update
// prompt, the network banner, the file-transfer window), which are closed by the button that
// changes nothing, and the login window a logged-out client shows instead of its main window.

#include <string>
#include <vector>

#include "platform/ui_element.h"
#include "utils/flow/flow_context.h"

namespace korvane::automation {

struct UnaskedWindow {
    const char* class_name;
    const char* name;
    const char* dismiss;  // the button that closes it without acting
};

// Never the update prompt's "立即更新": it would end the client.
inline constexpr UnaskedWindow kUnaskedWindows[] = {
    {"mmui::UpdateWindow", "微信更新", "以后再说"},
    {"mmui::NetworkTipWindow", "网络连接已断开", "关闭"},
    {"mmui::FileTransferWindow", "文件传输", "关闭"},
};

// Closes the unasked windows of this client process, each with the line
// "⚠️ 已关闭微信自行弹出的窗口：{name}"; how many were closed. A window that cannot be closed
// (its button refused) is left with a console line; the caller's step goes on regardless.
int close_unasked_windows(const flow::FlowContext& context, long pid);
// The same among top-level windows listed just now.
int close_unasked_windows(const flow::FlowContext& context, long pid,
                          const std::vector<platform::UiElement>& top_windows);

// The client processes that show the login window and no main window: signed out.
std::vector<long> signed_out_clients(platform::Desktop& desktop);
// The same among top-level windows listed once.
std::vector<long> signed_out_clients(const std::vector<platform::UiElement>& top_windows);

// Whether the foreground window belongs to this window's process (the client is where keys
// would reach it).
bool client_in_front(const platform::UiElement& window);

}  // namespace korvane::automation
