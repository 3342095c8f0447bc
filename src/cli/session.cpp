#include "cli/session.h"

#include "base/error.h"
#include "base/settings_store.h"
#include "base/settings_table.h"
#include "base/values_in_effect.h"
#include "cli/exit_status.h"
#include "gateway/core/account.h"
#include "gateway/core/sign_in.h"
#include "program/demo_service.h"
#include "program/program_core.h"

namespace pelikon::cli {

Session::Session(const Options& options) {
    try {
        ProgramCore::Options core;
        if (options.demo) {
            const demo::Paths paths = demo::Paths::under();
            // No mail leaves the demo's service; a command has no one to show it to.
            service_ = std::make_unique<demo::Service>(paths);
            core = service_->coreOptions(demo::storeOptions(paths));
        }
        if (!options.databasePath.isEmpty()) core.databasePath = options.databasePath;
        core_ = std::make_unique<ProgramCore>(std::move(core));
        if (options.password) objects().account.usePasswordForRun(*options.password);
        // A password given on standard input stands in for one the keyring cannot give.
        const QStringList unread = objects().values.load(objects().settings);
        if (!unread.isEmpty() && !options.password) throw Error(unread.join(u'\n'));
    } catch (const Error& error) {
        throw Failure{kDamaged, error.text()};
    }
}

Session::~Session() = default;

const ProgramObjects& Session::objects() const {
    return core_->objects();
}

QString Session::gatewayAddress() const {
    return objects().values.gatewayAddress();
}

QString Session::login() const {
    return objects().account.login();
}

QString Session::password() const {
    return objects().account.password();
}

int Session::senderPosition() const {
    try {
        return objects().settings.Read(settings::kSender);
    } catch (const Error&) {
        return settings::kSender.def;
    }
}

int Session::signIn() {
    // The windows' words for a refusal and for no reply become the failure's; nothing else is
    // told on the way.
    QString said;
    const SignInView view{
        {}, [&](const QString& text) { said = text; }, [&](const QString& text) { said = text; }};
    const int balance =
        SignIn(gateway(), gatewayAddress(), objects().account, senderPosition(), senders(), view);
    if (balance == kSignInRefused) throw Failure{kLoginRefused, said};
    if (balance == kSignInNoReply) throw Failure{kNoConnection, said};
    if (balance < 0)
        throw Failure{kFailed, QStringLiteral("Шлюз ответил на вход кодом %1.").arg(balance)};
    return balance;
}

}  // namespace pelikon::cli
