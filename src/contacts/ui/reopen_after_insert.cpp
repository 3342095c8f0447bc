/*
 * Reopens the contact list after an insert and rewords a failure, so that the message first says
 * what was added and only then what went wrong.
 */
#include "contacts/ui/reopen_after_insert.h"

#include "base/error.h"
#include "contacts/core/contact_book.h"
#include "widgets/message_box.h"

namespace pelikon {

void reopenAfterInsert(QWidget* parent, ContactBook& book, const QString& added) {
    guarded(parent, [&] {
        try {
            book.reopenContacts();
        } catch (const Error& error) {
            throw Error(added + QStringLiteral(", но список контактов не удалось перечитать:\n") +
                        error.text());
        }
    });
}

}  // namespace pelikon
