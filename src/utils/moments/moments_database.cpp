#include "utils/moments/moments_database.h"

#include <algorithm>

#include "utils/core/console.h"
#include "utils/flow/retry.h"
#include "utils/moments/md5.h"

namespace korvane::moments {

namespace {

constexpr std::size_t kText = 2, kImages = 3, kPublish = 4, kPost = 5, kKey = 6;

class DiskWorkbookFiles final : public WorkbookFiles {
public:
    formats::Workbook read(const std::string& path) override { return formats::read_xlsx(path); }
    void write(const std::string& path, const formats::Workbook& workbook) override {
        formats::write_xlsx(path, workbook);
    }
};

// A stamp made after a post went out whose file refused the write. Guarded by the database mutex.
struct PendingStamp {
    std::string path, key, header, value;
};
std::vector<PendingStamp>& pending() {
    static std::vector<PendingStamp> stamps;
    return stamps;
}

WorkbookFiles* default_files = nullptr;

std::optional<std::size_t> column_of(const formats::Sheet& sheet, const std::string& header) {
    const std::size_t width = sheet.rows.empty() ? 0 : sheet.rows[0].size();
    for (std::size_t c = 0; c < width; ++c)
        if (sheet.text(0, c) == header) return c;
    return std::nullopt;
}

// Puts the pending stamps of this file into the sheet; true when one changed a cell.
bool apply_pending(const std::string& path, formats::Sheet& sheet) {
    bool changed = false;
    for (const PendingStamp& p : pending()) {
        if (p.path != path) continue;
        const auto column = column_of(sheet, p.header);
        if (!column) continue;
        for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
            if (sheet.text(r, kKey) != p.key) continue;
            if (sheet.text(r, *column) != p.value) {
                sheet.set_text(r, *column, p.value);
                changed = true;
            }
            break;
        }
    }
    return changed;
}

void forget_pending(const std::string& path) {
    auto& p = pending();
    p.erase(std::remove_if(p.begin(), p.end(), [&](const PendingStamp& s) { return s.path == path; }), p.end());
}

// The workbook as read, with the pending stamps in it; they are written when the file lets us.
formats::Workbook read_with_pending(WorkbookFiles& files, const std::string& path, const LineSink& log) {
    formats::Workbook wb = files.read(path);
    if (apply_pending(path, wb.active_sheet())) {
        try {
            files.write(path, wb);
            forget_pending(path);
            console_line("✅ 已补写之前未能写入的状态: " + path);
        } catch (const std::exception& e) {
            store_line(log, std::string("❌ 补写状态仍未成功: ") + e.what());
        }
    }
    return wb;
}

bool has_key(const formats::Sheet& sheet, const std::string& key) {
    for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
        if (sheet.text(r, kKey) == key) return true;
    }
    return false;
}

}  // namespace

std::string post_key(const std::string& text) { return md5_hex(text); }

WorkbookFiles& disk_workbook_files() {
    static DiskWorkbookFiles files;
    return files;
}

WorkbookFiles& default_workbook_files() { return default_files ? *default_files : disk_workbook_files(); }
void set_default_workbook_files(WorkbookFiles* files) { default_files = files; }

std::size_t MomentsDatabase::pending_stamps() {
    std::lock_guard<std::mutex> lock(mutex());
    return pending().size();
}

std::mutex& MomentsDatabase::mutex() {
    static std::mutex m;
    return m;
}

MomentsDatabase::MomentsDatabase(std::string database_path, platform::Clock& clock, WorkbookFiles& files)
    : database_path_(std::move(database_path)), clock_(clock), files_(files) {}

bool MomentsDatabase::check_unique_content(const std::string& text) {
    const std::string key = post_key(text);
    const std::string path = database_path();
    std::lock_guard<std::mutex> lock(mutex());
    return has_key(files_.read(path).active_sheet(), key);
}

std::optional<std::string> MomentsDatabase::write_to_excel(const std::string& date_time, const std::string& author,
                                                           const std::string& text, const std::string& image_paths,
                                                           const std::atomic<bool>* stop) {
    const std::string path = database_path();
    console_line("📝 正在写入 Excel: " + author + ", " + text + ", " + image_paths + ", " + path);
    const std::string key = post_key(text);
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (has_key(files_.read(path).active_sheet(), key)) {
            console_line("⚠️ 已存在该记录，跳过写入");
            return std::nullopt;
        }
    }
    for (int refusals = 0;;) {
        try {
            std::lock_guard<std::mutex> lock(mutex());
            formats::Workbook wb = files_.read(path);
            formats::Sheet& sheet = wb.active_sheet();
            if (has_key(sheet, key)) {
                console_line("✅ 已存在此内容，跳过: " + key);
                return std::nullopt;
            }
            sheet.append_row({date_time, author, text, image_paths, kNotPublished, kNotPosted, key});
            files_.write(path, wb);
            console_line("✅ 写入 EXCEL 成功");
            return key;
        } catch (const formats::XlsxError& e) {
            store_line(log_, std::string("❌ 写入 EXCEL 失败: ") + e.what());
            if (!e.permission_denied()) return std::nullopt;
            ++refusals;
            if (refusals >= 3) {
                store_line(log_, "❌ 重试次数超过限制，操作失败。");
                return std::nullopt;
            }
            const int seconds = 30 * refusals;
            store_line(log_, "⚠️ 请关闭占用的 Excel 文件，正在等待 " + std::to_string(seconds) + " 秒后重试...");
            if (!flow::sleep_unless_stopped(clock_, seconds, stop)) {
                store_line(log_, "⏹️ 已停止，未写入 EXCEL");
                return std::nullopt;
            }
        } catch (const std::exception& e) {
            store_line(log_, std::string("❌ 写入 EXCEL 失败: ") + e.what());
            return std::nullopt;
        }
    }
}

StampOutcome MomentsDatabase::update_excel_status(const std::string& key, const std::string& header, const std::string& value,
                                          const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex());
    try {
        formats::Workbook wb = files_.read(path);
        formats::Sheet& sheet = wb.active_sheet();
        const auto column = column_of(sheet, header);
        if (!column) {
            store_line(log_, "❌ 未找到列名: " + header);
            return StampOutcome::NotStored;
        }
        for (std::size_t r = 1; r < sheet.rows.size() && !key.empty(); ++r) {
            if (sheet.text(r, kKey) != key) continue;
            sheet.set_text(r, *column, value);
            apply_pending(path, sheet);
            try {
                files_.write(path, wb);
            } catch (const std::exception& e) {
                pending().push_back({path, key, header, value});
                store_line(log_, std::string("❌ 更新 Excel 失败: ") + e.what());
                return StampOutcome::Kept;
            }
            forget_pending(path);
            console_line("✅ 更新 Excel 中 " + header + " 为: " + value);
            return StampOutcome::Written;
        }
        store_line(log_, "❌ 没有找到对应的 unique_key: " + key);
    } catch (const std::exception& e) {
        store_line(log_, std::string("❌ 更新 Excel 失败: ") + e.what());
    }
    return StampOutcome::NotStored;
}

MomentsPost MomentsDatabase::read_one_post_from_excel(const std::string& path, const std::string& wanted_publish_state,
                                                      const std::string& wanted_post_state) {
    std::unique_lock<std::mutex> lock(mutex());
    const formats::Workbook wb = read_with_pending(files_, path, log_);
    lock.unlock();
    const formats::Sheet& sheet = wb.active_sheet();
    MomentsPost chosen;
    for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
        MomentsPost row{sheet.text(r, kText), sheet.text(r, kImages), sheet.text(r, kPublish), sheet.text(r, kPost),
                        sheet.text(r, kKey)};
        const bool complete = !row.text.empty() && !row.image_paths.empty();
        bool qualifies = false;
        if (!wanted_publish_state.empty() && row.publish_state == wanted_publish_state) {
            qualifies = complete;
        } else if (!wanted_post_state.empty() && row.post_state == wanted_post_state) {
            qualifies = complete;
        }
        if (qualifies) chosen = std::move(row);
    }
    if (chosen.empty()) console_line("❌ 没有找到符合条件的文章");
    return chosen;
}

std::vector<std::vector<std::string>> MomentsDatabase::read_rows(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex());
    const formats::Workbook wb = read_with_pending(files_, path, log_);
    lock.unlock();
    const formats::Sheet& sheet = wb.active_sheet();
    const std::size_t width = std::max<std::size_t>(sheet.max_column(), kKey + 1);
    std::vector<std::vector<std::string>> rows;
    rows.reserve(sheet.rows.size());
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) rows.push_back(sheet.row_texts(r, width));
    return rows;
}

int MomentsDatabase::fix_keys(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex());
    formats::Workbook wb = files_.read(path);
    formats::Sheet& sheet = wb.active_sheet();
    int changed = 0;
    for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
        const std::string& text = sheet.text(r, kText);
        if (text.empty()) continue;
        const std::string key = post_key(text);
        if (sheet.text(r, kKey) == key) continue;
        sheet.set_text(r, kKey, key);
        ++changed;
    }
    if (changed > 0) files_.write(path, wb);
    return changed;
}

}  // namespace korvane::moments
