#pragma once
// The credential store through QtKeychain (Windows Credential Manager, Secret Service on
// Linux). The keychain's jobs run on a thread of their own with its own event loop; a call
// waits for its job's answer at most a timeout, so a store that never answers (no D-Bus
// session) cannot hold the window, and the caller runs no event loop of its own.

#include <QString>
#include <QThread>
#include <memory>
#include <qt5keychain/keychain.h>
#include <string>

#include "controller/call_mailbox.h"
#include "platform/credential_store.h"

namespace korvane::controller {

// The reason a keychain error gives the operator (the keychain's own text is English and may be
// only "Unknown error").
std::string keychain_reason(QKeychain::Error error);

class KeychainCredentialStore final : public platform::CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("Korvane"), int timeout_ms = 3000);
    ~KeychainCredentialStore() override;

    std::optional<std::string> read(const std::string& name) override;
    void write(const std::string& name, const std::string& secret) override;
    bool remove(const std::string& name) override;

private:
    QString service_;
    int timeout_ms_;
    QThread thread_;
    std::unique_ptr<CallMailbox> mailbox_;  // lives on thread_
};

}  // namespace korvane::controller
