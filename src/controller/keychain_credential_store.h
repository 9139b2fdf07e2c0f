#pragma once
// The credential store through QtKeychain (Windows Credential Manager, Secret Service on
// Linux). Each call waits for its job in a local event loop, bounded by a timeout, so a
// store that never answers (no D-Bus session) cannot hold the window forever.

#include <QString>

#include "platform/credential_store.h"

namespace korvane::controller {

class KeychainCredentialStore final : public platform::CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Korvane"), int timeout_ms = 3000);

    std::optional<std::string> read(const std::string& name) override;
    void write(const std::string& name, const std::string& secret) override;
    bool remove(const std::string& name) override;

private:
    QString service_;
    int timeout_ms_;
};

}  // namespace korvane::controller
