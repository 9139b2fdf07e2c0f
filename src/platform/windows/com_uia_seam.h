#pragma once
// The UI Automation seam on the COM client (IUIAutomation). One instance per COM apartment:
// make it on the thread that uses it, after COM is initialised there.

#include <memory>

#include "platform/windows/uia_seam.h"

namespace korvane::platform::windows {

class ComUiaSeam;

// Creates the client; on failure returns null and the HRESULT in `error`.
std::shared_ptr<ComUiaSeam> make_com_uia_seam(HResult& error);

// Releases every COM object the seam holds; references still alive afterwards are dropped
// without a call into COM, so a node that outlives its thread's apartment cannot crash.
void close_com_uia_seam(ComUiaSeam& seam);

std::shared_ptr<UiaSeam> as_seam(const std::shared_ptr<ComUiaSeam>& seam);

}  // namespace korvane::platform::windows
