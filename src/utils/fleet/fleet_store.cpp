#include "utils/fleet/fleet_store.h"

#include <algorithm>

namespace korvane::fleet {

namespace {

// Each entry brings the schema from its index to the next version.
const std::vector<const char*>& migrations() {
    static const std::vector<const char*> steps = {
        // 1: PCs, the queue, the journal.
        "CREATE TABLE fleet_pcs("
        " name text PRIMARY KEY,"
        " accounts text[] NOT NULL DEFAULT '{}',"
        " heartbeat_at timestamptz NOT NULL DEFAULT now());"
        "CREATE TABLE fleet_tasks("
        " id bigserial PRIMARY KEY,"
        " account text NOT NULL,"
        " body text NOT NULL,"
        " status text NOT NULL DEFAULT '待执行',"
        " holder text,"
        " claim bigint NOT NULL DEFAULT 0,"
        " claimed_at timestamptz,"
        " not_before timestamptz NOT NULL DEFAULT now(),"
        " sent bigint NOT NULL DEFAULT 0,"
        " total bigint NOT NULL DEFAULT 0,"
        " created_at timestamptz NOT NULL DEFAULT now());"
        "CREATE INDEX fleet_tasks_open ON fleet_tasks(account, id) WHERE status IN ('待执行', '进行中');"
        "CREATE TABLE fleet_journal("
        " id bigserial PRIMARY KEY,"
        " at text NOT NULL,"
        " pc text NOT NULL,"
        " account text NOT NULL DEFAULT '',"
        " kind text NOT NULL,"
        " target text NOT NULL DEFAULT '',"
        " preview text NOT NULL DEFAULT '',"
        " outcome text NOT NULL,"
        " reason text NOT NULL DEFAULT '',"
        " run text NOT NULL DEFAULT '',"
        " task_id bigint,"
        " task_key text);"
        "CREATE INDEX fleet_journal_task ON fleet_journal(task_key, target, id);"
        "CREATE INDEX fleet_journal_at ON fleet_journal(at, id);"
        "CREATE INDEX fleet_journal_pc_at ON fleet_journal(pc, at, id);",
    };
    return steps;
}

// Statuses a claim may take a task in.
constexpr const char* kOpen = "('待执行', '进行中')";
constexpr const char* kFinished = "('已完成', '失败', '已取消', '已完成 (部分失败)')";

std::int64_t integer(const PgValue& v) { return v ? std::stoll(*v) : 0; }
std::string text(const PgValue& v) { return v.value_or(std::string{}); }

// A text[] answer, {a,"b c"}, back into its items.
std::vector<std::string> array_items(const std::string& literal) {
    std::vector<std::string> out;
    if (literal.size() < 2) return out;
    std::string item;
    bool quoted = false;
    bool any = false;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        const char c = literal[i];
        if (quoted) {
            if (c == '\\' && i + 2 < literal.size()) item += literal[++i];
            else if (c == '"') quoted = false;
            else item += c;
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ',') {
            out.push_back(item);
            item.clear();
            any = false;
        } else {
            item += c;
            any = true;
        }
    }
    if (any || !item.empty()) out.push_back(item);
    return out;
}

constexpr const char* kRowColumns = "id, at, account, kind, target, preview, outcome, reason, run, task_id, task_key, pc";

FleetRow read_row(const PgRow& r) {
    FleetRow out;
    journal::Row& row = out.row;
    row.id = integer(r[0]);
    row.at = text(r[1]);
    row.account = text(r[2]);
    row.kind = text(r[3]);
    row.target = text(r[4]);
    row.preview = text(r[5]);
    row.outcome = journal::outcome_from_code(text(r[6])).value_or(journal::Outcome::Done);
    row.reason = text(r[7]);
    row.run = text(r[8]);
    if (r[9]) row.task_id = integer(r[9]);
    row.task_key = text(r[10]);
    out.pc = text(r[11]);
    return out;
}

std::vector<PgValue> row_params(const std::string& pc, const journal::Row& row) {
    return {row.at,
            pc,
            row.account,
            row.kind,
            row.target,
            row.preview,
            std::string(journal::outcome_code(row.outcome)),
            row.reason,
            row.run,
            row.task_id ? PgValue{std::to_string(*row.task_id)} : PgValue{},
            row.task_key.empty() ? PgValue{} : PgValue{row.task_key}};
}

constexpr const char* kInsertColumns = "at, pc, account, kind, target, preview, outcome, reason, run, task_id, task_key";

}  // namespace

int fleet_schema_version() { return static_cast<int>(migrations().size()); }

FleetStore::FleetStore(Pg& pg, std::string pc, std::chrono::seconds claim_timeout)
    : pg_(pg), pc_(std::move(pc)), timeout_(std::to_string(claim_timeout.count()) + " seconds") {}

void FleetStore::migrate() {
    // The lock makes PCs that start together migrate one after the other.
    pg_.exec(
        "BEGIN; SELECT pg_advisory_xact_lock(727617);"
        "CREATE TABLE IF NOT EXISTS fleet_schema(version integer NOT NULL);");
    try {
        const auto rows = pg_.query("SELECT coalesce(max(version), 0) FROM fleet_schema");
        const int version = static_cast<int>(integer(rows.at(0).at(0)));
        if (version > fleet_schema_version())
            throw PgError("队列数据库的版本 " + std::to_string(version) + " 比本程序认识的版本 " +
                              std::to_string(fleet_schema_version()) + " 新",
                          false);
        for (int v = version; v < fleet_schema_version(); ++v)
            pg_.exec(std::string(migrations()[static_cast<std::size_t>(v)]) +
                     ";DELETE FROM fleet_schema; INSERT INTO fleet_schema VALUES (" + std::to_string(v + 1) + ")");
        pg_.exec("COMMIT");
    } catch (const PgError&) {
        if (pg_.ok()) {
            try {
                pg_.exec("ROLLBACK");
            } catch (const PgError&) {
            }
        }
        throw;
    }
}

int FleetStore::schema_version() {
    const auto rows = pg_.query("SELECT coalesce(max(version), 0) FROM fleet_schema");
    return static_cast<int>(integer(rows.at(0).at(0)));
}

void FleetStore::heartbeat(const std::vector<std::string>& accounts) {
    pg_.query(
        "INSERT INTO fleet_pcs(name, accounts, heartbeat_at) VALUES ($1, $2::text[], now())"
        " ON CONFLICT (name) DO UPDATE SET accounts = excluded.accounts, heartbeat_at = now()",
        {pc_, pg_array(accounts)});
}

std::vector<FleetPc> FleetStore::pcs() {
    std::vector<FleetPc> out;
    for (const PgRow& r : pg_.query(
             "SELECT name, accounts, heartbeat_at > now() - $1::interval, to_char(heartbeat_at, 'YYYY-MM-DD HH24:MI:SS')"
             " FROM fleet_pcs ORDER BY name",
             {timeout_}))
        out.push_back({text(r[0]), array_items(text(r[1])), text(r[2]) == "t", text(r[3])});
    return out;
}

std::vector<std::string> FleetStore::live_accounts() {
    std::vector<std::string> out;
    for (const PgRow& r : pg_.query(
             "SELECT DISTINCT unnest(accounts) AS a FROM fleet_pcs WHERE heartbeat_at > now() - $1::interval ORDER BY a",
             {timeout_}))
        out.push_back(text(r[0]));
    return out;
}

std::int64_t FleetStore::add_task(const std::string& account, const std::string& body, std::int64_t total,
                                  std::chrono::seconds delay) {
    const auto rows = pg_.query(
        "INSERT INTO fleet_tasks(account, body, total, not_before) VALUES ($1, $2, $3, now() + $4::interval)"
        " RETURNING id",
        {account, body, std::to_string(total), std::to_string(delay.count()) + " seconds"});
    return integer(rows.at(0).at(0));
}

std::vector<FleetTask> FleetStore::tasks() {
    std::vector<FleetTask> out;
    for (const PgRow& r : pg_.query(
             "SELECT t.id, t.account, t.body, t.status, coalesce(t.holder, ''),"
             " coalesce(p.heartbeat_at > now() - $1::interval, false), t.sent, t.total,"
             " to_char(t.created_at, 'YYYY-MM-DD HH24:MI:SS'),"
             " greatest(0, ceil(extract(epoch FROM t.not_before - now())))::bigint"
             " FROM fleet_tasks t LEFT JOIN fleet_pcs p ON p.name = t.holder ORDER BY t.id",
             {timeout_})) {
        FleetTask t;
        t.id = integer(r[0]);
        t.account = text(r[1]);
        t.body = text(r[2]);
        t.status = text(r[3]);
        t.holder = text(r[4]);
        t.holder_alive = text(r[5]) == "t";
        t.sent = integer(r[6]);
        t.total = integer(r[7]);
        t.created_at = text(r[8]);
        t.due_in_seconds = integer(r[9]);
        out.push_back(std::move(t));
    }
    return out;
}

std::vector<std::int64_t> FleetStore::delete_tasks(const std::vector<std::int64_t>& ids) {
    std::vector<std::string> texts;
    for (const std::int64_t id : ids) texts.push_back(std::to_string(id));
    // A task a live PC is working stays: its sends are under way.
    std::vector<std::int64_t> out;
    for (const PgRow& r : pg_.query(
             "DELETE FROM fleet_tasks t WHERE t.id = ANY($1::bigint[]) AND NOT (t.status = '进行中' AND EXISTS ("
             " SELECT 1 FROM fleet_pcs p WHERE p.name = t.holder AND p.heartbeat_at > now() - $2::interval))"
             " RETURNING t.id",
             {pg_array(texts), timeout_}))
        out.push_back(integer(r[0]));
    std::sort(out.begin(), out.end());
    return out;
}

std::int64_t FleetStore::delete_finished() {
    return static_cast<std::int64_t>(
        pg_.query(std::string("DELETE FROM fleet_tasks WHERE status IN ") + kFinished + " RETURNING id").size());
}

std::optional<Claim> FleetStore::claim_next(const std::vector<std::string>& accounts) {
    if (accounts.empty()) return std::nullopt;
    // One statement is one transaction: the row is locked, skipped by every other PC's claim
    // that runs at the same time, and taken.
    const auto rows = pg_.query(
        std::string("WITH next AS (SELECT t.id FROM fleet_tasks t"
                    " WHERE t.status IN ") +
            kOpen +
            " AND t.account = ANY($2::text[]) AND t.not_before <= now()"
            " AND (t.holder IS NULL OR t.holder = $1 OR NOT EXISTS (SELECT 1 FROM fleet_pcs p"
            "  WHERE p.name = t.holder AND p.heartbeat_at > now() - $3::interval))"
            " ORDER BY t.id LIMIT 1 FOR UPDATE SKIP LOCKED)"
            " UPDATE fleet_tasks t SET holder = $1, claim = t.claim + 1, claimed_at = now(), status = '进行中'"
            " FROM next WHERE t.id = next.id RETURNING t.id, t.claim, t.account, t.body",
        {pc_, pg_array(accounts), timeout_});
    if (rows.empty()) return std::nullopt;
    return Claim{integer(rows[0][0]), integer(rows[0][1]), text(rows[0][2]), text(rows[0][3])};
}

bool FleetStore::report(const Claim& claim, const std::string& status, std::int64_t sent, std::int64_t total) {
    return !pg_.query("UPDATE fleet_tasks SET status = $4, sent = $5, total = $6"
                      " WHERE id = $1 AND holder = $2 AND claim = $3 RETURNING id",
                      {std::to_string(claim.task_id), pc_, std::to_string(claim.number), status,
                       std::to_string(sent), std::to_string(total)})
                .empty();
}

bool FleetStore::release(const Claim& claim, const std::string& status) {
    return !pg_.query("UPDATE fleet_tasks SET status = $4, holder = NULL"
                      " WHERE id = $1 AND holder = $2 AND claim = $3 RETURNING id",
                      {std::to_string(claim.task_id), pc_, std::to_string(claim.number), status})
                .empty();
}

std::map<std::string, journal::Row> FleetStore::task_rows(const std::string& task_key) {
    std::map<std::string, journal::Row> out;
    for (const PgRow& r :
         pg_.query(std::string("SELECT ") + kRowColumns + " FROM fleet_journal WHERE task_key = $1 ORDER BY id", {task_key})) {
        FleetRow row = read_row(r);
        out[row.row.target] = std::move(row.row);  // the newest row of each recipient stays
    }
    return out;
}

std::optional<std::int64_t> FleetStore::record(const Claim& claim, const journal::Row& row) {
    std::vector<PgValue> params = row_params(pc_, row);
    params.push_back(std::to_string(claim.task_id));
    params.push_back(std::to_string(claim.number));
    // The row goes in only while the claim is still this PC's: one that lost it (a heartbeat
    // time-out) cannot write an intent, so it never sends beside the PC that took over.
    const auto rows = pg_.query(std::string("INSERT INTO fleet_journal(") + kInsertColumns +
                                    ") SELECT $1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11"
                                    " WHERE EXISTS (SELECT 1 FROM fleet_tasks WHERE id = $12 AND holder = $2 AND claim = $13)"
                                    " RETURNING id",
                                params);
    if (rows.empty()) return std::nullopt;
    return integer(rows[0][0]);
}

std::int64_t FleetStore::record_unfenced(const journal::Row& row) {
    const auto rows = pg_.query(std::string("INSERT INTO fleet_journal(") + kInsertColumns +
                                    ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) RETURNING id",
                                row_params(pc_, row));
    return integer(rows.at(0).at(0));
}

bool FleetStore::adopt(const Claim& claim, std::int64_t id) {
    return !pg_.query("UPDATE fleet_journal SET pc = $2 WHERE id = $1 AND EXISTS (SELECT 1 FROM fleet_tasks"
                      " WHERE id = $3 AND holder = $2 AND claim = $4) RETURNING id",
                      {std::to_string(id), pc_, std::to_string(claim.task_id), std::to_string(claim.number)})
                .empty();
}

void FleetStore::settle(std::int64_t id, journal::Outcome outcome, const std::string& reason, const std::string& at) {
    pg_.query("UPDATE fleet_journal SET outcome = $2, reason = $3, at = $4 WHERE id = $1",
              {std::to_string(id), std::string(journal::outcome_code(outcome)), reason, at});
}

std::vector<FleetRow> FleetStore::recent(const std::string& pc, int limit) {
    std::vector<FleetRow> out;
    const std::string sql = std::string("SELECT ") + kRowColumns + " FROM fleet_journal" +
                            (pc.empty() ? " WHERE $1 = ''" : " WHERE pc = $1") + " ORDER BY at DESC, id DESC LIMIT $2";
    for (const PgRow& r : pg_.query(sql, {pc, std::to_string(limit)})) out.push_back(read_row(r));
    return out;
}

}  // namespace korvane::fleet
