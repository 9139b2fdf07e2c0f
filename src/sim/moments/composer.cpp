#include "sim/moments/composer.h"

#include <algorithm>
#include <filesystem>

namespace korvane::sim {

using platform::ControlType;
using platform::Key;

namespace {

// The upload of a post at the client's quickest.
constexpr double kUploadDelay = 1.0;

Rect within(const Rect& outer, long left, long top, long right, long bottom) {
    return Rect{outer.left + left, outer.top + top, outer.left + right, outer.top + bottom};
}

// The names a file dialog's field holds: every text in double quotes, or the whole trimmed
// text when it has none.
std::vector<std::string> quoted_names(const std::string& text) {
    std::vector<std::string> names;
    if (text.find('"') == std::string::npos) {
        const auto first = text.find_first_not_of(' ');
        if (first != std::string::npos) names.push_back(text.substr(first, text.find_last_not_of(' ') - first + 1));
        return names;
    }
    std::size_t at = 0;
    for (;;) {
        const auto open = text.find('"', at);
        if (open == std::string::npos) break;
        const auto close = text.find('"', open + 1);
        if (close == std::string::npos) break;
        if (close > open + 1) names.push_back(text.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return names;
}

}  // namespace

Composer::Composer(ClientShell& client)
    : client_(client),
      tags_([this](NodeProps props) { return dialog_->add_child(props); },
            [this](const std::string& query) {
                std::vector<PickerCandidate> rows;
                for (const std::string& tag : client_.account().tags)
                    if (tag.find(query) != std::string::npos) rows.push_back(PickerCandidate{tag, false});
                return rows;
            },
            [this](const std::set<std::string>& picked) { chosen_tags_.assign(picked.begin(), picked.end()); }) {}

void Composer::clear() {
    tags_.close();
    for (MemoryNodePtr* node : {&file_dialog_, &panel_, &dialog_, &closing_dialog_})
        if (*node) (*node)->remove();
    file_dialog_.reset();
    panel_.reset();
    post_box_.reset();
    visibility_button_.reset();
    dialog_.reset();
    closing_dialog_.reset();
    window_.reset();
    pictures_.clear();
    visibility_ = "公开";
    visibility_names_.clear();
}

void Composer::close() {
    if (upload_ends_at_ && client_.now() < *upload_ends_at_) {
        Account& account = client_.account();
        account.record.published.pop_back();
        account.own_posts.erase(account.own_posts.begin());
    }
    upload_ends_at_.reset();
    clear();
}

void Composer::start(const MemoryNodePtr& window) {
    clear();
    window_ = window;
    const Rect w = window->bounding_rectangle();
    file_dialog_ = window->add_child(NodeProps{"打开", "#32770", "", ControlType::Window, within(w, 40, 120, 510, 520)});
    file_dialog_->appear_after(client_.reaction(kWindowDelay));
    MemoryNodePtr field = file_dialog_->add_child(
        NodeProps{"文件名(N):", "Edit", "1148", ControlType::Edit, within(w, 100, 450, 420, 475)});
    field->on_key([this](MemoryNode& target, Key key, unsigned) {
        if (key == Key::Enter) submit_file_name(target);
    });
    file_dialog_->add_child(NodeProps{"打开(O)", "Button", "1", ControlType::Button, within(w, 330, 485, 410, 510)})
        ->on_click([this, field](MemoryNode&, platform::MouseButton) { submit_file_name(*field); });
    file_dialog_->add_child(NodeProps{"取消", "Button", "2", ControlType::Button, within(w, 420, 485, 500, 510)})
        ->on_click([this](MemoryNode&, platform::MouseButton) {
            file_dialog_->remove();
            file_dialog_.reset();
        });
}

void Composer::submit_file_name(MemoryNode& field) {
    namespace fs = std::filesystem;
    const std::string text = field.value();
    const std::vector<std::string> names = quoted_names(text);
    if (names.empty()) return;
    std::string& folder = client_.account().file_dialog_folder;
    std::error_code ec;
    if (text.find('"') == std::string::npos && fs::is_directory(fs::u8path(names[0]), ec)) {
        folder = names[0];
        field.assign_value("");
        return;
    }
    std::vector<std::string> pictures;
    for (const std::string& name : names) {
        const fs::path given = fs::u8path(name);
        const fs::path path = given.is_absolute() ? given : fs::u8path(folder) / given;
        // A name the folder lacks keeps the dialog open, as its error box would.
        if (!fs::is_regular_file(path, ec)) return;
        pictures.insert(pictures.begin(), path.u8string());
    }
    file_dialog_->remove();
    file_dialog_.reset();
    open_panel(std::move(pictures));
}

void Composer::open_panel(std::vector<std::string> pictures) {
    pictures_ = std::move(pictures);
    const Rect w = window_->bounding_rectangle();
    const long width = w.width(), height = w.height();
    panel_ = window_->add_child(
        NodeProps{"", "mmui::SnsPublishPanel", "", ControlType::Group, within(w, 0, 50, width, height)});
    post_box_ = panel_->add_child(
        NodeProps{"", "mmui::XValidatorTextEdit", "", ControlType::Edit, within(w, 20, 70, width - 20, 270)});
    long left = 20;
    for (const std::string& picture : pictures_) {
        panel_->add_child(NodeProps{std::filesystem::u8path(picture).filename().u8string(), "mmui::XImageView", "",
                                    ControlType::Image, within(w, left, 290, left + 80, 370)});
        left += 90;
    }
    visibility_button_ = panel_->add_child(
        NodeProps{"谁可以看  ", "mmui::XButton", "", ControlType::Button, within(w, 20, 400, width - 20, 440)});
    visibility_button_->on_click([this](MemoryNode&, platform::MouseButton) { open_visibility_dialog(); });
    post_box_->on_key([this](MemoryNode& box, Key key, unsigned modifiers) {
        if (key == Key::V && modifiers == platform::Ctrl) {
            if (auto text = client_.desktop().clipboard_text()) box.assign_value(box.value() + *text);
        } else if (key == Key::Tab) {
            visibility_button_->set_focus();
        }
    });
    panel_->add_child(NodeProps{"取消", "mmui::XButton", "", ControlType::Button,
                                within(w, width - 230, height - 60, width - 130, height - 20)})
        ->on_click([this](MemoryNode&, platform::MouseButton) {
            MemoryNodePtr window = window_;
            clear();
            window_ = window;
        });
    panel_->add_child(NodeProps{"发表", "mmui::XOutlineButton", "", ControlType::Button,
                                within(w, width - 120, height - 60, width - 20, height - 20)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { publish(); });
}

void Composer::open_visibility_dialog() {
    close_visibility_dialog();
    const Rect w = window_->bounding_rectangle();
    dialog_ = window_->add_child(NodeProps{"Weixin", "mmui::XDialog", "", ControlType::Window, within(w, 10, 60, 540, 760)});
    dialog_->appear_after(client_.reaction(kPopupDelay));
    const Rect d = dialog_->bounding_rectangle();
    long left = 10;
    for (const char* mode : {"公开", "私密", "谁可以看", "不给谁看"}) {
        const std::string m = mode;
        dialog_->add_child(NodeProps{m, "mmui::XRadioButton", "", ControlType::RadioButton, within(d, left, 10, left + 120, 40)})
            ->on_click([this, m](MemoryNode&, platform::MouseButton) { choose(m); });
        left += 128;
    }
    MemoryNodePtr bar = dialog_->add_child(NodeProps{"", "mmui::XView", "", ControlType::Pane, within(d, 0, 650, 530, 700)});
    bar->add_child(NodeProps{"确定", "mmui::XOutlineButton", "", ControlType::Button, within(d, 420, 660, 510, 690)})
        ->on_click([this](MemoryNode&, platform::MouseButton) {
            // The tag list lies over the dialog until it has closed.
            if (tags_.is_showing()) return;
            const bool restricting = chosen_mode_ == "谁可以看" || chosen_mode_ == "不给谁看";
            if (restricting && chosen_tags_.empty()) return;
            visibility_ = chosen_mode_;
            visibility_names_ = restricting ? chosen_tags_ : std::vector<std::string>{};
            dismiss_visibility_dialog();
        });
    bar->add_child(NodeProps{"取消", "mmui::XButton", "", ControlType::Button, within(d, 320, 660, 410, 690)})
        ->on_click([this](MemoryNode&, platform::MouseButton) { dismiss_visibility_dialog(); });
    chosen_mode_ = visibility_;
    chosen_tags_ = visibility_names_;
}

void Composer::choose(const std::string& mode) {
    chosen_mode_ = mode;
    chosen_tags_.clear();
    tags_.close();
    if (mode != "谁可以看" && mode != "不给谁看") return;
    const Rect d = dialog_->bounding_rectangle();
    const Rect s = within(d, 5, 50, 525, 610);
    PickerLayout layout;
    layout.window = NodeProps{"微信谁可以看", "mmui::XView", "", ControlType::Window, s};
    layout.search = NodeProps{"搜索", "mmui::XValidatorTextEdit", "", ControlType::Edit, within(s, 10, 10, 510, 40)};
    layout.results = NodeProps{"", "mmui::XView", "", ControlType::List, within(s, 0, 50, 520, 490)};
    layout.row_left = s.left + 10;
    layout.row_right = s.right - 10;
    layout.row_top = s.top + 50;
    layout.row_bottom = s.top + 490;
    layout.row_class = "mmui::SPSelectionBaseRow";
    layout.row_type = ControlType::ListItem;
    layout.button_bar = NodeProps{"", "mmui::XView", "", ControlType::Pane, within(s, 0, 495, 520, 545)};
    layout.confirm = NodeProps{"完成", "mmui::XOutlineButton", "", ControlType::Button, within(s, 420, 505, 500, 535)};
    layout.cancel = NodeProps{"取消", "mmui::XButton", "", ControlType::Button, within(s, 330, 505, 410, 535)};
    const auto reaction = [this] { return client_.reaction(kPopupDelay); };
    layout.show_after = reaction();
    layout.lookup = reaction;
    layout.closing = reaction;
    tags_.open(layout);
}

void Composer::close_visibility_dialog() {
    tags_.close();
    if (dialog_) dialog_->remove();
    dialog_.reset();
    if (closing_dialog_) closing_dialog_->remove();
    closing_dialog_.reset();
}

void Composer::dismiss_visibility_dialog() {
    tags_.close();
    if (closing_dialog_) closing_dialog_->remove();
    closing_dialog_ = std::move(dialog_);
    if (closing_dialog_) closing_dialog_->disappear_after(client_.reaction(kPopupDelay));
}

bool Composer::visibility_dialog_showing() const {
    return dialog_ != nullptr || (closing_dialog_ != nullptr && closing_dialog_->is_alive());
}

void Composer::publish() {
    const std::string text = post_box_->value();
    if (text.empty() && pictures_.empty()) return;
    // The visibility dialog is modal: the panel takes no click while it shows.
    if (visibility_dialog_showing()) return;
    if (upload_ends_at_ && client_.now() < *upload_ends_at_) return;  // still sending the last
    Account& account = client_.account();
    account.record.published.push_back(Record::Published{text, pictures_, visibility_, visibility_names_});
    MomentsPost post;
    post.author = account.nickname;
    post.text = text;
    post.pictures = pictures_;
    post.time = "刚刚";
    account.own_posts.insert(account.own_posts.begin(), post);
    close_visibility_dialog();
    const double upload = account.upload_seconds.value_or(client_.reaction(kUploadDelay));
    upload_ends_at_ = client_.now() + upload;
    panel_->disappear_after(upload);
}

}  // namespace korvane::sim
