#pragma once
// What the surfaces of the contacts page may ask of the page: the client's shell and account,
// the page's own frame (the splitter view every surface of the page lies in), and the events
// that concern another surface (an entry was clicked, a request was accepted, a contact's
// remark dialog or "more" menu opens, a contact changed), which the page routes.

#include <cstddef>
#include <optional>

#include "sim/shell.h"

namespace korvane::sim {

// What the detail pane shows: a waiting request or a contact, by index into the account.
struct ContactsSelection {
    enum class Kind { Request, Contact };
    Kind kind = Kind::Contact;
    std::size_t index = 0;
};

class ContactsShell {
public:
    explicit ContactsShell(ClientShell& client) : client_(client) {}
    virtual ~ContactsShell() = default;
    ContactsShell(const ContactsShell&) = delete;
    ContactsShell& operator=(const ContactsShell&) = delete;

    ClientShell& client() const { return client_; }
    Account& account() const { return client_.account(); }
    MemoryNodePtr window() const { return client_.window(); }
    Rect at(long left, long top, long right, long bottom) const { return client_.at(left, top, right, bottom); }

    // The page's frame while the page is shown; null otherwise.
    virtual MemoryNodePtr frame() const = 0;
    virtual void select(ContactsSelection selection) = 0;
    virtual void open_verification(std::size_t request) = 0;
    // "确定" of the verification window: the person becomes a contact.
    virtual void accept(std::size_t request) = 0;
    // The profile's "more" button, clicked at (x, y).
    virtual void open_more_menu(std::size_t contact, long x, long y) = 0;
    virtual void open_remark_dialog(std::size_t contact) = 0;
    // "删除" of a deleted account's profile: the contact leaves the list.
    virtual void remove_contact(std::size_t contact) = 0;
    // The manager button of the contact list: the window "通讯录管理" opens.
    virtual void open_manager() = 0;
    // A contact's remark, tags or description changed.
    virtual void contact_changed(std::size_t contact) = 0;

private:
    ClientShell& client_;
};

}  // namespace korvane::sim
