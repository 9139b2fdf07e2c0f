#include "utils/moments/collection.h"

#include <filesystem>

#include "utils/core/utf8.h"
#include "utils/moments/picture_name.h"
#include "utils/settings/setting_keys.h"

namespace korvane::moments {

bool collection_settings_present(flow::FlowContext& ctx, const std::string* target) {
    const bool present = (!target || !utf8::trim(*target).empty()) && !circle_database_path(ctx).empty() &&
                         !settings::keys::image_save.read_trimmed(ctx.settings).empty();
    if (!present) ctx.warn(kCollectionWarningTitle, "请在通用设置栏填写: 朋友圈数据文件路径、朋友圈图片保存路径");
    return present;
}

std::string ready_image_folder(flow::FlowContext& ctx) {
    const std::string folder = image_folder_path(settings::keys::image_save.read_trimmed(ctx.settings));
    std::filesystem::create_directories(std::filesystem::u8path(folder));
    return folder;
}

std::string circle_database_path(const flow::FlowContext& ctx) {
    return settings::keys::circle_database.read_trimmed(ctx.settings);
}

std::string text_replacement(const flow::FlowContext& ctx) {
    if (!settings::keys::text_replace.read(ctx.settings)) return {};
    return settings::keys::text_replace_edit.read(ctx.settings);
}

std::string collection_done_line(const flow::FlowContext& ctx) {
    return "\n✅ 全部页面采集完成，数据已保存到 " + circle_database_path(ctx);
}

}  // namespace korvane::moments
