#pragma once
// The Moments database: one workbook of posts, columns A "日期时间", B "微信号", C "内容",
// D "图片路径", E "发文状态", F "跟圈状态", G the key (MD5 of the post text). Every operation
// opens the file, works and saves it whole under one process-wide mutex. Messages are console lines.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "utils/core/console.h"
#include "utils/formats/xlsx.h"

namespace korvane::moments {

inline constexpr const char* kNotPublished = "未发布";  // 发文状态 before WordPress publishing
inline constexpr const char* kNotPosted = "未跟圈";     // 跟圈状态 before Moments posting
inline constexpr const char* kPublishHeader = "发文状态";
inline constexpr const char* kPostHeader = "跟圈状态";

// The key of a post: MD5 of the text's UTF-8 bytes, 32 lowercase hexadecimal digits.
std::string post_key(const std::string& text);

struct MomentsPost {
    std::string text, image_paths, publish_state, post_state, key;
    bool empty() const { return text.empty() && image_paths.empty() && publish_state.empty() && post_state.empty() && key.empty(); }
};

// What became of a status stamp: in the file; kept in memory until the file can be written;
// nowhere (no such column or row, or the file could not be read).
enum class StampOutcome { Written, Kept, NotStored };

// Where the workbooks come from; tests replace it to make a file refuse access.
class WorkbookFiles {
public:
    virtual ~WorkbookFiles() = default;
    virtual formats::Workbook read(const std::string& path) = 0;
    virtual void write(const std::string& path, const formats::Workbook& workbook) = 0;
};
WorkbookFiles& disk_workbook_files();
// The files a database uses when it is given none: the disk, or what a test put in place
// (nullptr puts the disk back).
WorkbookFiles& default_workbook_files();
void set_default_workbook_files(WorkbookFiles* files);

class MomentsDatabase {
public:
    // database_path: the workbook new posts are appended to (the setting `circle_database`).
    MomentsDatabase(std::string database_path, platform::Clock& clock, WorkbookFiles& files = default_workbook_files());

    // The one mutex every operation on the database (and the Moments table's load) holds.
    static std::mutex& mutex();

    const std::string& database_path() const { return database_path_; }
    // Where its failures and warnings go (the message log of the step using it); without one,
    // the console.
    void report_failures_to(LineSink log) { log_ = std::move(log); }

    // Whether some row from row 2 on carries the text's key. Failures reach the caller.
    bool check_unique_content(const std::string& text);
    // Appends a post; gives its key, or nothing for a duplicate or a failed write. A locked file
    // is tried three times with waits of 30 s and 60 s (without the mutex); a stop flag set
    // during a wait ends it at once, with nothing written. A missing or unreadable workbook in
    // the first scan reaches the caller.
    std::optional<std::string> write_to_excel(const std::string& date_time, const std::string& author,
                                              const std::string& text, const std::string& image_paths,
                                              const std::atomic<bool>* stop = nullptr);
    // Stamps the column with the given header in the first row carrying the key; a console
    // line says why a stamp is not in the file. A stamp the file refused (held open by
    // a spreadsheet program) is kept for the rest of the run: every read of the workbook sees
    // it, and every later stamp or read tries to write it again.
    StampOutcome update_excel_status(const std::string& key, const std::string& header, const std::string& value,
                             const std::string& path);
    // The stamps still waiting for their file.
    static std::size_t pending_stamps();
    // The last row from row 2 whose state equals the wanted one (WordPress state first, else
    // Moments state) and whose text and images are non-empty; five empty texts when none.
    MomentsPost read_one_post_from_excel(const std::string& path, const std::string& wanted_publish_state,
                                         const std::string& wanted_post_state);

    // Every row of the database's sheet as texts (A to G at least), header included.
    std::vector<std::vector<std::string>> read_rows(const std::string& path);
    // Writes the right key into column G of every row with text whose key is missing or wrong;
    // gives the number of rows changed (the file is written only when it is not 0).
    int fix_keys(const std::string& path);

private:
    std::string database_path_;
    platform::Clock& clock_;
    WorkbookFiles& files_;
    LineSink log_;
};

}  // namespace korvane::moments
