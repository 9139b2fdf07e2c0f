#pragma once
// The element tree made of Win32 windows, behind the same seam as the UI Automation client:
// the desktop window, the visible top-level windows in z-order, their visible child
// controls. Name is the window text, AutomationId a child's control ID (as UI Automation
// reports it for Win32 controls), the Value pattern is WM_SETTEXT on edits. For systems
// without a UI Automation client (Wine); it sees no windowless content.

#include <memory>

#include "platform/windows/uia_seam.h"

namespace korvane::platform::windows {

std::shared_ptr<UiaSeam> make_win32_window_seam();

}  // namespace korvane::platform::windows
