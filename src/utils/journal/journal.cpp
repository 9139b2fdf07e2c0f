#include "utils/journal/journal.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "utils/core/utf8.h"

namespace korvane::journal {

namespace {

// Each entry brings the schema from its index to the next version; applied in one
// transaction with the version it reaches.
const std::vector<const char*>& migrations() {
    static const std::vector<const char*> steps = {
        // 1: the rows and the indexes the tab pages on (newest first within each filter).
        "CREATE TABLE actions("
        " id INTEGER PRIMARY KEY,"
        " at TEXT NOT NULL,"
        " account TEXT NOT NULL DEFAULT '',"
        " kind TEXT NOT NULL,"
        " target TEXT NOT NULL DEFAULT '',"
        " preview TEXT NOT NULL DEFAULT '',"
        " outcome TEXT NOT NULL,"
        " reason TEXT NOT NULL DEFAULT '',"
        " run TEXT NOT NULL DEFAULT '',"
        " task_id INTEGER,"
        " task_key TEXT);"
        "CREATE INDEX actions_at ON actions(at);"
        "CREATE INDEX actions_kind_at ON actions(kind, at);"
        "CREATE INDEX actions_account_at ON actions(account, at);"
        "CREATE INDEX actions_outcome_at ON actions(outcome, at);"
        "CREATE INDEX actions_task ON actions(task_key, target) WHERE task_key IS NOT NULL;",
        // 2: text search by substring (three characters or more) without a scan of every row.
        "CREATE VIRTUAL TABLE actions_text USING fts5(target, preview, reason, content='actions',"
        " content_rowid='id', tokenize='trigram');"
        "CREATE TRIGGER actions_text_insert AFTER INSERT ON actions BEGIN"
        " INSERT INTO actions_text(rowid, target, preview, reason) VALUES (new.id, new.target, new.preview,"
        " new.reason); END;"
        "CREATE TRIGGER actions_text_update AFTER UPDATE ON actions BEGIN"
        " INSERT INTO actions_text(actions_text, rowid, target, preview, reason) VALUES ('delete', old.id,"
        " old.target, old.preview, old.reason);"
        " INSERT INTO actions_text(rowid, target, preview, reason) VALUES (new.id, new.target, new.preview,"
        " new.reason); END;"
        "CREATE TRIGGER actions_text_delete AFTER DELETE ON actions BEGIN"
        " INSERT INTO actions_text(actions_text, rowid, target, preview, reason) VALUES ('delete', old.id,"
        " old.target, old.preview, old.reason); END;"
        "INSERT INTO actions_text(actions_text) VALUES ('rebuild');",
        // 3: a mass-message task's rows, newest first, for the tab.
        "CREATE INDEX actions_task_id_at ON actions(task_id, at);",
        // 4: text search by one or two characters, which the trigram index cannot answer.
        "CREATE VIRTUAL TABLE actions_grams USING fts5(grams, content='', detail='none', columnsize=0,"
        " tokenize='ascii');"
        "CREATE TRIGGER actions_grams_insert AFTER INSERT ON actions BEGIN"
        " INSERT INTO actions_grams(rowid, grams) VALUES (new.id, korvane_grams(new.target, new.preview,"
        " new.reason)); END;"
        "CREATE TRIGGER actions_grams_update AFTER UPDATE ON actions BEGIN"
        " INSERT INTO actions_grams(actions_grams, rowid, grams) VALUES ('delete', old.id,"
        " korvane_grams(old.target, old.preview, old.reason));"
        " INSERT INTO actions_grams(rowid, grams) VALUES (new.id, korvane_grams(new.target, new.preview,"
        " new.reason)); END;"
        "CREATE TRIGGER actions_grams_delete AFTER DELETE ON actions BEGIN"
        " INSERT INTO actions_grams(actions_grams, rowid, grams) VALUES ('delete', old.id,"
        " korvane_grams(old.target, old.preview, old.reason)); END;"
        "INSERT INTO actions_grams(rowid, grams) SELECT id, korvane_grams(target, preview, reason) FROM actions;",
    };
    return steps;
}

// One prepared statement, finalised on every path.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    void bind(int i, const std::string& v) { sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
    void bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    int step() { return sqlite3_step(stmt_); }
    std::string text(int col) const {
        const auto* p = sqlite3_column_text(stmt_, col);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
                 : std::string();
    }
    std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    bool null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::string error() const { return sqlite3_errmsg(db_); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kRowColumns =
    "actions.id, actions.at, actions.account, actions.kind, actions.target, actions.preview, actions.outcome,"
    " actions.reason, actions.run, actions.task_id, actions.task_key";

Row read_row(const Statement& s) {
    Row r;
    r.id = s.integer(0);
    r.at = s.text(1);
    r.account = s.text(2);
    r.kind = s.text(3);
    r.target = s.text(4);
    r.preview = s.text(5);
    r.outcome = outcome_from_code(s.text(6)).value_or(Outcome::Done);
    r.reason = s.text(7);
    r.run = s.text(8);
    if (!s.null(9)) r.task_id = s.integer(9);
    r.task_key = s.text(10);
    return r;
}

void append_hex(std::string& out, char32_t c) {
    static const char digits[] = "0123456789abcdef";
    for (unsigned char b : utf8::encode(c)) {
        out += digits[b >> 4];
        out += digits[b & 0xf];
    }
}

// korvane_grams(target, preview, reason): every character that is not a blank starts one
// token, the hex of its UTF-8 bytes followed by the next character's (or alone before a
// blank or the end). A two-character text is then one token, and a one-character text the
// prefix of the tokens it starts; hex keeps punctuation from splitting a token.
void grams_function(sqlite3_context* context, int argc, sqlite3_value** argv) {
    std::string out;
    for (int a = 0; a < argc; ++a) {
        const unsigned char* raw = sqlite3_value_text(argv[a]);
        if (raw == nullptr) continue;
        const std::u32string text = utf8::decode(reinterpret_cast<const char*>(raw));
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (utf8::is_blank(text[i])) continue;
            if (!out.empty()) out += ' ';
            append_hex(out, text[i]);
            if (i + 1 < text.size() && !utf8::is_blank(text[i + 1])) append_hex(out, text[i + 1]);
        }
    }
    sqlite3_result_text(context, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// Stops a statement that runs past its budget (the text scan falls back to the index then).
int past_deadline(void* deadline) {
    return std::chrono::steady_clock::now() > *static_cast<std::chrono::steady_clock::time_point*>(deadline) ? 1 : 0;
}

}  // namespace

int current_schema_version() { return static_cast<int>(migrations().size()); }

const char* outcome_code(Outcome o) {
    switch (o) {
        case Outcome::Intent: return "intent";
        case Outcome::Done: return "done";
        case Outcome::Failed: return "failed";
        case Outcome::Skipped: return "skipped";
    }
    return "done";
}

std::optional<Outcome> outcome_from_code(const std::string& code) {
    for (Outcome o : {Outcome::Intent, Outcome::Done, Outcome::Failed, Outcome::Skipped})
        if (code == outcome_code(o)) return o;
    return std::nullopt;
}

const char* outcome_label(Outcome o) {
    switch (o) {
        case Outcome::Intent: return "未确认";
        case Outcome::Done: return "完成";
        case Outcome::Failed: return "失败";
        case Outcome::Skipped: return "跳过";
    }
    return "";
}

const std::vector<std::string>& all_kinds() {
    static const std::vector<std::string> kinds = {kind::kReply,   kind::kForward,    kind::kFriendAccepted,
                                                   kind::kLike,    kind::kPublish,    kind::kCollect,
                                                   kind::kFollowPost, kind::kExport, kind::kMassMessage};
    return kinds;
}

std::string kind_label(const std::string& k) {
    static const std::map<std::string, std::string> labels = {
        {kind::kReply, "自动回复"},   {kind::kForward, "群同步转发"}, {kind::kFriendAccepted, "通过好友"},
        {kind::kLike, "朋友圈点赞"}, {kind::kPublish, "发朋友圈"},   {kind::kCollect, "采集朋友圈"},
        {kind::kFollowPost, "跟圈"}, {kind::kExport, "导出联系人"}, {kind::kMassMessage, "群发消息"}};
    const auto it = labels.find(k);
    return it == labels.end() ? k : it->second;
}

std::string stamp(const platform::LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

std::string preview_of(const std::string& text, std::size_t chars) {
    std::string flat;
    for (char c : text) flat += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    flat = utf8::trim(flat);
    if (utf8::length(flat) <= chars) return flat;
    return utf8::substr(flat, 0, chars) + "…";
}

Journal::Journal(const std::string& path, Mode mode) : path_(path) {
    const int flags = mode == Mode::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 5000);
    add_journal_functions(db_);
    // The first read tells a file that is not a database (or a damaged one) apart.
    if (!exec("SELECT count(*) FROM sqlite_master") ||
        (mode == Mode::Write &&
         (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") || !migrate()))) {
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    if (mode == Mode::Write) {
        const std::string sql =
            "INSERT INTO actions(at, account, kind, target, preview, outcome, reason, run, task_id, task_key)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert_, nullptr) != SQLITE_OK) {
            error_ = sqlite3_errmsg(db_);
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
}

Journal::~Journal() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
}

bool Journal::is_open() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return db_ != nullptr;
}

std::string Journal::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void Journal::set_failure_sink(std::function<void(const std::string& line)> sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_sink_ = std::move(sink);
}

bool Journal::exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    error_ = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
}

bool Journal::migrate() {
    if (!exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)")) return false;
    int version = 0;
    {
        Statement s(db_, "SELECT max(version) FROM schema_version");
        if (s.ok() && s.step() == SQLITE_ROW && !s.null(0)) version = static_cast<int>(s.integer(0));
    }
    if (version > current_schema_version()) {
        error_ = "运行记录的版本 " + std::to_string(version) + " 比本程序认识的版本 " +
                 std::to_string(current_schema_version()) + " 新";
        return false;
    }
    for (int v = version; v < current_schema_version(); ++v) {
        const std::string step = std::string("BEGIN IMMEDIATE;") + migrations()[static_cast<std::size_t>(v)] +
                                 "DELETE FROM schema_version; INSERT INTO schema_version VALUES (" +
                                 std::to_string(v + 1) + "); COMMIT;";
        if (!exec(step)) {
            const std::string why = error_;
            exec("ROLLBACK");
            error_ = "升级到版本 " + std::to_string(v + 1) + " 失败: " + why;
            return false;
        }
    }
    return true;
}

void Journal::fail_once(const std::string& what) {
    if (failed_once_) return;
    failed_once_ = true;
    if (failure_sink_) failure_sink_("⚠️ 运行记录写入失败（" + what + "），之后的操作可能不再记录。");
}

std::int64_t Journal::record(const Row& row, bool durable) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_ == nullptr) return 0;
    if (durable) exec("PRAGMA synchronous=FULL");
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    const auto text = [&](int i, const std::string& v) {
        sqlite3_bind_text(insert_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    };
    text(1, row.at);
    text(2, row.account);
    text(3, row.kind);
    text(4, row.target);
    text(5, row.preview);
    text(6, outcome_code(row.outcome));
    text(7, row.reason);
    text(8, row.run);
    if (row.task_id) sqlite3_bind_int64(insert_, 9, *row.task_id);
    if (!row.task_key.empty()) text(10, row.task_key);
    const int rc = sqlite3_step(insert_);
    std::int64_t id = 0;
    if (rc == SQLITE_DONE)
        id = sqlite3_last_insert_rowid(db_);
    else
        fail_once(sqlite3_errmsg(db_));
    sqlite3_reset(insert_);
    if (durable) exec("PRAGMA synchronous=NORMAL");
    return id;
}

bool Journal::settle(std::int64_t id, Outcome outcome, const std::string& reason, const std::string& at, bool durable) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_ == nullptr || id == 0) return false;
    if (durable) exec("PRAGMA synchronous=FULL");
    Statement s(db_, "UPDATE actions SET outcome = ?, reason = ?, at = ? WHERE id = ?");
    bool ok = s.ok();
    if (ok) {
        s.bind(1, std::string(outcome_code(outcome)));
        s.bind(2, reason);
        s.bind(3, at);
        s.bind(4, id);
        ok = s.step() == SQLITE_DONE;
    }
    if (!ok) fail_once(sqlite3_errmsg(db_));
    if (durable) exec("PRAGMA synchronous=NORMAL");
    return ok;
}

std::map<std::string, Row> Journal::task_rows(const std::string& task_key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<std::string, Row> out;
    if (db_ == nullptr) return out;
    Statement s(db_, std::string("SELECT ") + kRowColumns + " FROM actions WHERE task_key = ? ORDER BY id");
    if (!s.ok()) return out;
    s.bind(1, task_key);
    while (s.step() == SQLITE_ROW) {
        Row r = read_row(s);
        out[r.target] = std::move(r);  // the newest row of each target stays
    }
    return out;
}

std::vector<Row> Journal::page(const Filter& filter, const std::optional<Cursor>& after, int limit) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Row> out;
    if (db_ == nullptr) return out;

    std::string where;
    std::vector<std::string> binds;
    if (!filter.from_day.empty()) {
        where += " AND actions.at >= ?";
        binds.push_back(filter.from_day + " 00:00:00");
    }
    if (!filter.to_day.empty()) {
        where += " AND actions.at <= ?";
        binds.push_back(filter.to_day + " 23:59:59");
    }
    if (!filter.account.empty()) {
        where += " AND actions.account = ?";
        binds.push_back(filter.account);
    }
    if (!filter.kind.empty()) {
        where += " AND actions.kind = ?";
        binds.push_back(filter.kind);
    }
    if (filter.outcome) {
        where += " AND actions.outcome = ?";
        binds.push_back(outcome_code(*filter.outcome));
    }
    if (filter.task_id) {
        where += " AND actions.task_id = ?";
        binds.push_back(std::to_string(*filter.task_id));
    }
    // The cursor's condition comes last, as its values are bound last.
    const std::string order =
        std::string(after ? " AND (actions.at, actions.id) < (?, ?)" : "") + " ORDER BY actions.at DESC, actions.id DESC LIMIT ?";

    const auto run = [&](const std::string& sql, const std::string* match, bool budget) {
        Statement s(db_, sql);
        if (!s.ok()) return false;
        int i = 1;
        if (match) s.bind(i++, *match);
        for (const std::string& b : binds) s.bind(i++, b);
        if (!filter.text.empty()) s.bind(i++, filter.text), s.bind(i++, filter.text), s.bind(i++, filter.text);
        if (after) s.bind(i++, after->at), s.bind(i++, after->id);
        s.bind(i, static_cast<std::int64_t>(limit));
        auto deadline = std::chrono::steady_clock::now() + text_scan_budget_;
        if (budget) sqlite3_progress_handler(db_, 500, past_deadline, &deadline);
        std::vector<Row> rows;
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) rows.push_back(read_row(s));
        if (budget) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        if (rc != SQLITE_DONE) return false;
        out = std::move(rows);
        return true;
    };

    if (filter.text.empty()) {
        run(std::string("SELECT ") + kRowColumns + " FROM actions WHERE 1" + where + order, nullptr, false);
        return out;
    }
    const std::string contains =
        " AND (instr(actions.target, ?) > 0 OR instr(actions.preview, ?) > 0 OR instr(actions.reason, ?) > 0)";
    // A common text fills the page within a short scan; a rare one is looked up in an index
    // instead, whose hits are few: the trigram index from three characters on, the index of
    // character pairs below that. A short text with a blank inside is found by the scan alone.
    const std::u32string chars = utf8::decode(filter.text);
    const bool trigram = chars.size() >= 3;
    const bool paired = !trigram && std::none_of(chars.begin(), chars.end(), utf8::is_blank);
    const bool indexed = trigram || paired;
    // Without an index the scan is the answer; with one, a scan that ran out of time asks it.
    const bool scan_first = !indexed || text_scan_budget_.count() > 0;
    if (scan_first &&
        (run(std::string("SELECT ") + kRowColumns + " FROM actions WHERE 1" + where + contains + order, nullptr, indexed) ||
         !indexed))
        return out;
    const char* table = trigram ? "actions_text" : "actions_grams";
    std::string phrase;
    if (trigram) {
        phrase = "\"";
        for (char c : filter.text) phrase += c == '"' ? std::string("\"\"") : std::string(1, c);
        phrase += "\"";
    } else {
        for (char32_t c : chars) append_hex(phrase, c);
        if (chars.size() == 1) phrase += '*';
    }
    run(std::string("SELECT ") + kRowColumns + " FROM " + table + " CROSS JOIN actions ON actions.id = " + table +
            ".rowid WHERE " + table + " MATCH ?" + where + contains + order,
        &phrase, false);
    return out;
}

std::int64_t Journal::count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_ == nullptr) return 0;
    Statement s(db_, "SELECT count(*) FROM actions");
    return s.ok() && s.step() == SQLITE_ROW ? s.integer(0) : 0;
}

int Journal::schema_version() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (db_ == nullptr) return 0;
    Statement s(db_, "SELECT max(version) FROM schema_version");
    return s.ok() && s.step() == SQLITE_ROW ? static_cast<int>(s.integer(0)) : 0;
}

std::vector<std::string> Journal::integrity_check() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    if (db_ == nullptr) return {error_};
    Statement s(db_, "PRAGMA integrity_check");
    if (!s.ok()) return {sqlite3_errmsg(db_)};
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.push_back(s.text(0));
    if (rc != SQLITE_DONE) out.push_back(sqlite3_errmsg(db_));
    return out;
}

std::vector<DayKindCount> Journal::summary_by_day_and_kind() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<DayKindCount> out;
    if (db_ == nullptr) return out;
    Statement s(db_,
                "SELECT substr(at, 1, 10) AS day, kind, outcome, count(*) FROM actions"
                " GROUP BY day, kind, outcome ORDER BY day, kind");
    if (!s.ok()) return out;
    while (s.step() == SQLITE_ROW) {
        const std::string day = s.text(0);
        const std::string k = s.text(1);
        if (out.empty() || out.back().day != day || out.back().kind != k) out.push_back({day, k, {}});
        out.back().by_outcome[s.text(2)] = s.integer(3);
    }
    return out;
}

void add_journal_functions(sqlite3* db) {
    // The short-text index's triggers call it on every write.
    sqlite3_create_function(db, "korvane_grams", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, grams_function,
                            nullptr, nullptr);
}

void Journal::set_text_scan_budget(std::chrono::milliseconds budget) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_scan_budget_ = budget;
}

std::unique_ptr<Journal> open_journal(const std::string& path) {
    std::error_code ec;
    const auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    return std::make_unique<Journal>(path, Journal::Mode::Write);
}

}  // namespace korvane::journal
