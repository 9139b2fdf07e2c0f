#include "utils/chat/menu_offsets.h"

namespace korvane::chat {

const std::vector<MenuOffset>& menu_offsets() {
    static const std::vector<MenuOffset> table = {
        {"聊天记录", 20, 45}, {"视频号", 20, 45}, {"文件", 20, 150},  {"位置", 20, 20},   {"笔记", 20, 20},
        {"QQ音乐", 20, 20},   {"听一听", 20, 20}, {"动画表情", 20, 55}, {"小程序", 20, 20}, {"[链接]", 20, 20},
        {"视频", 20, 20},     {"图片", 20, 125},
    };
    return table;
}

const MenuOffset& default_menu_offset() {
    static const MenuOffset fallback{"DEFAULT", 20, 130};
    return fallback;
}

std::optional<MenuOffset> choose_menu_offset(const std::string& text, const std::string& class_name,
                                             const std::function<bool()>& stopped) {
    for (const MenuOffset& entry : menu_offsets()) {
        if (stopped && stopped()) return std::nullopt;
        if (class_name != kTextMessageClass && text.find(entry.key) != std::string::npos) return entry;
    }
    return default_menu_offset();
}

}  // namespace korvane::chat
