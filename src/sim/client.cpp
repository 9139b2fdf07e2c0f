#include "sim/client.h"

#include <cstdlib>
#include <mutex>

#include "sim/chat/chat_page.h"
#include "sim/contacts/contacts_page.h"
#include "sim/moments/album_window.h"
#include "sim/moments/moments_window.h"
#include "sim/moments/picture_viewer.h"

namespace korvane::sim {

using platform::ControlType;
using Lock = std::lock_guard<std::recursive_mutex>;

namespace {

ReactionPace initial_pace() {
    ReactionPace pace;
    if (const char* name = std::getenv("KORVANE_SIM_REACTIONS"))
        pace.kind = reaction_kind_from_name(name).value_or(pace.kind);
    return pace;
}

std::mutex& pace_mutex() {
    static std::mutex mutex;
    return mutex;
}

ReactionPace& default_pace() {
    static ReactionPace pace = initial_pace();
    return pace;
}

}  // namespace

std::optional<ReactionPace::Kind> reaction_kind_from_name(const std::string& name) {
    if (name == "quickest") return ReactionPace::Kind::Quickest;
    if (name == "spread") return ReactionPace::Kind::Spread;
    if (name == "slowest") return ReactionPace::Kind::Slowest;
    return std::nullopt;
}

ReactionPace default_reaction_pace() {
    std::lock_guard<std::mutex> lock(pace_mutex());
    return default_pace();
}

void set_default_reaction_pace(const ReactionPace& pace) {
    std::lock_guard<std::mutex> lock(pace_mutex());
    default_pace() = pace;
}

SimClient::SimClient(MemoryDesktop& desktop, Account account, long left, long top, unsigned dpi)
    : desktop_(desktop), account_(std::move(account)), dpi_(dpi), pace_(default_reaction_pace()) {
    Lock lock(desktop_.mutex());
    pid_ = desktop_.add_process("Weixin.exe");
    // Seeded by the process too, so two clients of one run do not react in step.
    reactions_.seed(pace_.seed + static_cast<std::uint32_t>(pid_));
    const long scale_by = static_cast<long>(dpi_), at_100 = static_cast<long>(platform::kDefaultDpi);
    const Rect frame{left, top, left + kWidth * scale_by / at_100, top + kHeight * scale_by / at_100};
    main_window_ = desktop_.open_window(NodeProps{"微信", "mmui::MainWindow", "", ControlType::Window, frame}, pid_);
    desktop_.set_window_dpi(main_window_->native_window_handle(), dpi_);

    // The left bar: the avatar on top, the navigation group below it.
    avatar_ = main_window_->add_child(
        NodeProps{account_.nickname, "mmui::XImageView", "", ControlType::Button,
                  offset(frame, kAvatarX - 12, kAvatarY - 12, 24, 24)});
    avatar_->on_click([this](MemoryNode&, platform::MouseButton button) {
        if (button == platform::MouseButton::Left) toggle_profile();
    });
    navigation_bar_ = main_window_->add_child(
        NodeProps{"导航", "mmui::MainTabBar", kNavigationBarId, ControlType::Group, offset(frame, 0, 70, 60, 200)});
    const struct {
        const char* name;
        Page page;
    } buttons[] = {{"微信", Page::Chats}, {"通讯录", Page::Contacts}, {"朋友圈", Page::Moments}};
    for (int i = 0; i < 3; ++i) {
        const Page page = buttons[i].page;
        navigation_bar_
            ->add_child(NodeProps{buttons[i].name, "mmui::XTabBarItem", "", ControlType::Button,
                                  offset(frame, 10, 80 + 50 * i, 40, 40)})
            ->on_click([this, page](MemoryNode&, platform::MouseButton) {
                if (page == Page::Chats) ++chat_list_clicks_;
                show_page(page);
            });
    }

    chat_page_ = std::make_unique<ChatPage>(*this);
    contacts_page_ = std::make_unique<ContactsPage>(*this);
    moments_ = std::make_unique<MomentsWindow>(*this);
    album_ = std::make_unique<AlbumWindow>(*this);
    viewer_ = std::make_unique<PictureViewer>(*this);
}

SimClient::~SimClient() = default;

Rect SimClient::offset(const Rect& origin, long dx, long dy, long w, long h) const {
    return Rect{origin.left + scaled(dx), origin.top + scaled(dy), origin.left + scaled(dx + w),
                origin.top + scaled(dy + h)};
}

void SimClient::show_page(Page page) {
    Lock lock(desktop_.mutex());
    // The Moments page is a window of its own; the main window keeps its page beneath it.
    if (page == Page::Moments) {
        moments_->open();
        return;
    }
    page_ = page;
    if (page == Page::Contacts)
        contacts_page_->show();
    else
        contacts_page_->hide();
}

MemoryNodePtr SimClient::open_popup(NodeProps props, double delay) {
    Lock lock(desktop_.mutex());
    MemoryNodePtr window = desktop_.open_window(std::move(props), pid_);
    desktop_.set_window_dpi(window->native_window_handle(), dpi_);
    // Owned by the main window, it stays above it, also when the main window is always on top.
    if (main_window_ && main_window_->is_alive() && desktop_.is_topmost(main_window_->native_window_handle()))
        desktop_.set_topmost(window->native_window_handle(), true);
    window->appear_after(reaction(delay));
    return window;
}

double SimClient::reaction(double base) {
    Lock lock(desktop_.mutex());
    double seconds = base;
    if (pace_.kind == ReactionPace::Kind::Slowest) seconds = base * kSlowestReaction;
    if (pace_.kind == ReactionPace::Kind::Spread)
        seconds = std::uniform_real_distribution<double>(base, base * kSlowestReaction)(reactions_);
    seconds *= reaction_scale_;
    reaction_seconds_ += seconds;
    return seconds;
}

void SimClient::set_reaction_scale(double scale) {
    Lock lock(desktop_.mutex());
    reaction_scale_ = scale;
}

double SimClient::reaction_seconds() const {
    Lock lock(desktop_.mutex());
    return reaction_seconds_;
}

void SimClient::open_album(const std::string& owner) {
    Lock lock(desktop_.mutex());
    if (const FriendAlbum* album = account_.album(owner)) album_->open(*album);
}

void SimClient::open_picture(const std::string& picture) {
    Lock lock(desktop_.mutex());
    viewer_->open(picture);
}

void SimClient::toggle_profile() {
    // Runs under the desktop's lock (click hooks do).
    ++avatar_clicks_;
    if (popup_ && popup_->is_alive()) {
        popup_->remove();
        popup_.reset();
        return;
    }
    // Beside the avatar, never over it, so a second click on the avatar closes it again.
    const Rect frame = main_window_->bounding_rectangle();
    const Rect box = offset(frame, 60, 20, 320, 260);
    const double drawn_before = reaction_seconds_;
    popup_ = open_popup(NodeProps{"Weixin", kProfilePopupClass, "", ControlType::Window, box}, kPopupDelay);
    // The card shows with its head image; its lines are filled in as long again after it.
    const double shown = reaction_seconds_ - drawn_before;
    auto head_view =
        popup_->add_child(NodeProps{"", "mmui::XView", "head_image_v_view", ControlType::Pane, offset(box, 20, 20, 80, 80)});
    head_view->add_child(NodeProps{"", "mmui::XImageView", kHeadImageId, ControlType::Image, offset(box, 20, 20, 64, 64)});
    auto right =
        popup_->add_child(NodeProps{"", "mmui::XView", "right_v_view", ControlType::Pane, offset(box, 110, 20, 200, 200)});
    right->appear_after(2 * shown);
    auto name_view = right->add_child(
        NodeProps{"", "mmui::XView", "right_v_view.nickname_button_view", ControlType::Pane, offset(box, 110, 20, 200, 30)});
    name_view->add_child(
        NodeProps{account_.nickname, "mmui::XTextView", kNicknameId, ControlType::Text, offset(box, 110, 20, 200, 30)});
    auto info = right->add_child(NodeProps{"", "mmui::XView", "right_v_view.user_info_center_view",
                                           ControlType::Pane, offset(box, 110, 60, 200, 120)});
    auto line = info->add_child(NodeProps{"", "mmui::XView", "right_v_view.user_info_center_view.basic_line_view",
                                          ControlType::Pane, offset(box, 110, 60, 200, 30)});
    line->add_child(
        NodeProps{account_.wechat_id, "mmui::ContactProfileTextView", kAccountId, ControlType::Text, offset(box, 160, 60, 150, 30)});
}

MemoryNodePtr SimClient::profile_popup() const {
    Lock lock(desktop_.mutex());
    return popup_ && popup_->is_alive() ? popup_ : nullptr;
}

bool SimClient::running() const { return main_window_->is_alive(); }

int SimClient::avatar_clicks() const {
    Lock lock(desktop_.mutex());
    return avatar_clicks_;
}

int SimClient::chat_list_button_clicks() const {
    Lock lock(desktop_.mutex());
    return chat_list_clicks_;
}

Page SimClient::page() const {
    Lock lock(desktop_.mutex());
    return page_;
}

SimChat& SimClient::add_chat(SimChat chat) {
    Lock lock(desktop_.mutex());
    account_.chats.push_back(std::move(chat));
    chat_page_->refresh();
    return account_.chats.back();
}

void SimClient::add_contact(SimContact contact) {
    Lock lock(desktop_.mutex());
    account_.contacts.push_back(std::move(contact));
    contacts_page_->render();
}

void SimClient::add_contact(const std::string& name) {
    SimContact c;
    c.name = name;
    add_contact(std::move(c));
}

void SimClient::add_friend_request(FriendRequest request) {
    Lock lock(desktop_.mutex());
    account_.friend_requests.push_back(std::move(request));
    contacts_page_->render();
}

void SimClient::add_post(MomentsPost post) {
    Lock lock(desktop_.mutex());
    account_.timeline.push_back(std::move(post));
    moments_->render();
}

void SimClient::add_album(FriendAlbum album) {
    Lock lock(desktop_.mutex());
    account_.albums.push_back(std::move(album));
}

void SimClient::set_pinned_folded(bool folded) {
    Lock lock(desktop_.mutex());
    chat_page_->set_pinned_folded(folded);
}

void SimClient::scroll_chat_list(long pixels) {
    Lock lock(desktop_.mutex());
    chat_page_->scroll_chat_list(pixels);
}

void SimClient::watch_transfers() {
    desktop_.on_read([this](const MemoryNode&) { chat_page_->refresh_transfers(); });
}

void SimClient::open_chat(std::size_t index) {
    Lock lock(desktop_.mutex());
    chat_page_->show_chat(index, 0);
}

SimChat* SimClient::chat(const std::string& name) {
    Lock lock(desktop_.mutex());
    return account_.chat(name);
}

std::optional<std::string> SimClient::open_chat_name() const {
    Lock lock(desktop_.mutex());
    const auto open = chat_page_->open_index();
    if (!open) return std::nullopt;
    return account_.chats[*open].name;
}

}  // namespace korvane::sim
