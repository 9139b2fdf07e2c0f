#include "utils/fleet/pg.h"

#include <libpq-fe.h>

#include <memory>

namespace korvane::fleet {

namespace {

struct ResultFree {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

std::string trimmed(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

void Pg::check(const void* result) {
    const auto* r = static_cast<const PGresult*>(result);
    const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return;
    error_ = trimmed(r ? PQresultErrorMessage(r) : nullptr);
    if (error_.empty()) error_ = trimmed(PQerrorMessage(conn_));
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    // Class 08 is a connection exception; 57P the server shutting down.
    const bool lost = PQstatus(conn_) != CONNECTION_OK || code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0;
    throw PgError(error_, lost, code);
}

Pg::Pg(std::string conninfo, std::string password) : conninfo_(std::move(conninfo)), password_(std::move(password)) {
    connect();
}

Pg::~Pg() { PQfinish(conn_); }

void Pg::connect() {
    PQfinish(conn_);
    // The connection string is expanded in place of dbname; the password comes after it and
    // so wins over one the string may hold.
    std::vector<const char*> keys = {"dbname", "connect_timeout"};
    std::vector<const char*> values = {conninfo_.c_str(), "5"};
    if (!password_.empty()) keys.push_back("password"), values.push_back(password_.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
    ++round_trips_;
    if (conn_ == nullptr) {
        error_ = "out of memory";
    } else if (PQstatus(conn_) != CONNECTION_OK) {
        error_ = trimmed(PQerrorMessage(conn_));
    } else {
        error_.clear();
        // The server's notices ("already exists, skipping") are not the operator's business.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    }
}

bool Pg::ok() const { return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK; }

bool Pg::reconnect() {
    connect();
    return ok();
}

std::vector<PgRow> Pg::query(const std::string& sql, const std::vector<PgValue>& params) {
    if (!ok()) throw PgError(error_.empty() ? "not connected" : error_, true);
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const PgValue& p : params) values.push_back(p ? p->c_str() : nullptr);
    ++round_trips_;
    Result r(PQexecParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                          nullptr, 0));
    check(r.get());
    std::vector<PgRow> rows;
    const int n = PQntuples(r.get());
    const int columns = PQnfields(r.get());
    rows.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        PgRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(PQgetisnull(r.get(), i, c) ? PgValue{} : PgValue{std::string(PQgetvalue(r.get(), i, c), static_cast<std::size_t>(PQgetlength(r.get(), i, c)))});
        rows.push_back(std::move(row));
    }
    return rows;
}

void Pg::exec(const std::string& sql) {
    if (!ok()) throw PgError(error_.empty() ? "not connected" : error_, true);
    ++round_trips_;
    Result r(PQexec(conn_, sql.c_str()));
    check(r.get());
}

std::string pg_array(const std::vector<std::string>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += '"';
        for (char c : items[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

}  // namespace korvane::fleet
