#include "utils/contacts/tag_export.h"

#include <set>

#include "utils/automation/control_search.h"
#include "utils/automation/window_routines.h"
#include "utils/contacts/contact_export.h"
#include "utils/contacts/contacts_view.h"
#include "utils/contacts/tag_csv.h"
#include "utils/core/utf8.h"
#include "utils/flow/retry.h"
#include "utils/settings/setting_keys.h"

namespace korvane::contacts {

using platform::ControlType;
using platform::UiElement;

namespace {

constexpr double kSectionWait = 1.0;
// A page key's turn: the client draws the next page after its time. At the end of the list
// nothing changes and the whole wait passes, as the fixed 0.6 s did after every step.
constexpr double kScrollWait = 0.6;

std::optional<UiElement> tag_item(const UiElement& filter) {
    return automation::find_control(filter, std::nullopt, std::string("标签"));
}

std::vector<std::string> row_names(const std::vector<UiElement>& rows) {
    std::vector<std::string> out;
    for (const UiElement& row : rows) out.push_back(row.Name() + "\n" + row.ClassName());
    return out;
}

bool has_tag_cells(const UiElement& filter) {
    for (const UiElement& child : filter.child_elements())
        if (child.ClassName() == kTagCellClass) return true;
    return false;
}

// The tag section unfolded (its cells show) or folded again, up to the 1 s once waited.
void wait_for_section(const flow::FlowContext& ctx, const UiElement& filter, bool unfolded) {
    flow::retry_until(ctx.clock(), kSectionWait, flow::kSettlePoll, &ctx.stop_flag,
                      [&] { return has_tag_cells(filter) == unfolded; });
}

}  // namespace

namespace {
bool read_contact_tags(const flow::FlowContext& ctx, const UiElement& window);
}  // namespace

bool export_contact_tags(const flow::FlowContext& ctx, const UiElement& window) {
    try {
        return read_contact_tags(ctx, window);
    } catch (const flow::Stopped&) {
        ctx.log(flow::kStoppedLine);
        return false;
    }
}

namespace {
bool read_contact_tags(const flow::FlowContext& ctx, const UiElement& window) {
    open_contacts_manager(ctx, window);
    const UiElement manager = UiElement::desktop_root(ctx.desktop)
                                  .find_first(ControlType::Window, platform::Conditions::by_name(kManagerWindowName), 1);
    automation::bring_window_to_front(manager);

    const auto filter = automation::find_control(manager, std::string(kFilterListClass));
    if (!filter) {
        ctx.log("❌ 未找到标签筛选区域");
        return true;
    }
    if (!has_tag_cells(*filter)) {
        const auto item = tag_item(*filter);
        if (!item) {
            ctx.log("❌ 未找到“标签”按钮");
            return true;
        }
        item->click_centre();
        wait_for_section(ctx, *filter, true);
    }

    std::set<std::string> seen;
    int quiet = 0;
    int scrolls = 0;
    std::vector<UiElement> rows = filter->child_elements();
    while (quiet < kQuietStepsAtEnd) {
        bool added = false;
        for (const UiElement& child : rows) {
            if (ctx.stopped_with_line()) return false;
            if (child.ClassName() != kTagCellClass) continue;
            const std::string name = utf8::trim(child.Name());
            if (!name.empty() && seen.insert(name).second) added = true;
        }
        quiet = added ? 0 : quiet + 1;
        const std::vector<std::string> before = row_names(rows);
        automation::scroll_screen(*filter, "up", 1, "key");
        ++scrolls;
        flow::retry_until(ctx.clock(), kScrollWait, flow::kSettlePoll, &ctx.stop_flag, [&] {
            rows = filter->child_elements();
            return row_names(rows) != before;
        });
    }

    const std::string path = tag_csv_path(export_file_part(settings::keys::selected_wechat_account.read(ctx.settings)));
    try {
        const TagFileResult written = write_tag_csv(path, seen, [&] { return ctx.stopped_with_line(); });
        if (written.stopped) return false;
        ctx.log("✅ 共导出 " + std::to_string(written.written) + " 个标签，保存到：" + path);
    } catch (const std::exception& e) {
        ctx.log(std::string("❌ 保存标签 CSV 出错：") + e.what());
    }

    automation::scroll_screen(*filter, "down", scrolls, "key");
    if (const auto item = tag_item(*filter)) {
        item->click_centre();
        wait_for_section(ctx, *filter, false);
    }
    manager.find_first(ControlType::Button, platform::Conditions::by_name("关闭")).click_centre();
    return true;
}
}  // namespace

}  // namespace korvane::contacts
