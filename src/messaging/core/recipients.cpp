#include "messaging/core/recipients.h"

#include "contacts/core/contact_book.h"
#include "contacts/core/phone_number.h"

namespace pelikon {
namespace {

Recipients ofGroup(const QString& name, const QStringList& numbers) {
    Recipients recipients;
    recipients.group = true;
    recipients.count = int(numbers.size());
    recipients.caption =
        QStringLiteral("Группа : %1 (контактов %2)").arg(name, QString::number(recipients.count));
    for (const QString& number : numbers) recipients.numbers += number + u',';
    return recipients;
}

Recipients ofContact(const ContactRow& row) {
    return {false, row.name + QStringLiteral(" (+") + row.tel + u')', row.tel + u',', 1};
}

}  // namespace

std::optional<Recipients> recipientsOfCurrentRow(ContactBook& book) {
    // The row is read before the group's contacts move the cursor away from it.
    const std::optional<ContactRow> row = book.current();
    if (!row) return std::nullopt;

    if (row->kod == 0) return ofGroup(row->name, book.collectGroupNumbers(row->id));
    return ofContact(*row);
}

RecipientLookup recipientsOfGroup(const std::vector<ContactRow>& rows, const QString& name) {
    const ContactRow* group = nullptr;
    for (const ContactRow& row : rows) {
        if (row.kod != 0 || row.name != name) continue;
        if (group) return {std::nullopt, QStringLiteral("В книге две группы «%1».").arg(name)};
        group = &row;
    }
    if (!group) return {std::nullopt, QStringLiteral("В книге нет группы «%1».").arg(name)};
    // The group's contacts in table order, as the cursor collects them for the dialog.
    QStringList numbers;
    for (const ContactRow& row : rows)
        if (row.kod == group->id) numbers.append(row.tel);
    if (numbers.isEmpty())
        return {std::nullopt, QStringLiteral("В группе «%1» нет контактов.").arg(name)};
    return {ofGroup(name, numbers), {}};
}

RecipientLookup recipientsOfContact(const std::vector<ContactRow>& rows, const QString& name) {
    const ContactRow* contact = nullptr;
    for (const ContactRow& row : rows) {
        if (row.kod == 0 || row.name != name) continue;
        if (contact) return {std::nullopt, QStringLiteral("В книге два контакта «%1».").arg(name)};
        contact = &row;
    }
    if (!contact) return {std::nullopt, QStringLiteral("В книге нет контакта «%1».").arg(name)};
    return {ofContact(*contact), {}};
}

RecipientLookup recipientsOfNumbers(const QStringList& written) {
    Recipients recipients;
    for (const QString& number : written) {
        const PhoneNumber phone = normalisePhone(number);
        if (!phone.ok())
            return {std::nullopt,
                    QStringLiteral("«%1»: %2.").arg(number, phoneProblemText(phone.problem))};
        recipients.numbers += phone.digits + u',';
        ++recipients.count;
        recipients.caption = u'+' + phone.digits;
    }
    if (recipients.count == 0) return {std::nullopt, QStringLiteral("Не указан ни один номер.")};
    if (recipients.count > 1)
        recipients.caption = QStringLiteral("Номера : %1").arg(recipients.count);
    return {recipients, {}};
}

}  // namespace pelikon
