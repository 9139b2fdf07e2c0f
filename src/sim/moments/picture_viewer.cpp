#include "sim/moments/picture_viewer.h"

#include <filesystem>

#include "platform/png_writer.h"

namespace korvane::sim {

using platform::ControlType;

namespace {

Rect from_corner(const Rect& outer, long left, long top, long width, long height) {
    return Rect{outer.left + left, outer.top + top, outer.left + left + width, outer.top + top + height};
}

}  // namespace

void PictureViewer::open(const std::string& picture) {
    close();
    picture_ = picture;
    // Opens in the middle of the screen; its buttons hang from its top-left corner, so they
    // stay inside it whatever size it is given.
    const platform::Size screen = client_.desktop().screen_size();
    const Rect frame{screen.width / 2 - 391, 100, screen.width / 2 + 391, 850};
    window_ = client_.open_popup(NodeProps{kWindowName, "mmui::ImagePreviewWindow", "", ControlType::Window, frame}, kWindowDelay);
    window_->add_child(NodeProps{picture, "mmui::XImageView", "", ControlType::Image, from_corner(frame, 0, 60, 380, 300)});
    const struct {
        const char* name;
        long left;
    } buttons[] = {{"保存", 10}, {"最大化", 60}, {"关闭", 110}};
    for (const auto& b : buttons) {
        const std::string name = b.name;
        window_->add_child(NodeProps{name, "mmui::XButton", "", ControlType::Button, from_corner(frame, b.left, 10, 40, 40)})
            ->on_click([this, name](MemoryNode&, platform::MouseButton) {
                if (name == "保存") open_save_dialog();
                if (name == "关闭") close();
            });
    }
}

void PictureViewer::close() {
    if (window_) window_->remove();
    window_.reset();
    dialog_.reset();
}

void PictureViewer::open_save_dialog() {
    if (dialog_) return;
    const Rect w = window_->bounding_rectangle();
    dialog_ = window_->add_child(NodeProps{"保存", "#32770", "", ControlType::Window, from_corner(w, 20, 80, 360, 200)});
    MemoryNodePtr field = dialog_->add_child(
        NodeProps{"文件名:", "Edit", "1001", ControlType::Edit, from_corner(w, 100, 180, 260, 25)});
    field->assign_value(picture_);
    dialog_->add_child(NodeProps{"保存(S)", "Button", "1", ControlType::Button, from_corner(w, 200, 240, 80, 30)})
        ->on_click([this, field](MemoryNode&, platform::MouseButton) { save(field->value()); });
    dialog_->add_child(NodeProps{"取消", "Button", "2", ControlType::Button, from_corner(w, 290, 240, 80, 30)})
        ->on_click([this](MemoryNode&, platform::MouseButton) {
            dialog_->remove();
            dialog_.reset();
        });
}

void PictureViewer::save(const std::string& target) {
    namespace fs = std::filesystem;
    if (target.empty()) return;
    fs::path path = fs::u8path(target);
    if (!path.is_absolute()) {
        const std::string& folder = client_.account().file_dialog_folder;
        path = (folder.empty() ? fs::current_path() : fs::u8path(folder)) / path;
    }
    std::error_code ec;
    if (!fs::is_directory(path.parent_path(), ec)) return;
    // A 2 × 2 picture, coloured by the picture's name.
    const auto tint = static_cast<std::uint8_t>(std::hash<std::string>{}(picture_) & 0xFF);
    std::vector<std::uint8_t> pixels(2 * 2 * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = tint;
        pixels[i + 1] = 0x80;
        pixels[i + 2] = static_cast<std::uint8_t>(0xFF - tint);
    }
    if (!platform::write_png_rgb(path.u8string(), 2, 2, pixels)) return;
    client_.account().record.saved_pictures.push_back(path.u8string());
    dialog_->remove();
    dialog_.reset();
}

}  // namespace korvane::sim
