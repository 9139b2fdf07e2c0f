#pragma once
// The operating system's credential store: one secret per name. Qt-free; the Windows
// implementation is in windows/windows_credential_store.h.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace korvane::platform {

// The store did not answer (not available, access refused, secret too large). what() is the
// reason in the operator's words; detail() the store's own text for the log file, if any.
class CredentialStoreError : public std::runtime_error {
public:
    explicit CredentialStoreError(const std::string& reason, std::string detail = {})
        : std::runtime_error(reason), detail_(std::move(detail)) {}
    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
};

// The most a secret may hold, in bytes: the Windows Credential Manager's limit, kept on
// every system so that a secret saved on one is never refused on another.
inline constexpr std::size_t kMaxSecretBytes = 5 * 512;

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // nullopt when no secret has that name; throws CredentialStoreError when the store fails.
    virtual std::optional<std::string> read(const std::string& name) = 0;
    // Creates or replaces the secret; throws CredentialStoreError on failure.
    virtual void write(const std::string& name, const std::string& secret) = 0;
    // false when there was no such secret; throws CredentialStoreError on failure.
    virtual bool remove(const std::string& name) = 0;
};

}  // namespace korvane::platform
