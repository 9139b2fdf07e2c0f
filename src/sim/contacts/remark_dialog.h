#pragma once
// A contact's "more" menu and the dialog its first entry opens, "设置备注和标签": the Edit
// "修改备注名", the Button "修改标签" (opens the tag picker, and closes it on a second click),
// the Edit "修改描述" and "完成", which sets the remark (the contact's display name from then
// on), tags and description and records them in the account. The tag picker is a Window
// "Weixin" inside the dialog: a search box "搜索" and a nameless List of the account's tags that
// match it, with an entry 创建新标签"{text}" while no tag is named exactly as the search text.
// The dialog's tag field shows each picked tag as a Text of class "mmui::TagChipView". A click
// on a row is taken once the client has reacted, when the field shows the change; a search
// or the picker closing before then rebuilds the list under the click, and the pick is lost.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sim/contacts/contacts_shell.h"
#include "sim/picker.h"

namespace korvane::sim {

class RemarkDialog {
public:
    // The menu's entries, first to last; each is this tall.
    static constexpr long kMenuRow = 30;
    static constexpr long kMenuPadding = 8;

    explicit RemarkDialog(ContactsShell& page);

    // The menu whose top-left corner lies at (x, y), where the "more" button was clicked.
    void open_menu(std::size_t contact, long x, long y);
    void open(std::size_t contact);
    void close();
    bool is_open() const { return dialog_ != nullptr; }
    bool picker_open() const { return tags_.is_open(); }

private:
    std::vector<PickerCandidate> tag_candidates(const std::string& query) const;
    void tag_toggled(const std::string& tag, bool picked);
    // Takes the click the client has reacted to by now; drops one it has not.
    void settle_pick();
    void show_picked_tags();
    void toggle_picker();
    void finish();
    void close_menu();

    ContactsShell& page_;
    MemoryNodePtr menu_;
    MemoryNodePtr dialog_;
    MemoryNodePtr remark_;
    MemoryNodePtr description_;
    Picker tags_;
    std::size_t contact_ = 0;
    std::vector<std::string> picked_;  // in the order picked
    MemoryNodePtr tag_field_;
    struct PendingPick {
        std::string tag;
        bool picked;
        double taken_at;
    };
    std::optional<PendingPick> pending_;
};

}  // namespace korvane::sim
