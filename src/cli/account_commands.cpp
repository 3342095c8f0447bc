/*
 * Two commands that query the gateway about the account. Each signs in through the session of its
 * Run before it uses anything the gateway gives, writes readable lines and one JSON document
 * through out(), and returns kDone; a failure leaves as an exception.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "gateway/core/sender_list.h"
#include "gateway/core/sign_in.h"

namespace pelikon::cli {

int balanceCommand(Run& run) {
    Session& session = run.session();
    const int balance = session.signIn();
    run.out().line(QStringLiteral("%1: %2").arg(session.login(), balanceText(balance)));
    run.out().document(
        {{QStringLiteral("login"), session.login()}, {QStringLiteral("balance"), balance}});
    return kDone;
}

int sendersCommand(Run& run) {
    Session& session = run.session();
    session.signIn();
    const SenderList& senders = session.senders();
    QJsonArray names;
    for (const QString& name : senders.names()) {
        run.out().line(name);
        names.append(name);
    }
    // An index outside the list becomes JSON null: with three names, 1 gives the second name,
    // while -1 or 3 gives null.
    const int selected = senders.selected();
    run.out().document({{QStringLiteral("senders"), names},
                        {QStringLiteral("selected"), selected >= 0 && selected < names.size()
                                                         ? QJsonValue(names.at(selected))
                                                         : QJsonValue()}});
    return kDone;
}

}  // namespace pelikon::cli
