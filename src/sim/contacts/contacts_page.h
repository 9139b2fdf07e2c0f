#pragma once
// The contacts page of one simulated client (what its "通讯录" button shows), laid out in the
// element "main_window_splitter_view" of the main window: the contact list on the left, the
// detail pane of the clicked entry on the right. The page owns its surfaces (list, detail
// pane, verification window, remark dialog) and routes the events between them.

#include <memory>
#include <string>

#include "sim/contacts/contacts_shell.h"

namespace korvane::sim {

class ContactList;
class DetailPane;
class VerifyWindow;
class RemarkDialog;
class ManagerWindow;

class ContactsPage final : public ContactsShell {
public:
    static constexpr const char* kSplitterId = "main_window_splitter_view";

    explicit ContactsPage(ClientShell& client);
    ~ContactsPage() override;

    void show();
    void hide();
    bool is_shown() const { return frame_ != nullptr; }
    // Lays the page out again from the account (after the account changed).
    void render();

    ContactList& list() { return *list_; }
    RemarkDialog& remark_dialog() { return *remark_; }

    // ContactsShell.
    MemoryNodePtr frame() const override { return frame_; }
    void select(ContactsSelection selection) override;
    void open_verification(std::size_t request) override;
    void accept(std::size_t request) override;
    void open_more_menu(std::size_t contact, long x, long y) override;
    void open_remark_dialog(std::size_t contact) override;
    void contact_changed(std::size_t contact) override;
    void remove_contact(std::size_t contact) override;
    void open_manager() override;
    ManagerWindow& manager() { return *manager_; }

private:
    MemoryNodePtr frame_;
    std::unique_ptr<ContactList> list_;
    std::unique_ptr<DetailPane> detail_;
    std::unique_ptr<VerifyWindow> verify_;
    std::unique_ptr<RemarkDialog> remark_;
    std::unique_ptr<ManagerWindow> manager_;
};

}  // namespace korvane::sim
