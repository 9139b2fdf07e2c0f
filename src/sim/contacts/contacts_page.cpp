#include "sim/contacts/contacts_page.h"

#include "sim/contacts/contact_list.h"
#include "sim/contacts/detail_pane.h"
#include "sim/contacts/manager_window.h"
#include "sim/contacts/remark_dialog.h"
#include "sim/contacts/verify_window.h"

namespace korvane::sim {

using platform::ControlType;

ContactsPage::ContactsPage(ClientShell& client)
    : ContactsShell(client),
      list_(std::make_unique<ContactList>(*this)),
      detail_(std::make_unique<DetailPane>(*this)),
      verify_(std::make_unique<VerifyWindow>(*this)),
      remark_(std::make_unique<RemarkDialog>(*this)),
      manager_(std::make_unique<ManagerWindow>(client)) {}

ContactsPage::~ContactsPage() = default;

void ContactsPage::show() {
    if (frame_) return;
    // Below the search box, which stays usable on every page.
    frame_ = window()->add_child(NodeProps{"", "mmui::XSplitterView", kSplitterId, ControlType::Group, at(60, 55, 692, 758)});
    list_->show();
    detail_->render();
}

void ContactsPage::hide() {
    remark_->close();
    list_->hide();
    detail_->hide();
    if (frame_) frame_->remove();
    frame_.reset();
}

void ContactsPage::render() {
    list_->render();
    detail_->render();
}

void ContactsPage::select(ContactsSelection selection) {
    remark_->close();
    // The pane draws the entry after the client's time. A contact's profile is drawn over the
    // one shown, which stands until then; a request's page empties the pane at the click.
    const double drawn = client().reaction(kPopupDelay);
    if (selection.kind == ContactsSelection::Kind::Contact)
        detail_->replace_after(selection, drawn);
    else
        detail_->show_after(selection, drawn);
}

void ContactsPage::open_verification(std::size_t request) { verify_->open(request); }

void ContactsPage::accept(std::size_t request) {
    Account& a = account();
    FriendRequest& r = a.friend_requests.at(request);
    if (r.accepted) return;
    r.accepted = true;
    a.record.accepted_requests.push_back(r.name);
    SimContact contact;
    contact.name = r.name;
    contact.nickname = r.name;
    contact.source = "通过朋友验证添加";
    a.contacts.push_back(contact);
    // The new friend's profile shows once the client has heard back from its server.
    detail_->show_after({ContactsSelection::Kind::Contact, a.contacts.size() - 1}, client().reaction(kWindowDelay));
    list_->render();
}

void ContactsPage::open_more_menu(std::size_t contact, long x, long y) { remark_->open_menu(contact, x, y); }

void ContactsPage::open_remark_dialog(std::size_t contact) { remark_->open(contact); }

void ContactsPage::contact_changed(std::size_t) { render(); }

void ContactsPage::remove_contact(std::size_t contact) {
    Account& a = account();
    if (contact >= a.contacts.size() || !a.contacts[contact].deleted) return;  // a second click, once it went
    a.record.removed_contacts.push_back(a.contacts.at(contact).name);
    a.contacts.erase(a.contacts.begin() + static_cast<std::ptrdiff_t>(contact));
    // The list drops the account and the pane empties once the client has taken the click.
    const double taken = client().reaction(kPopupDelay);
    detail_->hide_after(taken);
    list_->render(taken);
}

void ContactsPage::open_manager() { manager_->open(); }

}  // namespace korvane::sim
