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

CredentialResult to_result(const Outcome& o) {
    CredentialResult r;
    if (!o.finished) {
        r.status = CredentialResult::Status::Unavailable;
        r.error = "凭据存储没有应答";
    } else if (o.error == QKeychain::NoError) {
        r.status = CredentialResult::Status::Ok;
        r.secret = o.secret.toStdString();
    } else if (o.error == QKeychain::EntryNotFound) {
        r.status = CredentialResult::Status::NotFound;
    } else {
        r.status = CredentialResult::Status::Unavailable;
        r.error = o.error_text.toStdString();
    }
    return r;
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, int timeout_ms)
    : service_(std::move(service)), timeout_ms_(timeout_ms) {}

CredentialResult KeychainCredentialStore::read(const std::string& name) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(QString::fromStdString(name));
    return to_result(run_job(job, timeout_ms_));
}

CredentialResult KeychainCredentialStore::write(const std::string& name, const std::string& secret) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(QString::fromStdString(name));
    job->setTextData(QString::fromStdString(secret));
    return to_result(run_job(job, timeout_ms_));
}

CredentialResult KeychainCredentialStore::remove(const std::string& name) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(QString::fromStdString(name));
    CredentialResult r = to_result(run_job(job, timeout_ms_));
    // Nothing to delete is what a delete wants.
    if (r.status == CredentialResult::Status::NotFound) r.status = CredentialResult::Status::Ok;
    return r;
}

}  // namespace korvane::controller
