#include "messaging/core/recipients.h"

#include "contacts/core/contact_book.h"

namespace pelikon {

std::optional<Recipients> recipientsOfCurrentRow(ContactBook& book) {
    // The row is read before the group's contacts move the cursor away from it.
    const std::optional<ContactRow> row = book.current();
    if (!row) return std::nullopt;

    Recipients recipients;
    if (row->kod == 0) {
        const QStringList numbers = book.collectGroupNumbers(row->id);
        recipients.group = true;
        recipients.count = int(numbers.size());
        recipients.caption = QStringLiteral("Группа : %1 (контактов %2)")
                                 .arg(row->name, QString::number(recipients.count));
        for (const QString& number : numbers) recipients.numbers += number + u',';
    } else {
        recipients.count = 1;
        recipients.caption = row->name + QStringLiteral(" (+") + row->tel + u')';
        recipients.numbers = row->tel + u',';
    }
    return recipients;
}

}  // namespace pelikon
