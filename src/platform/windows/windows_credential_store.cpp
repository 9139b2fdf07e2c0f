#include <windows.h>
#include <wincred.h>

#include "platform/windows/windows_credential_store.h"

#include <cstdio>
#include <vector>

#include "platform/windows/win32_facilities.h"

namespace korvane::platform::windows {

namespace {

[[noreturn]] void fail(const char* action, const std::string& name, DWORD error) {
    char code[16];
    std::snprintf(code, sizeof code, "%lu", static_cast<unsigned long>(error));
    throw CredentialStoreError(std::string("credential store: cannot ") + action + " \"" + name + "\" (error " +
                               code + ")");
}

class WindowsCredentialStore final : public CredentialStore {
public:
    std::optional<std::string> read(const std::string& name) override {
        const std::wstring target = win32::wide(name);
        PCREDENTIALW cred = nullptr;
        if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &cred)) {
            const DWORD error = GetLastError();
            if (error == ERROR_NOT_FOUND) return std::nullopt;
            fail("read", name, error);
        }
        std::string secret(reinterpret_cast<const char*>(cred->CredentialBlob), cred->CredentialBlobSize);
        SecureZeroMemory(cred->CredentialBlob, cred->CredentialBlobSize);
        CredFree(cred);
        return secret;
    }

    void write(const std::string& name, const std::string& secret) override {
        if (secret.size() > kMaxSecretBytes) fail("store (secret too long)", name, ERROR_BAD_LENGTH);
        std::wstring target = win32::wide(name);
        std::vector<BYTE> blob(secret.begin(), secret.end());
        CREDENTIALW cred{};
        cred.Type = CRED_TYPE_GENERIC;
        cred.TargetName = target.data();
        cred.CredentialBlobSize = static_cast<DWORD>(blob.size());
        cred.CredentialBlob = blob.empty() ? nullptr : blob.data();
        cred.Persist = CRED_PERSIST_LOCAL_MACHINE;
        const BOOL ok = CredWriteW(&cred, 0);
        const DWORD error = GetLastError();
        if (!blob.empty()) SecureZeroMemory(blob.data(), blob.size());
        if (!ok) fail("store", name, error);
    }

    bool remove(const std::string& name) override {
        const std::wstring target = win32::wide(name);
        if (CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0)) return true;
        const DWORD error = GetLastError();
        if (error == ERROR_NOT_FOUND) return false;
        fail("delete", name, error);
    }
};

}  // namespace

std::unique_ptr<CredentialStore> make_windows_credential_store() {
    return std::make_unique<WindowsCredentialStore>();
}

}  // namespace korvane::platform::windows
