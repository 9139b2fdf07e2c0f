#include "controller/keychain_credential_store.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <qt5keychain/keychain.h>

namespace korvane::controller {

namespace {

struct Outcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString error_text;
    QString secret;
};

// Starts the job and waits for it, at most timeout_ms. The job deletes itself when it
// finishes, also after a timeout, and then writes into an outcome nobody reads any more.
template <typename Job>
Outcome run_job(Job* job, int timeout_ms) {
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&loop, outcome](QKeychain::Job* j) {
        outcome->finished = true;
        outcome->error = j->error();
        outcome->error_text = j->errorString();
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(j)) outcome->secret = reader->textData();
        loop.quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    job->setAutoDelete(true);
    job->start();
    if (!outcome->finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return *outcome;
}

// Whether the job found its entry; any failure but a missing entry throws.
bool found(const Outcome& o) {
    if (!o.finished) throw platform::CredentialStoreError("凭据存储没有应答");
    if (o.error == QKeychain::NoError) return true;
    if (o.error == QKeychain::EntryNotFound) return false;
    throw platform::CredentialStoreError(o.error_text.toStdString());
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, int timeout_ms)
    : service_(std::move(service)), timeout_ms_(timeout_ms) {}

std::optional<std::string> KeychainCredentialStore::read(const std::string& name) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(QString::fromStdString(name));
    const Outcome o = run_job(job, timeout_ms_);
    if (!found(o)) return std::nullopt;
    return o.secret.toStdString();
}

void KeychainCredentialStore::write(const std::string& name, const std::string& secret) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(QString::fromStdString(name));
    job->setTextData(QString::fromStdString(secret));
    found(run_job(job, timeout_ms_));
}

bool KeychainCredentialStore::remove(const std::string& name) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(QString::fromStdString(name));
    return found(run_job(job, timeout_ms_));
}

}  // namespace korvane::controller
