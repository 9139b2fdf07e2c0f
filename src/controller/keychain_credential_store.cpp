#include "controller/keychain_credential_store.h"

#include <chrono>
#include <future>
#include <qt5keychain/keychain.h>

namespace korvane::controller {

namespace {

struct Outcome {
    QKeychain::Error error = QKeychain::NoError;
    QString error_text;
    QString secret;
};

// Whether the job found its entry; any failure but a missing entry throws, with the reason in
// the operator's words and the keychain's own text as the detail.
bool found(const std::optional<Outcome>& o) {
    if (!o) throw platform::CredentialStoreError("凭据存储没有应答");
    if (o->error == QKeychain::NoError) return true;
    if (o->error == QKeychain::EntryNotFound) return false;
    throw platform::CredentialStoreError(keychain_reason(o->error),
                                         "QtKeychain " + std::to_string(static_cast<int>(o->error)) + ": " +
                                             o->error_text.toStdString());
}

// Makes the job on the keychain's thread, starts it there and waits for its answer at most
// timeout_ms. A job that answers later deletes itself and fills a promise nobody reads.
template <typename Job>
std::optional<Outcome> run_job(CallMailbox& mailbox, int timeout_ms, std::function<Job*()> make) {
    const auto answer = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> future = answer->get_future();
    mailbox.post([answer, make = std::move(make)] {
        Job* job = make();
        QObject::connect(job, &QKeychain::Job::finished, [answer](QKeychain::Job* j) {
            Outcome o{j->error(), j->errorString(), {}};
            if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(j)) o.secret = reader->textData();
            answer->set_value(o);
        });
        job->setAutoDelete(true);
        job->start();
    });
    if (future.wait_for(std::chrono::milliseconds(timeout_ms)) != std::future_status::ready) return std::nullopt;
    return future.get();
}

}  // namespace

std::string keychain_reason(QKeychain::Error error) {
    switch (error) {
        case QKeychain::NoError: return "没有错误";
        case QKeychain::EntryNotFound: return "没有保存过这项凭据";
        case QKeychain::CouldNotDeleteEntry: return "无法删除已保存的凭据";
        case QKeychain::AccessDeniedByUser: return "用户拒绝了访问";
        case QKeychain::AccessDenied: return "系统拒绝了访问";
        case QKeychain::NoBackendAvailable: return "本机没有可用的凭据存储服务";
        case QKeychain::NotImplemented: return "本系统不支持凭据存储";
        case QKeychain::OtherError: break;
    }
    return "凭据存储出错";
}

KeychainCredentialStore::KeychainCredentialStore(QString service, int timeout_ms)
    : service_(std::move(service)), timeout_ms_(timeout_ms), mailbox_(std::make_unique<CallMailbox>()) {
    thread_.setObjectName(QStringLiteral("keychain"));
    mailbox_->moveToThread(&thread_);
    thread_.start();
}

KeychainCredentialStore::~KeychainCredentialStore() {
    thread_.quit();
    thread_.wait();
}

std::optional<std::string> KeychainCredentialStore::read(const std::string& name) {
    const QString key = QString::fromStdString(name);
    const auto o = run_job<QKeychain::ReadPasswordJob>(*mailbox_, timeout_ms_, [service = service_, key] {
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        return job;
    });
    if (!found(o)) return std::nullopt;
    return o->secret.toStdString();
}

void KeychainCredentialStore::write(const std::string& name, const std::string& secret) {
    // QtKeychain hands the Credential Manager the UTF-8 bytes, which refuses more than this
    // with a bare error code.
    if (secret.size() > platform::kMaxSecretBytes)
        throw platform::CredentialStoreError("凭据“" + name + "”太长（" + std::to_string(secret.size()) + " 字节，最多 " +
                                             std::to_string(platform::kMaxSecretBytes) + " 字节），未保存");
    const QString key = QString::fromStdString(name);
    const QString text = QString::fromStdString(secret);
    found(run_job<QKeychain::WritePasswordJob>(*mailbox_, timeout_ms_, [service = service_, key, text] {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(text);
        return job;
    }));
}

bool KeychainCredentialStore::remove(const std::string& name) {
    const QString key = QString::fromStdString(name);
    return found(run_job<QKeychain::DeletePasswordJob>(*mailbox_, timeout_ms_, [service = service_, key] {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        return job;
    }));
}

}  // namespace korvane::controller
