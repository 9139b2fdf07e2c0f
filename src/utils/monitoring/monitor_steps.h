#pragma once
// Monitoring's features, each declared once: the check box that switches it on, the line a
// pass writes when it is off, the files it reads (checked when 开始 is pressed), the controls
// of the client it looks for (the surface check), and its body. The loop, the start-up check
// of the files and the surface check all read this list.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui_element.h"
#include "utils/flow/flow_context.h"
#include "utils/monitoring/fast_task.h"
#include "utils/flow/step_outcome.h"
#include "utils/settings/setting_keys.h"

namespace korvane::monitoring {

using flow::StepOutcome;

enum class Cadence { Fast, Slow };

// What kind of file a feature reads, so that it is checked as the feature reads it.
enum class FileKind { Replies, Rules, Moments, ImageFolder };

struct StepFile {
    std::string what;                   // "回复模板", "朋友圈数据文件", ...
    const settings::Text* path;         // the setting that holds its path
    FileKind kind;
};

// A step's body: runs when its setting is on, with the served window set. window_counter is
// the tick's window counter: the fast task clicks the chat-list button only while it is below
// 3, and sets it back to 0 when it finds an unread chat.
using StepBody = std::function<StepOutcome(flow::FlowContext&, const platform::UiElement& window, int& window_counter)>;

struct MonitorStep {
    Cadence cadence = Cadence::Slow;
    const settings::Flag* setting = nullptr;
    std::string label;     // the feature's label on its tab
    std::string off_line;  // written when the setting is off; empty: nothing
    std::vector<StepFile> files;
    std::string surface_flow;           // the flow the surface check reports it under
    std::vector<std::string> surface;   // keys of the surface table's items it looks for
    StepBody body;                      // empty: the step does only the common first steps
};

// The steps in the order a pass runs them.
struct MonitorSteps {
    std::vector<MonitorStep> steps;

    // The step a check box switches; a box without a step is a programming error.
    MonitorStep& at(const settings::Flag& setting);
    const MonitorStep& at(const settings::Flag& setting) const;
};

// Monitoring's features with their bodies. random draws the group-sync pauses and the posting
// gaps; empty: a generator seeded from the system.
MonitorSteps standard_steps(UniformInt random = {});

}  // namespace korvane::monitoring
