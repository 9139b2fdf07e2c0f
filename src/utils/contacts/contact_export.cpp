#include "utils/contacts/contact_export.h"

#include <map>
#include <vector>

#include "utils/automation/control_search.h"
#include "utils/automation/screen_scale.h"
#include "utils/automation/weixin_surface.h"
#include "utils/automation/window_routines.h"
#include "utils/contacts/contacts_view.h"
#include "utils/core/utf8.h"
#include "utils/settings/setting_keys.h"

namespace korvane::contacts {

using platform::ControlType;
using platform::UiElement;

namespace {

// What the client may take to show a clicked contact's profile: its slowest with room, where
// the fixed wait after a first-screen click was 0.5 s.
constexpr double kProfileTimeout = 2.0;
// What it may take to drop a deleted account from the list: the 3 s once waited after "删除".
constexpr double kDeleteWait = 3.0;
constexpr long kPointerOffset = 120;

std::string record_text(const ContactDetails& record) {
    std::string out = "{";
    for (const std::string& header : kContactHeaders) {
        const auto it = record.find(header);
        out += (out.size() > 1 ? ", '" : "'") + header + "': '" + (it != record.end() ? it->second : "") + "'";
    }
    return out + "}";
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// How often each name is listed on the screen. A name shown twice belongs to two contacts: the
// list holds each contact once and a page turn keeps only the edge row in view.
std::map<std::string, int> names_on_screen(const std::vector<UiElement>& cells) {
    std::map<std::string, int> count;
    for (const UiElement& cell : cells) ++count[utf8::trim(cell.Name())];
    return count;
}

std::vector<UiElement> contact_cells(const std::vector<UiElement>& children) {
    std::vector<UiElement> cells;
    for (const UiElement& child : children)
        if (child.ClassName() == kContactCellClass) cells.push_back(child);
    return cells;
}

std::vector<UiElement> contact_cells(const UiElement& list) { return contact_cells(list.child_elements()); }

void park_pointer(const flow::FlowContext& ctx, const UiElement& list, const platform::Rect& rect) {
    ctx.desktop.move_pointer(automation::ScreenScale::of(list).offset({rect.left, rect.top}, kPointerOffset, kPointerOffset));
}

std::vector<std::string> cell_names(const std::vector<UiElement>& cells) {
    std::vector<std::string> out;
    for (const UiElement& cell : cells) out.push_back(utf8::trim(cell.Name()));
    return out;
}

// The profile a click asked for. The client draws it after its time; until then the pane is
// empty or still shows the contact before. Returns the pane once its display name is the
// clicked name, and for the name shown just before, once that name is another element; after
// the time-out whatever pane there is (none: an empty one, read as eight empty texts).
class ProfileWait {
public:
    struct Shown {
        UiElement pane;
        std::optional<std::string> display_name;  // read while waiting; none after a time-out
    };
    Shown clicked(const flow::FlowContext& ctx, const UiElement& window, const std::string& name) {
        std::optional<UiElement> shown;
        // One search a look: the name alone, the pane once it is there.
        const bool drawn = flow::retry_until(ctx.clock(), kProfileTimeout, flow::kSettlePoll, &ctx.stop_flag, [&] {
            shown = automation::search_control(window, platform::Conditions::by_automation_id(weixin::kDisplayNameId));
            if (!shown || utf8::trim(shown->Name()) != name) return false;
            return !(last_ && last_name_ == name && shown->same_element(*last_));
        });
        if (!drawn && ctx.stop_requested()) throw flow::Stopped{};
        last_ = shown;
        last_name_ = name;
        const auto pane = automation::search_control(window, platform::Conditions::by_class(kProfilePaneClass));
        return {pane ? *pane : UiElement(), drawn ? std::optional<std::string>(name) : std::nullopt};
    }

private:
    std::optional<UiElement> last_;  // the display name read last, and the name it stood for
    std::string last_name_;
};

// The cells once the list no longer lists the deleted account as before: up to kDeleteWait,
// then the cells as they are (an account still listed is passed over).
std::vector<UiElement> cells_after_removal(const flow::FlowContext& ctx, const UiElement& list,
                                           const std::vector<UiElement>& before) {
    const std::vector<std::string> was = cell_names(before);
    std::vector<UiElement> cells;
    flow::retry_until(ctx.clock(), kDeleteWait, flow::kSettlePoll, &ctx.stop_flag, [&] {
        cells = contact_cells(list);
        return cell_names(cells) != was;
    });
    if (ctx.stop_requested()) throw flow::Stopped{};
    return cells;
}

// One export run's state and its batch writes.
class ContactWalk {
public:
    ContactWalk(const flow::FlowContext& ctx, std::string raw, std::string dedup)
        : ctx_(ctx), raw_(std::move(raw)), stored_(std::move(dedup), "显示名称", ctx.log_sink) {
        batch_size_ = std::max<std::int64_t>(1, settings::keys::collect_contacts_period.read(ctx.settings));
    }

    // Stored in the deduplicated file, or read earlier in this run: screens overlap, and a
    // batch not yet written is not in the file. Contacts sharing a display name are listed next
    // to each other, so some screen shows them together: there they are read until this run has
    // read that name as often as the screen shows it, stored or not (the deduplicated file
    // keeps one row per 微信号), so none of them is lost.
    bool stored(const std::string& name, const std::map<std::string, int>& on_screen) {
        const auto shown = on_screen.find(name);
        const auto read = read_.find(name);
        const int times_read = read == read_.end() ? 0 : read->second;
        if (shown != on_screen.end() && shown->second > 1) return times_read >= shown->second;
        return times_read > 0 || stored_.contains(name);
    }
    // A deleted account: "删除" took it off the list, so the cells are read again and the
    // position is visited once more; should it stay listed, it is passed over.
    void removed(const std::string& listed_name) { ++read_[listed_name]; }
    void add(const std::string& listed_name, ContactDetails record) {
        ++read_[listed_name];
        batch_.push_back(std::move(record));
        ++exported_;
        ++batch_count_;
    }
    // Appends the batch and rebuilds the copy; false when the raw file could not be read.
    bool write_batch() {
        if (!append_contacts(raw_, batch_, ctx_.log_sink)) return false;
        deduplicate_excel_contacts(raw_, "微信号", ctx_.log_sink);
        batch_.clear();
        return true;
    }
    bool batch_empty() const { return batch_.empty(); }
    // The status bar's count after each screen: contacts read in this run.
    void report() const {
        ctx_.status({flow::Activity::Operations, flow::RunStatus::State::Running, "导出好友", static_cast<long>(exported_)});
    }
    // After a screen: a full batch is written and the export rests.
    bool write_if_full() {
        if (batch_count_ < batch_size_) return true;
        if (!write_batch()) return false;
        ctx_.log("✅ 已导出 " + std::to_string(exported_) + " 位联系人，休息 " + std::to_string(batch_size_) + " 秒...");
        // The rest is pacing; the batch is stored, so a stop ends it at once.
        ctx_.pause(static_cast<double>(batch_size_));
        batch_count_ = 0;
        return true;
    }

private:
    const flow::FlowContext& ctx_;
    std::string raw_;
    StoredContactNames stored_;
    std::map<std::string, int> read_;  // names (as listed) read in this run, and how often
    std::vector<ContactDetails> batch_;
    std::int64_t batch_size_ = 30;
    std::int64_t exported_ = 0;
    std::int64_t batch_count_ = 0;
};

}  // namespace

std::string export_file_part(const std::string& account) {
    if (account.empty()) return "unknown";
    std::string out;
    for (const char c : account) {
        const auto b = static_cast<unsigned char>(c);
        const bool unsafe = b < 0x20 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        out += unsafe ? '_' : c;
    }
    if (out == "." || out == "..") out = "_";
    return out;
}

std::string contact_list_path(const std::string& account) {
    return "exports/好友_" + export_file_part(account) + ".xlsx";
}

std::string safe_get(const UiElement& element, const std::string& automation_id) {
    try {
        // The element just found is read at once: a second look for it would cost as much again.
        const auto found = automation::search_control(element, platform::Conditions::by_automation_id(automation_id));
        return found ? utf8::trim(found->Name()) : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<ContactDetails> get_contact_details(const flow::FlowContext& ctx, const UiElement& pane,
                                                 const std::optional<std::string>& display_name) {
    if (!safe_get(pane, kDeletedMarkerId).empty()) {
        ctx.console("❌ 该账号已被系统删除");
        // The caller waits for the list to drop the account.
        pane.find_first(ControlType::Button, platform::Conditions::by_name("删除")).click_centre();
        return std::nullopt;
    }
    ContactDetails record;
    record["昵称"] = "";
    record["微信号"] = "";
    try {
        const auto block = automation::search_control(pane, platform::Conditions::by_automation_id(kInfoBlockId));
        if (!block) throw platform::ElementNotFound("信息栏 " + std::string(kInfoBlockId));
        for (const UiElement& group : block->child_elements()) {
            const std::vector<UiElement> pair = group.child_elements();
            if (pair.size() != 2) continue;
            const std::string label = utf8::trim(pair[0].Name());
            const std::string value = utf8::trim(pair[1].Name());
            if (label.find("昵称：") != std::string::npos)
                record["昵称"] = value;
            else if (label.find("微信号：") != std::string::npos)
                record["微信号"] = value;
        }
    } catch (const std::exception& e) {
        ctx.console(std::string("❌ 提取昵称/微信号失败: ") + e.what());
    }
    record["显示名称"] = display_name ? *display_name : safe_get(pane, weixin::kDisplayNameId);
    record["备注"] = safe_get(pane, kRemarkId);
    record["标签"] = safe_get(pane, kTagsId);
    record["共同群聊"] = safe_get(pane, kCommonGroupsId);
    record["权限"] = safe_get(pane, kPermissionId);
    record["来源"] = safe_get(pane, kSourceId);
    return record;
}

namespace {
bool walk_contact_list(const flow::FlowContext& ctx, const UiElement& window);
}  // namespace

bool export_contact_list(const flow::FlowContext& ctx, const UiElement& window) {
    try {
        return walk_contact_list(ctx, window);
    } catch (const flow::Stopped&) {
        // A stop during a wait for the client: the batch not yet written is read again next time.
        ctx.log("🔚 采集好友已停止!");
        return false;
    }
}

namespace {
bool walk_contact_list(const flow::FlowContext& ctx, const UiElement& window) {
    folder_contact_cell_group(ctx, window);
    ctx.log("✅ 已折叠所有通讯录组");

    const UiElement list =
        window.find_first(ControlType::List, platform::Conditions::by_name(kContactListName), 10);
    bool first_screen = false;
    try {
        const std::vector<UiElement> folded = list.child_elements();
        for (const UiElement& child : folded) {
            const std::string name = utf8::trim(child.Name());
            if (!starts_with(name, "联系人")) continue;
            ctx.log("🔍 找到联系人组: " + name);
            child.click_centre();
            // The client draws the group unfolded after its time.
            settled_children(ctx, list, kRedrawTimeout, &folded);
            first_screen = true;
            break;
        }
    } catch (const std::exception& e) {
        ctx.console(std::string("❌ 找不到联系人列表入口: ") + e.what());
        return true;
    }

    const std::string raw = contact_list_path(settings::keys::selected_wechat_account.read(ctx.settings));
    const std::string dedup = prepare_contact_files(raw);
    ctx.log("📄 导出联系人文件 " + dedup + " 已就绪...");

    const std::size_t stored = count_stored_contacts(dedup);
    const std::size_t pages = stored / kContactsPerPage;
    ctx.console("已有导出联系人数量: " + std::to_string(stored));
    ctx.console("从断点处继续需预翻页数: " + std::to_string(pages));
    if (pages > 0) {
        park_pointer(ctx, list, list.BoundingRectangle());
        turn_pages(ctx, list, "up", static_cast<int>(pages), kPageTimeout);
        if (ctx.stop_requested()) throw flow::Stopped{};
        first_screen = false;
    }

    const platform::Rect rect = list.BoundingRectangle();
    const long pitch = automation::ScreenScale::of(list)(kFirstScreenPitch);
    ContactWalk walk(ctx, raw, dedup);
    ProfileWait profile;
    std::string last_name;
    int repeats = 0;
    // The list as the page turn's wait last read it: the next screen, not read again.
    std::optional<std::vector<UiElement>> turned;
    for (;;) {
        if (ctx.stop_requested()) {
            ctx.log("🔚 采集好友已停止!");
            return false;
        }
        std::vector<UiElement> cells = turned ? contact_cells(*turned) : contact_cells(list);
        std::map<std::string, int> on_screen = names_on_screen(cells);
        std::string screen_last;
        if (first_screen) {
            const auto first = cells.empty() ? automation::PointF{} : automation::get_control_coordinate(cells[0]);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                screen_last = utf8::trim(cells[i].Name());
                if (walk.stored(screen_last, on_screen)) continue;
                list.click_at({static_cast<long>(first.x), static_cast<long>(first.y) + pitch * static_cast<long>(i)});
                const ProfileWait::Shown shown = profile.clicked(ctx, window, screen_last);
                if (auto record = get_contact_details(ctx, shown.pane, shown.display_name)) {
                    walk.add(screen_last, std::move(*record));
                } else {
                    walk.removed(screen_last);
                    cells = cells_after_removal(ctx, list, cells);
                    on_screen = names_on_screen(cells);
                    --i;
                }
            }
        } else {
            for (std::size_t i = 1; i < cells.size(); ++i) {
                const std::string name = utf8::trim(cells[i].Name());
                screen_last = name;
                if (walk.stored(name, on_screen)) {
                    ctx.console(" " + name + " 已导出，跳过");
                    continue;
                }
                automation::SafeClickResult click =
                    automation::safe_click(cells[i], list, 0, 5, automation::ClickButton::Left, true);
                if (!click.done) {
                    ctx.console("⚠️ 不在视距界面内，无法点击 " + name + " ，跳过");
                    continue;
                }
                if (click.x == 0 && click.y == 0) {
                    cells = contact_cells(list);
                    on_screen = names_on_screen(cells);
                    if (i < cells.size())
                        automation::safe_click(cells[i], list, 0, 5, automation::ClickButton::Left, true);
                }
                const ProfileWait::Shown shown = profile.clicked(ctx, window, name);
                if (auto record = get_contact_details(ctx, shown.pane, shown.display_name)) {
                    ctx.console("✅ 联系人 " + name + " 提取成功: " + record_text(*record));
                    ctx.record(journal::kind::kExport, name, record_text(*record));
                    walk.add(name, std::move(*record));
                } else {
                    ctx.console("❌ 联系人 " + name + " 已被删除");
                    walk.removed(name);
                    cells = cells_after_removal(ctx, list, cells);
                    on_screen = names_on_screen(cells);
                    --i;
                }
            }
        }

        walk.report();
        if (screen_last == last_name) {
            ++repeats;
            ctx.console("⚠️ 当前页最后联系人未变（" + screen_last + "），翻页重复次数：" + std::to_string(repeats));
        } else {
            repeats = 0;
        }
        if (repeats >= kUnchangedScreensAtEnd) {
            if (!walk.batch_empty() && !walk.write_batch()) return false;
            ctx.console("✅ 到底，已无新联系人，导出完成");
            return true;
        }
        last_name = screen_last;
        park_pointer(ctx, list, rect);
        // The next screen is read once the client has drawn it (at the end it stays as it is).
        turned = turn_pages(ctx, list, "up", 1, kPageTimeout);
        first_screen = false;
        if (!walk.write_if_full()) return false;
    }
}
}  // namespace

}  // namespace korvane::contacts
