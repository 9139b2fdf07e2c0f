#pragma once
// The contact tag export: opens the contacts manager "通讯录管理" from the contacts view,
// unfolds the tag section of its filter list, scrolls until three steps in a row show no new
// tag, writes the names to "exports/通讯录标签导出_{account}.csv" and closes the manager.

#include "platform/ui_element.h"
#include "utils/flow/flow_context.h"

namespace korvane::contacts {

inline constexpr const char* kFilterListClass = "mmui::ContactsManagerControlView";
inline constexpr const char* kTagCellClass = "mmui::ContactsManagerControlLabelCell";
inline constexpr int kQuietStepsAtEnd = 3;

// False when the stop flag ended it.
bool export_contact_tags(const flow::FlowContext& ctx, const platform::UiElement& window);

}  // namespace korvane::contacts
