#pragma once
// What both ways of collecting Moments posts share: the settings they need (the database and
// the image folder, asked for with a warning box), the image folder made ready, and what a
// collection gives back.

#include <string>

#include "utils/flow/flow_context.h"

namespace korvane::moments {

// A post written to the database by a collection; all empty when none was.
struct CollectedPost {
    std::string text;
    std::string image_paths;
    std::string key;
    bool empty() const { return key.empty(); }
};

inline constexpr const char* kCollectionWarningTitle = "提醒";

// Whether circle_database and image_save (and a target, when one is asked for) are filled in;
// when not, shows the warning box and waits until the operator closed it.
bool collection_settings_present(flow::FlowContext& ctx, const std::string* target = nullptr);

// The image folder of the settings as an absolute path, created with its parents if missing.
std::string ready_image_folder(flow::FlowContext& ctx);

// The trimmed circle_database setting.
std::string circle_database_path(const flow::FlowContext& ctx);

// The replacement pairs of 内容替换 when its box is ticked; empty (nothing replaced) otherwise.
std::string text_replacement(const flow::FlowContext& ctx);

// The line that ends a collection after its window was closed.
std::string collection_done_line(const flow::FlowContext& ctx);

}  // namespace korvane::moments
