#include "base/password_vault.h"

#include <qt6keychain/keychain.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <utility>

#include "base/base_log.h"
#include "base/secret_service.h"

namespace pelikon {
namespace {

using Status = PasswordVault::Status;
using Result = PasswordVault::Result;

// Starts the job and waits for it, at most `timeout`. True when it finished. A job that
// overruns stays alive: the backend still holds it and calls it back later, so it must not be
// deleted under the backend's feet; it deletes itself once it finishes.
bool finishWithin(QKeychain::Job* job, std::chrono::milliseconds timeout) {
    qCDebug(lcBase).noquote() << "keyring:" << job->metaObject()->className() << "waits up to"
                              << timeout.count() << "ms";
    QElapsedTimer waited;
    waited.start();
    job->setAutoDelete(false);
    // Never a plain-text copy in a settings file when the keyring is missing.
    job->setInsecureFallback(false);

    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeout);
    job->start();
    // The user cannot act on windows while the keyring is asked; timers and sockets go on.
    loop.exec(QEventLoop::ExcludeUserInputEvents);

    // The loop may also end because the application is quitting: the job counts as overrun.
    if (!finished) job->setAutoDelete(true);
    if (finished)
        qCDebug(lcBase) << "keyring: answered after" << waited.elapsed() << "ms";
    else
        qCInfo(lcBase) << "keyring: no answer after" << waited.elapsed() << "ms";
    return finished;
}

Result timedOut(std::chrono::milliseconds timeout) {
    return {Status::TimedOut,
            {},
            QStringLiteral("нет ответа в течение %1 мс").arg(qint64(timeout.count()))};
}

// The outcome of a finished job that reported an error.
Result failure(const QKeychain::Job& job) {
    const Status status =
        job.error() == QKeychain::EntryNotFound ? Status::NotFound : Status::Failed;
    qCInfo(lcBase).noquote() << "keyring: refused:" << job.errorString();
    return {status, {}, job.errorString()};
}

}  // namespace

PasswordVault::PasswordVault(QString service, std::chrono::milliseconds timeout, bool readDirectly)
    : service_(std::move(service)), timeout_(timeout), readDirectly_(readDirectly) {}

PasswordVault::Result PasswordVault::read(const QString& key) const {
    if (readDirectly_) {
        const SecretServiceAnswer answer = readFromSecretService(service_, key, timeout_);
        if (answer.kind == SecretServiceAnswer::Kind::Found)
            return {Status::Ok, answer.password, {}};
        if (answer.kind == SecretServiceAnswer::Kind::TimedOut) return timedOut(timeout_);
    }
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    if (!finishWithin(job, timeout_)) return timedOut(timeout_);
    const std::unique_ptr<QKeychain::ReadPasswordJob> owned(job);
    if (job->error() != QKeychain::NoError) return failure(*job);
    return {Status::Ok, job->textData(), {}};
}

PasswordVault::Result PasswordVault::write(const QString& key, const QString& password) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(password);
    if (!finishWithin(job, timeout_)) return timedOut(timeout_);
    const std::unique_ptr<QKeychain::WritePasswordJob> owned(job);
    if (job->error() != QKeychain::NoError) return failure(*job);
    return {Status::Ok, {}, {}};
}

PasswordVault::Result PasswordVault::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    if (!finishWithin(job, timeout_)) return timedOut(timeout_);
    const std::unique_ptr<QKeychain::DeletePasswordJob> owned(job);
    if (job->error() != QKeychain::NoError) return failure(*job);
    return {Status::Ok, {}, {}};
}

std::optional<QString> PasswordMemory::find(const QString& key) const {
    const auto kept = passwords_.constFind(key);
    if (kept == passwords_.cend()) return std::nullopt;
    return *kept;
}

void PasswordMemory::keep(const QString& key, const QString& password) {
    passwords_.insert(key, password);
}

void PasswordMemory::forget(const QString& key) {
    passwords_.remove(key);
}

}  // namespace pelikon
