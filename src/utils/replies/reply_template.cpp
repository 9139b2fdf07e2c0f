#include "utils/replies/reply_template.h"

#include <filesystem>

#include "utils/core/utf8.h"
#include "utils/formats/csv.h"
#include "utils/formats/file_io.h"
#include "utils/formats/text_rules.h"

namespace korvane::replies {

std::string trim_blanks(const std::string& text) {
    return utf8::encode(formats::strip_space(utf8::decode(text)));
}

ReplyLookup get_reply_from_csv(const std::string& csv_path, const std::string& message_text, ReplyMode mode,
                               bool strict, const LineSink& log) {
    log(std::string(kReadingTemplateLine) + message_text);
    const std::string message = trim_blanks(message_text);

    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::u8path(csv_path), ec)) {
        log("⚠️ 找不到模板文件：" + csv_path);
        return {};
    }
    std::vector<formats::CsvRecord> records;
    try {
        records = formats::parse_csv(formats::read_file(csv_path), formats::InvalidUtf8::Fail);
    } catch (const std::exception& e) {
        log(std::string("⚠️ 读取模板文件出错：") + e.what());
        return {};
    }

    std::vector<std::string> default_values;
    bool has_default = false;
    for (const auto& row : records) {
        if (row.empty()) continue;
        const std::string key = trim_blanks(row[0]);
        const bool matches = strict ? key == message : message.find(key) != std::string::npos;
        if (mode == ReplyMode::Simple) {
            if (matches && row.size() >= 2) return {trim_blanks(row[1]), {}};
            continue;
        }
        std::vector<std::string> values(5);
        for (std::size_t i = 1; i < row.size() && i <= 5; ++i) values[i - 1] = row[i];
        if (key == "*") {
            default_values = std::move(values);
            has_default = true;
            continue;
        }
        if (matches) return {{}, std::move(values)};
    }
    if (mode == ReplyMode::Detailed && has_default) {
        log("🔁 未匹配到关键字，使用默认模板 * 行");
        return {{}, std::move(default_values)};
    }
    return {};
}

}  // namespace korvane::replies
