#include "utils/moments/collection.h"

#include <filesystem>

#include "utils/core/utf8.h"
#include "utils/moments/picture_name.h"
#include "utils/settings/settings_reads.h"

namespace korvane::moments {

bool collection_settings_present(flow::FlowContext& ctx, const std::string* target) {
    const bool present = (!target || !utf8::trim(*target).empty()) && !circle_database_path(ctx).empty() &&
                         !utf8::trim(settings::read_text(ctx.settings, "image_save")).empty();
    if (!present) ctx.warn(kCollectionWarningTitle, "请在通用设置栏填写: 朋友圈数据文件路径、朋友圈图片保存路径");
    return present;
}

std::string ready_image_folder(flow::FlowContext& ctx) {
    const std::string folder = image_folder_path(utf8::trim(settings::read_text(ctx.settings, "image_save")));
    std::filesystem::create_directories(std::filesystem::u8path(folder));
    return folder;
}

std::string circle_database_path(const flow::FlowContext& ctx) {
    return utf8::trim(settings::read_text(ctx.settings, "circle_database"));
}

std::string text_replacement(const flow::FlowContext& ctx) {
    if (!settings::read_flag(ctx.settings, "text_replace")) return {};
    return settings::read_text(ctx.settings, "text_replace_edit");
}

std::string collection_done_line(const flow::FlowContext& ctx) {
    return "\n✅ 全部页面采集完成，数据已保存到 " + circle_database_path(ctx);
}

}  // namespace korvane::moments
