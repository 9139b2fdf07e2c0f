// The contacts view steps on the simulated client: the fold brings every group of the contact
// list to folded whatever state it starts from, and ends with a console line instead of
// clicking forever where a click does not fold; the manager button is found in its container.

#include "chat_scenario.h"
#include "sim/contacts/contact_list.h"
#include "sim/contacts/contacts_page.h"
#include "sim/contacts/detail_pane.h"
#include "utils/automation/control_search.h"
#include "utils/contacts/contacts_view.h"

namespace korvane::testing {
namespace {

using sim::ContactList;

class ContactsViewE2e : public ChatScenarioTest {
protected:
    std::vector<std::string> list_names(SimClient& client) {
        const UiElement list = UiElement(desktop, client.main_window())
                                   .find_first(ControlType::List, platform::Conditions::by_name("通讯录"), 10);
        std::vector<std::string> out;
        for (const UiElement& e : list.child_elements()) out.push_back(e.Name());
        return out;
    }
    void fold(SimClient& client) { contacts::folder_contact_cell_group(flow_context, UiElement(desktop, client.main_window())); }
};

TEST_F(ContactsViewE2e, FoldingLeavesOnlyTheHeadersWhateverWasOpen) {
    const std::vector<std::string> headers{"新的朋友", "群聊", "联系人"};
    struct Case {
        const char* what;
        std::vector<std::string> unfolded;
        int header_clicks;
    };
    const Case cases[] = {
        {"all folded already: one look, nothing clicked", {}, 0},
        {"only the first group open: its header at position 0 is clicked", {"新的朋友"}, 1},
        {"every group open", {"新的朋友", "群聊", "联系人"}, 3},
        {"the last group open", {"联系人"}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        close_clients();
        SimClient& client = open_client();
        client.add_friend_request(sim::scenario::friend_request("李四", "我是李四"));
        client.add_chat(group("客户群", {"甲", "乙", "丙"}));
        client.add_contact(sim::scenario::contact("王五", "wxid_ww"));
        for (const char* g : {"新的朋友", "群聊", "联系人"})
            client.contacts_page().list().set_unfolded(
                g, std::find(k.unfolded.begin(), k.unfolded.end(), g) != k.unfolded.end());

        fold(client);

        EXPECT_EQ(list_names(client), headers);
        EXPECT_EQ(client.contacts_page().list().header_clicks(), k.header_clicks);
        EXPECT_EQ(client.page(), sim::Page::Contacts);
        EXPECT_TRUE(console.lines().empty()) << console_text();
    }
}

// A list scrolled down, every group open: the page keys bring the headers back into view, but
// the client draws that page after its time. A fold that looked at the rows still shown would
// click an entry of the bottom page (no header) and leave groups open.
TEST_F(ContactsViewE2e, AListScrolledDownIsFoldedFromItsTopPageOnceTheClientDrawsIt) {
    for (const auto pace : {sim::ReactionPace::Kind::Quickest, sim::ReactionPace::Kind::Slowest}) {
        SCOPED_TRACE(pace_name(pace));
        ScopedReactionPace at(pace);
        close_clients();
        SimClient& client = open_client();
        client.add_friend_request(sim::scenario::friend_request("李四", "我是李四"));
        client.add_chat(group("客户群", {"甲", "乙", "丙"}));
        for (int i = 0; i < 30; ++i) client.add_contact("客户" + std::to_string(100 + i));
        client.show_page(sim::Page::Contacts);
        client.contacts_page().list().scroll_to_bottom();
        ASSERT_EQ(list_names(client).front(), "客户119");  // the bottom page: entries only

        fold(client);

        EXPECT_EQ(list_names(client), (std::vector<std::string>{"新的朋友", "群聊", "联系人"}));
        EXPECT_EQ(client.contacts_page().list().header_clicks(), 3);
        // Headers only were clicked: no entry's profile shows (the search waits for one).
        EXPECT_FALSE(automation::search_control(UiElement(desktop, client.main_window()),
                                                platform::Conditions::by_class(sim::DetailPane::kProfileClass)));
        EXPECT_TRUE(console.lines().empty()) << console_text();
    }
}

// A list longer than the fifteen pages the fold scrolls up: the rows in view are all entries,
// so the fold clicks an entry (position 0) that folds nothing; the bound ends it.
TEST_F(ContactsViewE2e, AFoldThatChangesNothingEndsAfterAFewClicks) {
    SimClient& client = open_client();
    for (int i = 0; i < 250; ++i) client.add_contact("客户" + std::to_string(1000 + i));
    client.show_page(sim::Page::Contacts);
    client.contacts_page().list().scroll_to_bottom();

    fold(client);

    EXPECT_EQ(client.contacts_page().list().header_clicks(), 0);
    EXPECT_TRUE(console.contains("⚠️ 通讯录分组「" + list_names(client).at(0) + "」点击3次仍未折叠，停止折叠"))
        << console_text();
}

TEST_F(ContactsViewE2e, AHeaderThatDoesNotFoldEndsTheFoldWithAConsoleLine) {
    SimClient& client = open_client();
    client.add_chat(group("客户群", {"甲", "乙", "丙"}));
    client.add_contact("王五");
    client.contacts_page().list().set_header_stuck("群聊");

    fold(client);

    // "新的朋友" had no entries; "群聊" takes three clicks and stays open; "联系人" is never reached.
    EXPECT_EQ(list_names(client), (std::vector<std::string>{"新的朋友", "群聊", "客户群", "联系人", "王五"}));
    EXPECT_EQ(client.contacts_page().list().header_clicks(), 3);
    EXPECT_TRUE(console.contains("⚠️ 通讯录分组「群聊」点击3次仍未折叠，停止折叠")) << console_text();
}

TEST_F(ContactsViewE2e, OpenContactsManagerFoldsThenClicksTheManagerButton) {
    SimClient& client = open_client();
    client.add_contact("王五");

    contacts::open_contacts_manager(flow_context, UiElement(desktop, client.main_window()));

    EXPECT_EQ(list_names(client), (std::vector<std::string>{"新的朋友", "群聊", "联系人"}));
    EXPECT_EQ(client.contacts_page().list().manager_clicks(), 1);
    EXPECT_EQ(log, std::vector<std::string>{"✅ 已折叠所有通讯录组"});
}

// Hand-built lists, for shapes the simulated client does not take after paging up.
class ContactsViewShapes : public ChatScenarioTest {
protected:
    MemoryNodePtr main = window("微信", Rect{0, 0, 692, 758}, "mmui::MainWindow");
    MemoryNodePtr list;
    int clicks = 0;

    void with_list(const std::vector<std::pair<std::string, std::string>>& rows) {
        child(main, ControlType::Button, "通讯录", Rect{10, 130, 50, 170});
        list = child(main, ControlType::List, "通讯录", Rect{60, 100, 250, 758});
        long top = 100;
        for (const auto& [name, cls] : rows) {
            child(list, ControlType::ListItem, name, Rect{60, top, 250, top + 50}, cls)
                ->on_click([this](platform::memory::MemoryNode&, platform::MouseButton) { ++clicks; });
            top += 50;
        }
    }
};

TEST_F(ContactsViewShapes, AnEntryAtPositionZeroIsNeverTakenAsAnOpenGroup) {
    with_list({{"张三", ContactList::kContactClass}, {"群聊", "mmui::ContactsCellGroupView"},
               {"联系人", "mmui::ContactsCellGroupView"}});
    contacts::folder_contact_cell_group(flow_context, element(main));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(console.lines().empty()) << console_text();
}

TEST_F(ContactsViewShapes, MissingPiecesFailAsTheCallerExpects) {
    // No "通讯录" button: the element-not-found error reaches the caller.
    EXPECT_THROW(contacts::folder_contact_cell_group(flow_context, element(main)), platform::ElementNotFound);
    // A list but no container: folding works, opening the manager fails.
    with_list({{"新的朋友", "mmui::ContactsCellGroupView"}});
    EXPECT_THROW(contacts::open_contacts_manager(flow_context, element(main)), platform::ElementNotFound);
    EXPECT_EQ(log, std::vector<std::string>{"✅ 已折叠所有通讯录组"});
}

}  // namespace
}  // namespace korvane::testing
