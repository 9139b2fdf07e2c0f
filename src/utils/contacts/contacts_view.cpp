#include "utils/contacts/contacts_view.h"

#include <exception>
#include <map>
#include <string>
#include <vector>

#include "utils/automation/control_search.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/flow/retry.h"

namespace korvane::contacts {

using platform::Conditions;
using platform::ControlType;
using platform::UiElement;

namespace {

constexpr int kTopPages = 15;
// The fixed waits the fold once had: 3 s at every look at the list, 1 s more after a click.
constexpr double kLookSeconds = 3.0;
constexpr double kClickSeconds = 1.0;

bool is_entry(const UiElement& child) {
    const std::string cls = child.ClassName();
    for (const char* entry : kEntryClasses)
        if (cls == entry) return true;
    return false;
}

std::vector<std::string> snapshot(const std::vector<UiElement>& children) {
    std::vector<std::string> out;
    for (const UiElement& c : children) out.push_back(c.Name() + "\n" + c.ClassName());
    return out;
}

// The fold loop: while a child at position 1 or later is an entry, click the child before it.
// Each look waits for the list to hold still, and after a click for it to have changed too.
// `children`: the first look, at the list as the paging to its top left it.
void fold_groups(const flow::FlowContext& ctx, const UiElement& list, std::vector<UiElement> children) {
    std::map<std::string, int> clicks_by_header;
    for (int clicks = 0;; ++clicks) {
        if (ctx.stop_requested()) return;  // the caller answers it
        std::size_t first_entry = 0;
        for (std::size_t i = 1; i < children.size() && first_entry == 0; ++i)
            if (is_entry(children[i])) first_entry = i;
        if (first_entry == 0) return;

        const UiElement& header = children[first_entry - 1];
        const std::string name = header.Name();
        if (++clicks_by_header[name] > kMaxClicksPerHeader) {
            ctx.console("⚠️ 通讯录分组「" + name + "」点击" + std::to_string(kMaxClicksPerHeader) +
                        "次仍未折叠，停止折叠");
            return;
        }
        if (clicks >= kMaxFoldClicks) {
            ctx.console("⚠️ 通讯录折叠已点击" + std::to_string(kMaxFoldClicks) + "次，停止折叠");
            return;
        }
        header.click_centre();
        children = settled_children(ctx, list, kLookSeconds + kClickSeconds, &children);
    }
}

}  // namespace

UiElement contact_list(const UiElement& window) {
    return window.find_first(ControlType::List, Conditions::by_name(kContactListName));
}

std::vector<UiElement> settled_children(const flow::FlowContext& ctx, const UiElement& list, double timeout,
                                        const std::vector<UiElement>* before) {
    const std::vector<std::string> was = before ? snapshot(*before) : std::vector<std::string>{};
    std::vector<UiElement> children;
    std::vector<std::string> last;
    flow::retry_until(ctx.clock(), timeout, flow::kSettlePoll, &ctx.stop_flag, [&] {
        children = list.child_elements();
        std::vector<std::string> now = snapshot(children);
        const bool settled = !now.empty() && now == last && (!before || now != was);
        last = std::move(now);
        return settled;
    });
    return children;
}

std::vector<UiElement> turn_pages(const flow::FlowContext& ctx, const UiElement& list, const std::string& direction,
                                  int pages, double timeout) {
    const std::vector<UiElement> before = list.child_elements();
    automation::scroll_screen(list, direction, pages, "key");
    // The old rows stand until the client draws the page: two equal reads of them are no page.
    return settled_children(ctx, list, timeout, &before);
}

void folder_contact_cell_group(const flow::FlowContext& ctx, const UiElement& window) {
    window.find_first(ControlType::Button, Conditions::by_name(weixin::kContactsButton)).click_centre();
    // The lookup waits for the page's list to show (a lookup's time-out).
    const UiElement paged = contact_list(window);
    const std::vector<UiElement> before = paged.child_elements();
    automation::scroll_screen(paged, "down", kTopPages, "key");

    try {
        const UiElement list = contact_list(window);
        if (!list.wait_exists(0, 0)) {
            ctx.console("❌ 通讯录控件不存在");
            return;
        }
        // The first look is at the top page once drawn (the rows before stand until then), as
        // long as a look once waited; a list at its top already stays as it is until then.
        fold_groups(ctx, list, settled_children(ctx, list, kLookSeconds, &before));
    } catch (const std::exception& e) {
        ctx.console(std::string("[错误] 折叠通讯录控件失败: ") + e.what());
    }
}

void open_contacts_manager(const flow::FlowContext& ctx, const UiElement& window) {
    folder_contact_cell_group(ctx, window);
    ctx.log("✅ 已折叠所有通讯录组");
    const auto container = automation::search_control(window, Conditions::by_class(kListContainerClass));
    if (!container) throw platform::ElementNotFound("通讯录列表容器 " + std::string(kListContainerClass));
    const auto button = automation::search_control(*container, Conditions::by_class(kManagerButtonClass));
    if (!button) throw platform::ElementNotFound("通讯录管理按钮 " + std::string(kManagerButtonClass));
    button->click_centre();
    // The manager is a window of its own that the client takes its time to show; raised
    // before it shows, it would open behind the main window.
    const long pid = window.ProcessId();
    flow::retry_until(ctx.clock(), UiElement::kSearchTimeout, flow::kSettlePoll, &ctx.stop_flag, [&] {
        return automation::window_of_process(ctx.desktop, pid, kManagerWindowName).has_value();
    });
}

}  // namespace korvane::contacts
