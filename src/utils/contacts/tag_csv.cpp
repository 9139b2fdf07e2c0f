#include "utils/contacts/tag_csv.h"

#include <filesystem>
#include <system_error>

#include "utils/formats/csv.h"
#include "utils/formats/file_io.h"

namespace korvane::contacts {

std::string tag_csv_path(const std::string& account) { return "exports/通讯录标签导出_" + account + ".csv"; }

TagFileResult write_tag_csv(const std::string& path, const std::set<std::string>& names,
                            const std::function<bool()>& should_stop) {
    const std::filesystem::path folder = std::filesystem::u8path(path).parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) throw formats::FileError("cannot create " + folder.u8string() + ": " + ec.message());
    }
    std::vector<formats::CsvRecord> records{{"标签名称"}};
    TagFileResult result;
    for (const auto& name : names) {  // std::set of UTF-8 texts: code-point order
        if (should_stop && should_stop()) {
            result.stopped = true;
            break;
        }
        records.push_back({name});
        ++result.written;
    }
    formats::write_file_atomically(path, std::string(formats::kUtf8Bom) + formats::render_csv(records));
    return result;
}

}  // namespace korvane::contacts
