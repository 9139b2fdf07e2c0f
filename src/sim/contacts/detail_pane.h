#pragma once
// The right half of the contacts page: what a click on an entry shows. A waiting request: the
// person's head button (class "mmui::ContactHeadView", named after the person), the request's
// message and the Button "前往验证". A contact (an accepted request shows the new contact): the
// profile box "mmui::ProfileResizeVBoxView": head button, display name with the "more" Group
// beside it, the information block (昵称, 微信号, 地区), and the lines of remark, tags,
// permissions, groups in common and source. A deleted account shows the deleted marker and
// the Button "删除", which removes it from the contacts. A click on an entry draws it in the pane
// after the client's time (a contact's profile over what the pane showed, which stands until
// then; a request's page in the emptied pane); "删除" empties the pane after the client's time.

#include <optional>

#include "sim/contacts/contacts_shell.h"

namespace korvane::sim {

class DetailPane {
public:
    static constexpr const char* kHeadClass = "mmui::ContactHeadView";
    static constexpr const char* kProfileClass = "mmui::ProfileResizeVBoxView";
    static constexpr const char* kMoreButtonId = "right_v_view.nickname_button_view.more_button_v_view";

    explicit DetailPane(ContactsShell& page) : page_(page) {}

    void show(ContactsSelection selection);
    // Shows the selection once `seconds` have passed, as the client does when it has to ask
    // its server first.
    void show_after(ContactsSelection selection, double seconds);
    // The same, with what the pane shows now standing until then, as a click on an entry
    // redraws the pane.
    void replace_after(ContactsSelection selection, double seconds);
    // Shows the current selection again (after the account changed).
    void render();
    void hide();
    // Forgets the selection and empties the pane once `seconds` have passed.
    void hide_after(double seconds);

private:
    void show_request(const FriendRequest& request, std::size_t index);
    void show_contact(const SimContact& contact, std::size_t index);

    ContactsShell& page_;
    MemoryNodePtr pane_;
    std::optional<ContactsSelection> selection_;
};

}  // namespace korvane::sim
