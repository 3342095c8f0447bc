#include "base/secret_service.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMap>
#include <algorithm>
#include <climits>
#include <optional>

#include "base/base_log.h"

namespace pelikon {
namespace {

const QString kDestination = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");

using Kind = SecretServiceAnswer::Kind;

// QtKeychain prefers KWallet on KDE desktops (its own rule): there its entries may not be in
// the Secret Service at all, or an older copy may be.
bool keychainUsesSecretService() {
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP") + u' ' +
                            qEnvironmentVariable("DESKTOP_SESSION");
    return !desktop.contains(QLatin1String("kde"), Qt::CaseInsensitive) &&
           !desktop.contains(QLatin1String("plasma"), Qt::CaseInsensitive);
}

// One call, answered before the deadline; events other than the user's go on meanwhile, as
// while QtKeychain is asked. Nothing when the deadline passed first.
std::optional<QDBusMessage> call(const QDBusConnection& bus, const QDBusMessage& message,
                                 const QDeadlineTimer& deadline) {
    const qint64 left = deadline.remainingTime();
    if (left <= 0) return std::nullopt;
    QDBusPendingCall pending = bus.asyncCall(message, int(std::min<qint64>(left, INT_MAX)));
    if (!pending.isFinished()) {
        QDBusPendingCallWatcher watcher(pending);
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage &&
        (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
         reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout")))
        return std::nullopt;
    return reply;
}

using Attributes = QMap<QString, QString>;

QDBusMessage serviceCall(const QString& method) {
    return QDBusMessage::createMethodCall(kDestination, kServicePath, kServiceInterface, method);
}

}  // namespace

SecretServiceAnswer readFromSecretService(const QString& service, const QString& key,
                                          std::chrono::milliseconds timeout) {
    if (!keychainUsesSecretService()) return {};
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return {};
    const QDeadlineTimer deadline(timeout);
    const SecretServiceAnswer timedOut{Kind::TimedOut, {}};

    // The "plain" session: the secret travels unencrypted over the user's own bus, as with
    // libsecret's default.
    QDBusMessage open = serviceCall(QStringLiteral("OpenSession"));
    open << QStringLiteral("plain") << QVariant::fromValue(QDBusVariant(QString()));
    const std::optional<QDBusMessage> opened = call(bus, open, deadline);
    if (!opened) return timedOut;
    if (opened->type() != QDBusMessage::ReplyMessage || opened->arguments().size() != 2) {
        qCDebug(lcBase).noquote() << "keyring: no Secret Service session:" << opened->errorName();
        return {};
    }
    const QDBusObjectPath session = qvariant_cast<QDBusObjectPath>(opened->arguments().at(1));
    const auto closeSession = [&] {
        bus.send(QDBusMessage::createMethodCall(kDestination, session.path(),
                                                QStringLiteral("org.freedesktop.Secret.Session"),
                                                QStringLiteral("Close")));
    };

    // QtKeychain's attributes: the service as "server", the key as "user", and "type"
    // "plaintext" for a password stored as text.
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered);
    const Attributes attributes{{QStringLiteral("server"), service},
                                {QStringLiteral("user"), key},
                                {QStringLiteral("type"), QStringLiteral("plaintext")}};
    QDBusMessage search = serviceCall(QStringLiteral("SearchItems"));
    search << QVariant::fromValue(attributes);
    const std::optional<QDBusMessage> found = call(bus, search, deadline);
    if (!found) {
        closeSession();
        return timedOut;
    }
    QList<QDBusObjectPath> unlocked;
    if (found->type() == QDBusMessage::ReplyMessage && !found->arguments().isEmpty())
        unlocked = qdbus_cast<QList<QDBusObjectPath>>(found->arguments().at(0));
    if (unlocked.isEmpty()) {
        // Not there, or locked: QtKeychain tells which, and asks to unlock.
        closeSession();
        return {};
    }

    QDBusMessage get = QDBusMessage::createMethodCall(kDestination, unlocked.first().path(),
                                                      QStringLiteral("org.freedesktop.Secret.Item"),
                                                      QStringLiteral("GetSecret"));
    get << QVariant::fromValue(session);
    const std::optional<QDBusMessage> secret = call(bus, get, deadline);
    closeSession();
    if (!secret) return timedOut;
    if (secret->type() != QDBusMessage::ReplyMessage || secret->arguments().isEmpty()) return {};
    // (o session, ay parameters, ay value, s content type)
    const QDBusArgument structure = qvariant_cast<QDBusArgument>(secret->arguments().at(0));
    QDBusObjectPath itsSession;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
    structure.beginStructure();
    structure >> itsSession >> parameters >> value >> contentType;
    structure.endStructure();
    qCDebug(lcBase) << "keyring: read over the Secret Service";
    return {Kind::Found, QString::fromUtf8(value)};
}

}  // namespace pelikon
