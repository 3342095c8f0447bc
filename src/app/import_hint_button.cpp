/*
 * A button that starts hidden; follow() then ties its visibility to the rows of the book's
 * snapshot.
 */
#include "app/import_hint_button.h"

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "widgets/icons.h"

namespace pelikon {

ImportHintButton::ImportHintButton(ContactBook& book, QWidget* parent)
    : QPushButton(QStringLiteral("Загрузить контакты из файла..."), parent), book_(book) {
    setObjectName(QStringLiteral("ImportHint"));
    setFlat(true);
    setIcon(themedIcon(QStringLiteral("document-import")));
    setToolTip(
        QStringLiteral("Таблица CSV из Excel или Google, карточки vCard "
                       "из телефона (Ctrl+I); файл можно и перетащить в список"));
    setVisible(false);
}

void ImportHintButton::follow() {
    connect(&book_, &ContactBook::contactsReopened, this, &ImportHintButton::showOrHide);
    // The signal tells only of later readings, so the present state is checked once here.
    showOrHide();
}

void ImportHintButton::showOrHide() {
    bool anyContact = false;
    // Rows with kod 0 are not contacts: kods 0, 0 leave the button shown, 0, 7 hide it. No
    // snapshot counts as no contact.
    if (const auto snapshot = book_.snapshot())
        for (const ContactRow& row : snapshot->rows()) anyContact = anyContact || row.kod != 0;
    setVisible(!anyContact);
}

}  // namespace pelikon
