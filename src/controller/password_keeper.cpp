#include "controller/password_keeper.h"

namespace korvane::controller {

std::string PasswordKeeper::load() {
    const CredentialResult r = store_.read(kSecretName);
    if (r.status == CredentialResult::Status::Unavailable) {
        warn_unavailable(r.error);
        return {};
    }
    return r.ok() ? r.secret : std::string{};
}

bool PasswordKeeper::save(const std::string& secret) {
    const CredentialResult r = secret.empty() ? store_.remove(kSecretName) : store_.write(kSecretName, secret);
    if (r.status == CredentialResult::Status::Unavailable) {
        warn_unavailable(r.error);
        return false;
    }
    unavailable_ = false;
    return true;
}

void PasswordKeeper::warn_unavailable(const std::string& error) {
    unavailable_ = true;
    if (warned_) return;
    warned_ = true;
    log_("⚠️ 系统凭据存储不可用（" + error + "），WordPress 密码只保留到本次运行结束，不会写入配置文件。");
}

}  // namespace korvane::controller
