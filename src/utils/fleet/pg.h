#pragma once
// One PostgreSQL connection through libpq: statements with text parameters, answers as text.
// Not shared between threads; each thread of a PC that talks to the database has its own.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct pg_conn;

namespace korvane::fleet {

// A statement failed. `lost` when the connection is gone (server stopped, network down): the
// statement may or may not have been applied and the caller waits for the server.
class PgError : public std::runtime_error {
public:
    PgError(const std::string& what, bool lost, std::string state = {})
        : std::runtime_error(what), lost_(lost), state_(std::move(state)) {}
    bool lost() const { return lost_; }
    // The SQLSTATE code, empty when the server sent none.
    const std::string& state() const { return state_; }

private:
    bool lost_;
    std::string state_;
};

using PgValue = std::optional<std::string>;  // nullopt: NULL
using PgRow = std::vector<PgValue>;

class Pg {
public:
    // `conninfo`: a libpq connection string or URI; `password`, when not empty, is added to it
    // so that it never has to stand in a string that might be shown. Never throws: ok() says.
    Pg(std::string conninfo, std::string password = {});
    ~Pg();
    Pg(const Pg&) = delete;
    Pg& operator=(const Pg&) = delete;

    bool ok() const;
    // Why the last connect or statement failed.
    const std::string& error() const { return error_; }
    // Connects again after a loss; true when the connection is up.
    bool reconnect();

    // One statement, one round trip; the rows it returned. Throws PgError.
    std::vector<PgRow> query(const std::string& sql, const std::vector<PgValue>& params = {});
    // Statements without parameters, one round trip (several may be joined by ';').
    void exec(const std::string& sql);
    // Round trips so far on this connection.
    std::int64_t round_trips() const { return round_trips_; }

private:
    void connect();
    // Throws PgError unless the result (a PGresult) is a success.
    void check(const void* result);

    std::string conninfo_;
    std::string password_;
    pg_conn* conn_ = nullptr;
    std::string error_;
    std::int64_t round_trips_ = 0;
};

// A text[] literal for a parameter: {"a","b"} with quotes and backslashes escaped.
std::string pg_array(const std::vector<std::string>& items);

}  // namespace korvane::fleet
