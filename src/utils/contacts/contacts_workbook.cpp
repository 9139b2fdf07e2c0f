#include "utils/contacts/contacts_workbook.h"

#include <filesystem>

#include "utils/formats/xlsx.h"
#include "utils/replies/reply_template.h"

namespace korvane::contacts {

namespace {

namespace fs = std::filesystem;
using formats::Workbook;
using formats::XlsxError;

std::string trimmed(const std::string& s) { return replies::trim_blanks(s); }

// The column of a header in row 1 (first match), or npos.
std::size_t find_header(const formats::Sheet& sheet, const std::string& header) {
    const std::size_t width = sheet.rows.empty() ? 0 : sheet.rows[0].size();
    for (std::size_t c = 0; c < width; ++c) {
        if (sheet.text(0, c) == header) return c;
    }
    return std::string::npos;
}

std::string join(const std::vector<std::string>& items, const std::string& sep) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : sep) + i;
    return out;
}

}  // namespace

std::string dedup_path_for(const std::string& raw_path) {
    const std::string ext = ".xlsx";
    const std::size_t at = raw_path.rfind(ext);
    if (at == std::string::npos) return raw_path + "_去重";
    return raw_path.substr(0, at) + "_去重" + raw_path.substr(at);
}

void create_contacts_workbook(const std::string& path) {
    formats::write_xlsx(path, formats::single_sheet_workbook(kContactsSheet, {kContactHeaders}));
}

std::string prepare_contact_files(const std::string& raw_path) {
    const fs::path folder = fs::u8path(raw_path).parent_path();
    if (!folder.empty()) fs::create_directories(folder);
    if (!fs::exists(fs::u8path(raw_path))) create_contacts_workbook(raw_path);
    const std::string dedup = dedup_path_for(raw_path);
    if (!fs::exists(fs::u8path(dedup))) {
        console_line("⚠️ 去重文件 " + dedup + " 不存在，创建新空文件...");
        create_contacts_workbook(dedup);
        console_line("✅ 已创建空的去重文件: " + dedup);
    }
    return dedup;
}

std::size_t count_stored_contacts(const std::string& path) {
    const Workbook wb = formats::read_xlsx(path);
    const formats::Sheet& sheet = wb.active_sheet();
    std::size_t n = 0;
    for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
        for (const auto& cell : sheet.rows[r]) {
            if (!cell.text.empty()) {
                ++n;
                break;
            }
        }
    }
    return n;
}

bool append_contacts(const std::string& raw_path, const std::vector<ContactDetails>& batch, const LineSink& log) {
    Workbook wb;
    try {
        wb = formats::read_xlsx(raw_path);
    } catch (const XlsxError& e) {
        if (e.kind() == XlsxError::Kind::NotZip) {
            log("错误：文件不是有效的 ZIP 文件，可能已损坏或格式不正确！");
        } else if (e.kind() == XlsxError::Kind::NotWorkbook) {
            log("错误：文件格式不正确，无法解析该文件！");
        } else {
            log(e.what());
        }
        return false;
    }
    try {
        formats::Sheet& sheet = wb.active_sheet();
        for (const auto& record : batch) {
            std::vector<std::string> row;
            for (const auto& header : kContactHeaders) {
                const auto it = record.find(header);
                row.push_back(it != record.end() ? it->second : std::string());
            }
            sheet.append_row(row);
        }
        formats::write_xlsx(raw_path, wb);
    } catch (const std::exception& e) {
        log(e.what());
        return false;
    }
    return true;
}

std::string deduplicate_excel_contacts(const std::string& raw_path, const std::string& id_header, const LineSink& log) {
    const std::string dedup = dedup_path_for(raw_path);
    try {
        const Workbook raw = formats::read_xlsx(raw_path);
        const formats::Sheet& sheet = raw.active_sheet();
        const std::size_t id = find_header(sheet, id_header);
        if (id == std::string::npos) {
            store_line(log, "❌ 未找到列：" + id_header);
            return {};
        }
        Workbook out;
        out.sheets.push_back(formats::Sheet{kContactsSheet, {}});
        formats::Sheet& kept = out.sheets[0];
        kept.rows.push_back(sheet.rows.empty() ? formats::Row{} : sheet.rows[0]);
        // A contact whose ID could not be read is told apart by its display name, the name
        // mass messaging addresses it by; a row with neither is no contact.
        const std::size_t name = find_header(sheet, kContactHeaders[0]);
        std::set<std::string> seen;
        for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
            const std::string wxid = trimmed(sheet.text(r, id));
            const std::string shown = name == std::string::npos ? std::string() : trimmed(sheet.text(r, name));
            if (wxid.empty() && shown.empty()) continue;
            const std::string key = wxid.empty() ? "name:" + shown : "id:" + wxid;
            if (seen.insert(key).second) kept.rows.push_back(sheet.rows[r]);
        }
        formats::write_xlsx(dedup, out);
        console_line("✅ 去重后保存为: " + dedup + "（共 " + std::to_string(kept.rows.size() - 1) + " 位联系人）");
        return dedup;
    } catch (const std::exception& e) {
        store_line(log, std::string("⚠️ 去重保存失败: ") + e.what());
        return {};
    }
}

bool is_contact_in_excel(const std::string& path, const std::string& name, const std::string& column) {
    try {
        const Workbook wb = formats::read_xlsx(path);
        const formats::Sheet& sheet = wb.active_sheet();
        const std::size_t c = find_header(sheet, column);
        if (c == std::string::npos) {
            console_line("❌ 未找到列：" + column);
            return false;
        }
        const std::string wanted = trimmed(name);
        for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
            const std::string& cell = sheet.text(r, c);
            if (!cell.empty() && trimmed(cell) == wanted) return true;
        }
        return false;
    } catch (const std::exception& e) {
        console_line(std::string("❌ 读取 Excel 失败: ") + e.what());
        return false;
    }
}

bool StoredContactNames::contains(const std::string& name) {
    std::error_code error;
    const fs::path file = fs::u8path(path_);
    const auto modified = fs::last_write_time(file, error);
    const std::uintmax_t size = error ? 0 : fs::file_size(file, error);
    const Stamp now{error ? 0 : static_cast<std::int64_t>(modified.time_since_epoch().count()), size};
    if (error || !stamp_ || !(*stamp_ == now)) {
        stamp_.reset();
        names_.clear();
        try {
            const Workbook wb = formats::read_xlsx(path_);
            const formats::Sheet& sheet = wb.active_sheet();
            const std::size_t c = find_header(sheet, column_);
            if (c == std::string::npos) {
                store_line(log_, "❌ 未找到列：" + column_);
                return false;
            }
            for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
                const std::string& cell = sheet.text(r, c);
                if (!cell.empty()) names_.insert(trimmed(cell));
            }
            if (!error) stamp_ = now;
        } catch (const std::exception& e) {
            store_line(log_, std::string("❌ 读取 Excel 失败: ") + e.what());
            return false;
        }
    }
    return names_.count(trimmed(name)) > 0;
}

ContactsLoad load_contacts_book(const std::string& path) {
    ContactsLoad out;
    try {
        const Workbook wb = formats::read_xlsx(path);
        const formats::Sheet& sheet = wb.active_sheet();
        std::vector<std::size_t> columns;
        for (const auto& header : kContactHeaders) {
            const std::size_t c = find_header(sheet, header);
            if (c == std::string::npos) {
                out.missing_column = header;
                out.message = "❌ Excel 文件缺少必要的列：'" + header + "'。请确保包含：" + join(kContactHeaders, ", ");
                return out;
            }
            columns.push_back(c);
        }
        for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
            ContactRecord record;
            for (std::size_t c : columns) record.push_back(sheet.text(r, c));
            for (std::size_t f = 0; f < 4; ++f) {
                if (!record[4 + f].empty()) out.book.filter_values[f].insert(record[4 + f]);
            }
            out.book.records.push_back(std::move(record));
        }
        out.ok = true;
    } catch (const XlsxError& e) {
        out.message = e.kind() == XlsxError::Kind::Io && !std::filesystem::exists(std::filesystem::u8path(path))
                          ? "❌ 联系人文件未找到：" + path
                          : std::string("❌ 加载联系人文件时发生错误：") + e.what();
    }
    return out;
}

}  // namespace korvane::contacts
