#pragma once
// A credential store in memory that can be switched off, to see what the program does
// when the operating system's store does not answer.

#include <map>
#include <optional>
#include <string>

#include "platform/credential_store.h"

namespace korvane::testing {

class FakeCredentialStore final : public platform::CredentialStore {
public:
    bool available = true;
    std::map<std::string, std::string> secrets;
    int calls = 0;

    std::optional<std::string> read(const std::string& name) override {
        answer();
        auto it = secrets.find(name);
        if (it == secrets.end()) return std::nullopt;
        return it->second;
    }
    void write(const std::string& name, const std::string& secret) override {
        answer();
        secrets[name] = secret;
    }
    bool remove(const std::string& name) override {
        answer();
        return secrets.erase(name) > 0;
    }

private:
    void answer() {
        ++calls;
        if (!available) throw platform::CredentialStoreError("本机没有可用的凭据存储服务", "No keychain service available");
    }
};

}  // namespace korvane::testing
