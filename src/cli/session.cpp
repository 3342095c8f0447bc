#include "cli/session.h"

#include <QDir>

#include "app/demo_profile.h"
#include "base/error.h"
#include "base/program_objects.h"
#include "base/settings_store.h"
#include "base/settings_table.h"
#include "base/values_in_effect.h"
#include "cli/exit_status.h"
#include "contacts/core/contact_book.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/sender_list.h"
#include "gateway/core/sign_in.h"

namespace pelikon::cli {

Session::Session(const Options& options) : password_(options.password) {
    try {
        demo::Paths paths = demo::Paths::under();
        if (options.demo) {
            if (!QDir().mkpath(paths.folder))
                throw Error(
                    QStringLiteral("Не удалось создать папку демо-профиля %1").arg(paths.folder));
            // No mail leaves the demo's service; a command has no one to show it to.
            service_ = std::make_unique<emulator::GatewayEmulator>(demo::serviceConfig());
            try {
                service_->start();
            } catch (const std::runtime_error& error) {
                throw Error(QStringLiteral("Демо: эмулятор SMS-шлюза не запущен: %1")
                                .arg(QString::fromStdString(error.what())));
            }
        }
        book_ = std::make_unique<ContactBook>();
        const QString bookPath = !options.databasePath.isEmpty() ? options.databasePath
                                 : options.demo                  ? paths.book
                                                                 : ContactBook::defaultPath();
        book_->open(bookPath);
        settings_ = std::make_unique<SettingsStore>(options.demo ? demo::storeOptions(paths)
                                                                 : SettingsStore::Options{});
        values_ = std::make_unique<ValuesInEffect>();
        gateway_ = std::make_unique<GatewayClient>();
        senders_ = std::make_unique<SenderList>();
        if (service_) {
            const QString address = QString::fromStdString(service_->baseUrl());
            profile_.webSite = address;
            const ProgramObjects objects{*settings_, *values_,  *book_,
                                         *gateway_,  *senders_, profile_};
            for (const emulator::Account& account : demo::prepare(objects, address).accounts)
                service_->addAccount(account);
        }
        // A password given on standard input stands in for one the keyring cannot give.
        const QStringList unread = values_->load(*settings_);
        if (!unread.isEmpty() && !password_) throw Error(unread.join(u'\n'));
    } catch (const Error& error) {
        throw Failure{kDamaged, error.text()};
    }
}

Session::~Session() {
    if (service_) service_->stop();
}

QString Session::gatewayAddress() const {
    return values_->gatewayAddress();
}

QString Session::login() const {
    return values_->login();
}

QString Session::password() const {
    return password_.value_or(values_->password());
}

int Session::senderPosition() const {
    try {
        return settings_->Read(settings::kSender);
    } catch (const Error&) {
        return settings::kSender.def;
    }
}

int Session::signIn() {
    // The windows' words for a refusal and for no reply become the failure's; nothing else is
    // told on the way.
    QString said;
    const SignInView view{[](const QString&, int) {}, [&](const QString& text) { said = text; },
                          [&](const QString& text) { said = text; }};
    const int balance =
        SignIn(*gateway_, gatewayAddress(), login(), password(), senderPosition(), *senders_, view);
    if (balance == kSignInRefused) throw Failure{kLoginRefused, said};
    if (balance == kSignInNoReply) throw Failure{kNoConnection, said};
    if (balance < 0)
        throw Failure{kFailed, QStringLiteral("Шлюз ответил на вход кодом %1.").arg(balance)};
    return balance;
}

}  // namespace pelikon::cli
