#pragma once
// One running simulated chat client: its process (Weixin.exe), its main window (692 × 758)
// with the client's class and name, the navigation bar whose "微信", "通讯录" and "朋友圈"
// buttons show their page, the account's avatar and the profile pop-up it opens, and the
// Account the pages render. Pages live in sim/chat, sim/contacts and sim/moments and reach
// the client only through ClientShell.

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sim/account.h"
#include "sim/shell.h"

namespace korvane::sim {

class ChatPage;
class ContactsPage;
class MomentsWindow;
class AlbumWindow;
class PictureViewer;

class SimClient final : public ClientShell {
public:
    static constexpr long kWidth = 692;
    static constexpr long kHeight = 758;
    // The avatar's centre from the window's top-left corner at 100 % scaling: where a click
    // opens the profile. The avatar is small: at another scaling a click at these distances
    // unscaled misses it.
    static constexpr long kAvatarX = 30;
    static constexpr long kAvatarY = 40;

    static constexpr const char* kProfilePopupClass = "mmui::ProfileUniquePop";
    static constexpr const char* kNicknameId = "right_v_view.nickname_button_view.display_name_text";
    static constexpr const char* kAccountId =
        "right_v_view.user_info_center_view.basic_line_view.ContactProfileTextView";
    static constexpr const char* kHeadImageId = "head_image_v_view.head_view_";
    static constexpr const char* kNavigationBarId = "main_tabbar";

    // Starts the client: a new Weixin.exe process and its main window at (left, top), in
    // front of the other windows, showing the chat page. Its windows are drawn at `dpi`
    // (96: 100 % scaling), and its layout grows with it.
    SimClient(MemoryDesktop& desktop, Account account, long left = 0, long top = 0,
              unsigned dpi = platform::kDefaultDpi);
    ~SimClient() override;
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    // ClientShell.
    MemoryDesktop& desktop() const override { return desktop_; }
    Account& account() override { return account_; }
    MemoryNodePtr window() const override { return main_window_; }
    long pid() const override { return pid_; }
    void show_page(Page page) override;
    MemoryNodePtr open_popup(NodeProps props, double delay) override;
    void open_album(const std::string& owner) override;
    void open_picture(const std::string& picture) override;
    double reaction(double base) override;
    // The seconds of every reaction drawn so far: the client's own share of a flow's time.
    double reaction_seconds() const;
    // Every reaction takes this many times its drawn length from now on (1: as drawn), as a
    // client does while its machine is busy.
    void set_reaction_scale(double scale);

    MemoryNodePtr main_window() const { return main_window_; }
    MemoryNodePtr navigation_bar() const { return navigation_bar_; }
    MemoryNodePtr avatar() const { return avatar_; }
    // The open profile pop-up, or null.
    MemoryNodePtr profile_popup() const;
    // Whether the process still runs (its main window is on the desktop).
    bool running() const;
    int avatar_clicks() const;
    // Clicks on the navigation bar's "微信" button.
    int chat_list_button_clicks() const;
    Page page() const;

    ChatPage& chat_page() { return *chat_page_; }
    ContactsPage& contacts_page() { return *contacts_page_; }
    MomentsWindow& moments_window() { return *moments_; }
    AlbumWindow& album_window() { return *album_; }
    PictureViewer& picture_viewer() { return *viewer_; }

    // Scenario set-up and inspection, each under the desktop's lock. Chats appear in the
    // chat list in the order they are added.
    SimChat& add_chat(SimChat chat);
    // A friend who has no chat in the list.
    void add_contact(SimContact contact);
    void add_contact(const std::string& name);
    void add_friend_request(FriendRequest request);
    void add_post(MomentsPost post);
    // A friend's album; the friend needs a chat for the search to find them.
    void add_album(FriendAlbum album);
    // Pinned chats folded away behind the fold button at the bottom of the chat list.
    void set_pinned_folded(bool folded);
    // Scrolls the chat list down from its top by this many pixels.
    void scroll_chat_list(long pixels);
    // Files arriving ("接收中") change their text when the clock passes their time; this takes
    // the desktop's read hook to notice that.
    void watch_transfers();

    // Opens a chat as a click on its entry does, drawn at once: a chat the operator opened
    // before the flow looks. A click takes the client's time to draw the messages.
    void open_chat(std::size_t index);
    std::optional<std::size_t> index_of(const std::string& name) const { return account_.chat_index(name); }
    SimChat* chat(const std::string& name);
    SimChat& chat_at(std::size_t index) { return account_.chats[index]; }
    const std::vector<SimChat>& chats() const { return account_.chats; }
    std::optional<std::string> open_chat_name() const;

private:
    void toggle_profile();
    // The rectangle w × h at dx, dy from the origin's corner, all measured at 100 % scaling.
    Rect offset(const Rect& origin, long dx, long dy, long w, long h) const;

    MemoryDesktop& desktop_;
    Account account_;
    long pid_ = 0;
    unsigned dpi_;
    MemoryNodePtr main_window_;
    MemoryNodePtr navigation_bar_;
    MemoryNodePtr avatar_;
    MemoryNodePtr popup_;
    int avatar_clicks_ = 0;
    int chat_list_clicks_ = 0;
    Page page_ = Page::Chats;
    ReactionPace pace_;
    std::mt19937 reactions_;
    double reaction_seconds_ = 0;
    double reaction_scale_ = 1.0;
    std::unique_ptr<ChatPage> chat_page_;
    std::unique_ptr<ContactsPage> contacts_page_;
    std::unique_ptr<MomentsWindow> moments_;
    std::unique_ptr<AlbumWindow> album_;
    std::unique_ptr<PictureViewer> viewer_;
};

}  // namespace korvane::sim
