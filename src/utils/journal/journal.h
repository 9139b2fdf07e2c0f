#pragma once
// The journal: one row per action Korvane takes on a client (reply, forward, friend accepted,
// like, publish, collect, follow-post, export, mass message), in an SQLite file beside the
// other working files. One connection per process, shared by the worker threads under a
// mutex. Never required: a journal that cannot be opened answers every call with nothing and
// the caller goes on.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korvane::journal {

inline constexpr const char* kJournalFile = "config/journal.sqlite";
// The schema this build writes; older files are migrated on open.
int current_schema_version();

enum class Outcome { Intent, Done, Failed, Skipped };
// Stored words ("intent", "done", "failed", "skipped") and the tab's labels.
const char* outcome_code(Outcome o);
std::optional<Outcome> outcome_from_code(const std::string& code);
const char* outcome_label(Outcome o);

// Kinds of action, as stored.
namespace kind {
inline constexpr const char* kReply = "reply";
inline constexpr const char* kForward = "forward";
inline constexpr const char* kFriendAccepted = "friend_accepted";
inline constexpr const char* kLike = "like";
inline constexpr const char* kPublish = "publish";
inline constexpr const char* kCollect = "collect";
inline constexpr const char* kFollowPost = "follow_post";
inline constexpr const char* kExport = "export";
inline constexpr const char* kMassMessage = "mass_message";
}  // namespace kind
// Every kind, in the order the tab lists them.
const std::vector<std::string>& all_kinds();
// "回复", "群转发", … (the code itself for an unknown kind).
std::string kind_label(const std::string& kind);

// "YYYY-MM-DD HH:MM:SS", the form rows are stored and compared in.
std::string stamp(const platform::LocalTime& t);
// The run a row belongs to: what ran and when it started, e.g. "群发 2024-03-05 09:00:00".
inline std::string run_id(const std::string& what, const platform::LocalTime& started) {
    return what + " " + stamp(started);
}
// The first `chars` characters of a text, on one line, "…" when cut.
std::string preview_of(const std::string& text, std::size_t chars = 40);

struct Row {
    std::int64_t id = 0;
    std::string at;
    std::string account;
    std::string kind;
    std::string target;
    std::string preview;
    Outcome outcome = Outcome::Done;
    std::string reason;
    std::string run;
    std::optional<std::int64_t> task_id;  // mass messages
    std::string task_key;                 // mass messages: which task, across reused IDs
};

struct Filter {
    std::string from_day;  // "YYYY-MM-DD", empty: open
    std::string to_day;    // inclusive
    std::string account;   // exact; empty: any
    std::string kind;      // code; empty: any
    std::optional<Outcome> outcome;
    std::string text;  // within the target, preview or reason
    std::optional<std::int64_t> task_id;  // a mass-message task's rows
};

// Where the next page starts: after this row in newest-first order.
struct Cursor {
    std::string at;
    std::int64_t id = 0;
};

struct DayKindCount {
    std::string day;
    std::string kind;
    std::map<std::string, std::int64_t> by_outcome;  // outcome code → rows
};

class Journal {
public:
    enum class Mode { Write, ReadOnly };
    // Opens (and in Write mode creates and migrates) the file; never throws.
    explicit Journal(const std::string& path, Mode mode = Mode::Write);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    bool is_open() const;
    // Why it is not open.
    std::string error() const;
    const std::string& path() const { return path_; }

    // Hears, once, the first write that failed after a good open.
    void set_failure_sink(std::function<void(const std::string& line)> sink);

    // The new row's id, or 0 when nothing was recorded. `durable` waits for the disk
    // (mass-message intents and outcomes survive a power cut too).
    std::int64_t record(const Row& row, bool durable = false);
    // Sets the outcome of a row written as an intent.
    bool settle(std::int64_t id, Outcome outcome, const std::string& reason, const std::string& at,
                bool durable = false);

    // The newest row of each target of a mass-message task.
    std::map<std::string, Row> task_rows(const std::string& task_key) const;

    // Newest first, `limit` rows after the cursor.
    std::vector<Row> page(const Filter& filter, const std::optional<Cursor>& after, int limit) const;
    // How long a text filter scans the rows before it asks an index instead; zero asks the
    // index at once (the answer is the same either way).
    void set_text_scan_budget(std::chrono::milliseconds budget);
    std::int64_t count() const;

    // For the checker.
    int schema_version() const;
    // "ok", or the problems PRAGMA integrity_check found.
    std::vector<std::string> integrity_check() const;
    std::vector<DayKindCount> summary_by_day_and_kind() const;

private:
    void fail_once(const std::string& what);
    bool exec(const std::string& sql);
    bool migrate();

    std::string path_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    std::string error_;
    bool failed_once_ = false;
    std::chrono::milliseconds text_scan_budget_{15};
    std::function<void(const std::string&)> failure_sink_;
};

// Adds the SQL functions the journal's triggers call to a connection of one's own (a bulk load).
void add_journal_functions(sqlite3* db);

// Opens the process's journal; a journal that is not open is still returned (its error says why).
std::unique_ptr<Journal> open_journal(const std::string& path);

}  // namespace korvane::journal
