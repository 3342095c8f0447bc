/*
 * Refreshes the message history after a send and reports at most one problem with it, a failed
 * write taking precedence over a failed refresh.
 */
#include "messaging/ui/sending_state.h"

#include "base/error.h"
#include "contacts/core/contact_book.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

QString historyNotWrittenText(const QString& reason) {
    return QStringLiteral(
               "Сообщения поставлены в очередь на отправку, но не записаны в историю "
               "сообщений:\n") +
           reason;
}

QString historyNotShownText(const QString& reason) {
    return QStringLiteral(
               "Сообщения поставлены в очередь на отправку и записаны в историю "
               "сообщений, но историю не удалось обновить:\n") +
           reason;
}

}  // namespace

void reportHistory(QWidget* window, ContactBook& book, const QString& unrecorded) {
    QString notShown;
    try {
        // Tried even when `unrecorded` is set. An Error is kept as text, so a failed refresh does
        // not reach the caller as an exception.
        book.reopenHistory();
    } catch (const Error& error) {
        notShown = error.text();
    }
    // If both failed, only this is told: the other text says the messages were recorded, which
    // would be untrue.
    if (!unrecorded.isEmpty())
        showError(window, historyNotWrittenText(unrecorded));
    else if (!notShown.isEmpty())
        showError(window, historyNotShownText(notShown));
}

}  // namespace pelikon
