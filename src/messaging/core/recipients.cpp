#include "messaging/core/recipients.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/core/phone_number.h"

namespace pelikon {
namespace {

// What makes two numbers one: the normalised digits, or the number as kept when it does not
// normalise (the designed send hands such a number to the gateway as it stands).
QString numberKey(const QString& number) {
    // The book keeps its numbers in this form already ("79161234567"): a group of a hundred
    // thousand is compared without reading each number again.
    if (number.size() == 11 && number.front() == u'7' &&
        std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
        return number;
    const PhoneNumber phone = normalisePhone(number);
    return phone.ok() ? phone.digits : number.trimmed();
}

// A group's people, each number once, without those on `stopList`. The stop list seeds the
// table of numbers seen, so one look-up per person tells a repeat, a stopped number or a new one:
// a group of a hundred thousand costs no second pass for the stop list.
Recipients ofGroup(const QString& name, std::vector<Recipient> everyone,
                   const QSet<QString>& stopList = {}) {
    enum Seen : char { New = 0, Stopped, Taken };
    QHash<QString, Seen> seen;
    seen.reserve(qsizetype(everyone.size()) + stopList.size());
    for (const QString& number : stopList) seen.insert(number, Stopped);
    Recipients recipients;
    std::vector<Recipient> people;
    people.reserve(everyone.size());
    qsizetype numbersSize = 0;
    for (Recipient& person : everyone) {
        Seen& slot = seen[numberKey(person.number)];  // New when not there yet
        const Seen was = slot;
        slot = Taken;
        // A stopped number counts as stopped once, and as a repeat after that.
        if (was != New) {
            ++(was == Stopped ? recipients.stopped : recipients.repeats);
            continue;
        }
        numbersSize += person.number.size() + 1;
        people.push_back(std::move(person));
    }
    recipients.group = true;
    recipients.count = int(people.size());
    // The history records the group under its designed caption: the stopped are counted in it.
    recipients.caption = QStringLiteral("Группа : %1 (контактов %2)")
                             .arg(name, QString::number(recipients.count + recipients.stopped));
    recipients.numbers.reserve(numbersSize);
    for (const Recipient& person : people) {
        recipients.numbers += person.number;
        recipients.numbers += u',';
    }
    recipients.people = std::move(people);
    return recipients;
}

Recipients ofContact(const ContactRow& row) {
    return {false, contactCaption(row.name, row.tel), row.tel + u',', 1, {{row.tel, row.name}}};
}

}  // namespace

QString contactCaption(const QString& name, const QString& tel) {
    return name + QStringLiteral(" (+") + tel + u')';
}

QString groupOfCaption(const QString& caption) {
    const QString prefix = QStringLiteral("Группа : ");
    // The count is the caption's end: a name may hold " (контактов" itself.
    const qsizetype count = caption.lastIndexOf(QStringLiteral(" (контактов "));
    if (!caption.startsWith(prefix) || count < prefix.size() || !caption.endsWith(u')'))
        return caption;
    return caption.mid(prefix.size(), count - prefix.size());
}

std::optional<Recipients> recipientsOfCurrentRow(ContactBook& book, const QSet<QString>& stopList) {
    // The row is read before the group's contacts move the cursor away from it.
    const std::optional<ContactRow> row = book.current();
    if (!row) return std::nullopt;

    if (row->kod != 0) {
        Recipients contact = ofContact(*row);
        leaveOutStopped(contact, stopList);
        return contact;
    }

    // The numbers come from the cursor's walk; the names from the snapshot it walks over, whose
    // rows under the group are the same rows in the same table order.
    const std::shared_ptr<const ContactSnapshot> snapshot = book.snapshot();
    const QStringList numbers = book.collectGroupNumbers(row->id);
    const std::span<const int> under = snapshot->rowsUnder(row->id);
    const bool named = qsizetype(under.size()) == numbers.size();
    std::vector<Recipient> people;
    people.reserve(std::size_t(numbers.size()));
    for (qsizetype i = 0; i < numbers.size(); ++i)
        people.push_back(
            {numbers.at(i), named ? snapshot->at(under[std::size_t(i)]).name : QString()});
    return ofGroup(row->name, std::move(people), stopList);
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
    std::vector<Recipient> people;
    for (const ContactRow& row : rows)
        if (row.kod == group->id) people.push_back({row.tel, row.name});
    if (people.empty())
        return {std::nullopt, QStringLiteral("В группе «%1» нет контактов.").arg(name)};
    return {ofGroup(name, std::move(people)), {}};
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
    QSet<QString> seen;
    for (const QString& number : written) {
        if (number.trimmed().isEmpty()) continue;
        const PhoneNumber phone = normalisePhone(number);
        if (!phone.ok())
            return {std::nullopt,
                    QStringLiteral("«%1»: %2.").arg(number, phoneProblemText(phone.problem))};
        if (seen.contains(phone.digits)) {
            ++recipients.repeats;
            continue;
        }
        seen.insert(phone.digits);
        recipients.numbers += phone.digits + u',';
        recipients.people.push_back({phone.digits, {}});
        ++recipients.count;
        recipients.caption = u'+' + phone.digits;
    }
    if (recipients.count == 0) return {std::nullopt, QStringLiteral("Не указан ни один номер.")};
    if (recipients.count > 1)
        recipients.caption = QStringLiteral("Номера : %1").arg(recipients.count);
    return {recipients, {}};
}

int leaveOutStopped(Recipients& recipients, const QSet<QString>& stopList) {
    if (stopList.isEmpty()) return 0;
    // In place: the people kept move up over those left out, and the request's numbers are
    // written again only when someone was left out.
    std::vector<Recipient>& people = recipients.people;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < people.size(); ++i) {
        if (stopList.contains(numberKey(people[i].number))) continue;
        if (kept != i) people[kept] = std::move(people[i]);
        ++kept;
    }
    const int left = int(people.size() - kept);
    if (left == 0) return 0;
    people.resize(kept);
    QString numbers;
    numbers.reserve(recipients.numbers.size());
    for (const Recipient& person : people) {
        numbers += person.number;
        numbers += u',';
    }
    recipients.numbers = std::move(numbers);
    recipients.count = int(people.size());
    recipients.stopped += left;
    return left;
}

QString stoppedText(int stopped) {
    if (stopped <= 0) return {};
    const int tens = stopped % 100;
    const int ones = stopped % 10;
    if (tens < 11 || tens > 14) {
        if (ones == 1) return QStringLiteral("%1 номер из стоп-листа пропущен").arg(stopped);
        if (ones >= 2 && ones <= 4)
            return QStringLiteral("%1 номера из стоп-листа пропущены").arg(stopped);
    }
    return QStringLiteral("%1 номеров из стоп-листа пропущены").arg(stopped);
}

QString allStoppedText() {
    return QStringLiteral(
        "Все получатели в стоп-листе: они просили им не писать. Сообщение не отправлено.");
}

}  // namespace pelikon
