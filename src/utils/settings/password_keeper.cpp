#include "utils/settings/password_keeper.h"

#include "utils/core/operator_text.h"
#include "utils/settings/settings_table.h"

namespace korvane::settings {

PasswordKeeper::PasswordKeeper(platform::CredentialStore& store, LineSink log, std::string name, std::string label)
    : store_(store), log_(std::move(log)), name_(name.empty() ? kPasswordKey : std::move(name)), label_(std::move(label)) {}

std::string PasswordKeeper::load() {
    try {
        return store_.read(name_).value_or(std::string{});
    } catch (const platform::CredentialStoreError& e) {
        warn_unavailable(e);
        return {};
    }
}

bool PasswordKeeper::save(const std::string& secret) {
    try {
        if (secret.empty())
            store_.remove(name_);
        else
            store_.write(name_, secret);
    } catch (const platform::CredentialStoreError& e) {
        warn_unavailable(e);
        return false;
    }
    unavailable_ = false;
    return true;
}

void PasswordKeeper::warn_unavailable(const platform::CredentialStoreError& error) {
    unavailable_ = true;
    if (warned_) return;
    warned_ = true;
    log_(operator_text::with_detail(
        "⚠️ 系统凭据存储不可用（" + std::string(error.what()) + "），" + label_ + "只保留到本次运行结束，不会写入配置文件。",
        error.detail()));
}

}  // namespace korvane::settings
