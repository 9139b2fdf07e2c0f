#pragma once
// A password between the form and the credential store (the WordPress password, the fleet
// database's). When the store does
// not answer, the message log is warned once and the password lives only in the form for
// this run: it is never written to the configuration file and never logged.

#include <string>

#include "platform/credential_store.h"
#include "utils/core/console.h"

namespace korvane::settings {

class PasswordKeeper {
public:
    // `name`: the secret's name in the store (empty: the WordPress password's); `label`: how
    // the warning names it.
    PasswordKeeper(platform::CredentialStore& store, LineSink log, std::string name = {},
                   std::string label = "WordPress 密码");

    // The stored secret; empty when there is none or the store does not answer.
    std::string load();
    // Stores the secret, or deletes it for an empty one. False when the store did not
    // answer; the caller keeps the password in the form for the run.
    bool save(const std::string& secret);

    bool store_available() const { return !unavailable_; }

private:
    void warn_unavailable(const platform::CredentialStoreError& error);

    platform::CredentialStore& store_;
    LineSink log_;
    std::string name_;
    std::string label_;
    bool unavailable_ = false;
    bool warned_ = false;
};

}  // namespace korvane::settings
