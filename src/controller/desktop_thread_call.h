#pragma once
// GUI actions that read or drive the clients (the surface check, publishing one row of the
// Moments table) do their desktop work here: on a thread of their own, inside that thread's
// platform scope. The GUI thread must not read the desktop tree (on Windows it owns windows
// and lives in a single-threaded apartment, where the adapter refuses every read).

#include <functional>

#include "platform/ui_element.h"

namespace korvane::controller {

// Runs `work` on a new thread that has entered `desktop`, and returns when it is done. The
// caller's thread keeps painting and delivering queued signals meanwhile, but takes no user
// input, so the action cannot be started again inside itself. An exception of `work` is
// thrown again here.
void call_on_desktop_thread(platform::Desktop& desktop, const std::function<void()>& work);

}  // namespace korvane::controller
