#include "utils/massmsg/content_template.h"

#include <filesystem>

#include "utils/core/utf8.h"
#include "utils/formats/csv.h"
#include "utils/formats/file_io.h"
#include "utils/replies/reply_template.h"

namespace korvane::massmsg {

std::optional<std::vector<MessageItem>> load_group_message_template(const std::string& file_path,
                                                                    const LineSink& log,
                                                                    const ItemsSink& on_items) {
    console_line("DEBUG: load_group_message_template called with path: " + file_path);
    if (file_path.empty()) {
        log("❌ 群发内容文件路径为空。");
        return std::nullopt;
    }
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::u8path(file_path), ec)) {
        log("❌ 群发内容文件不存在：" + file_path);
        return std::nullopt;
    }
    std::vector<formats::CsvRecord> records;
    try {
        const std::string bytes = formats::read_file(file_path);
        // Read with replacement characters, a GBK file gives only "invalid type" lines: the
        // operator is told what the file is and how to save it instead.
        if (!utf8::is_valid(bytes) && formats::looks_like_gbk(bytes)) {
            log("❌ 群发内容文件不是 UTF-8 编码，看起来是 GBK（Excel 在中文 Windows 上另存为“CSV”时的编码）："
                "请在 Excel 中另存为“CSV UTF-8(逗号分隔)”后再加载：" + file_path);
            return std::nullopt;
        }
        records = formats::parse_csv(bytes, formats::InvalidUtf8::Replace);
    } catch (const std::exception& e) {
        const std::string error = e.what();
        log("❌ 加载群发内容文件时发生错误：" + error);
        const std::string details = std::string(dynamic_cast<const formats::FileError*>(&e) != nullptr
                                                    ? "FileError: "
                                                    : "Error: ") +
                                    error;
        log(details);
        console_line("FATAL ERROR in load_group_message_template: " + error);
        console_line(details);
        return std::nullopt;
    }
    std::vector<MessageItem> items;
    int n = 0;
    for (const auto& record : records) {
        ++n;
        const std::string number = std::to_string(n);
        if (record.size() < 2) {
            log("⚠️ 第 " + number + " 行内容不完整，已跳过。");
            continue;
        }
        const std::string type = replies::trim_blanks(record[0]);
        const std::string content = replies::trim_blanks(record[1]);
        if (type != "文本" && type != "附件") {
            log("⚠️ 第 " + number + " 行格式类型无效（应为 '文本' 或 '附件'），已跳过。");
            continue;
        }
        if (type == "附件" && !std::filesystem::exists(std::filesystem::u8path(content), ec)) {
            log("⚠️ 第 " + number + " 行附件文件不存在：" + content + "，已跳过。");
            continue;
        }
        items.emplace_back(type, content);
    }
    if (on_items) on_items(items);
    log("✅ 成功加载 " + std::to_string(items.size()) + " 条群发消息内容。");
    console_line("DEBUG: Successfully loaded " + std::to_string(items.size()) + " messages.");
    return items;
}

}  // namespace korvane::massmsg
