#pragma once
// The operating system's store for secrets, reduced to what the program needs: read, write
// and delete one secret by name. Qt-free, so tests use an in-memory fake.

#include <optional>
#include <string>

namespace korvane::controller {

struct CredentialResult {
    enum class Status { Ok, NotFound, Unavailable };
    Status status = Status::Unavailable;
    std::string secret;  // for a read that found one
    std::string error;   // why the store did not answer

    bool ok() const { return status == Status::Ok; }
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual CredentialResult read(const std::string& name) = 0;
    virtual CredentialResult write(const std::string& name, const std::string& secret) = 0;
    virtual CredentialResult remove(const std::string& name) = 0;
};

}  // namespace korvane::controller
