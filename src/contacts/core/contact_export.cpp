#include "contacts/core/contact_export.h"

#include <QStringList>
#include <algorithm>

#include "contacts/core/stop_list.h"
#include "contacts/core/table_reader.h"

namespace pelikon {
namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr char kCrLf[] = "\r\n";
constexpr QChar kCsvSeparator = u';';
// vCard lines are folded to at most this many octets, line break aside.
constexpr qsizetype kVCardLineOctets = 75;

// A cell a spreadsheet would read as a formula, kept as text by a leading apostrophe. A plain
// number ("+79161234567") is no formula and stays as it is, so the phone column reads clean.
QString spreadsheetCell(const QString& cell) {
    if (cell.isEmpty() || !QStringView(u"=+-@").contains(cell.front())) return cell;
    const bool number = cell.size() > 1 && std::all_of(cell.begin() + 1, cell.end(), [](QChar c) {
                            return c >= u'0' && c <= u'9';
                        });
    return number && cell.front() != u'=' && cell.front() != u'@' ? cell : u'\'' + cell;
}

// CSV for Excel: the byte order mark, then each row in UTF-8 ending in CRLF.
QByteArray csv(const std::vector<QStringList>& rows) {
    QByteArray bytes(kUtf8Bom);
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row) cells.append(spreadsheetCell(cell));
        bytes += writeTableRow(cells, kCsvSeparator).toUtf8();
        bytes += kCrLf;
    }
    return bytes;
}

QString phoneWithPlus(const QString& tel) {
    return tel.isEmpty() ? QString() : u'+' + tel;
}

// A text value as vCard 3.0 writes it: backslash, comma, semicolon and line breaks escaped.
QString vCardText(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' || c == u',' || c == u';') {
            escaped.append(u'\\').append(c);
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            escaped.append(QStringLiteral("\\n"));
        } else {
            escaped.append(c);
        }
    }
    return escaped;
}

// A content line folded at 75 octets: each further piece on a line of its own after a blank.
// A letter's bytes are never parted.
QByteArray foldedLine(const QString& line) {
    const QByteArray bytes = line.toUtf8();
    QByteArray folded;
    qsizetype from = 0;
    qsizetype room = kVCardLineOctets;
    for (;;) {
        if (bytes.size() - from <= room) {
            folded += bytes.mid(from);
            break;
        }
        qsizetype to = from + room;
        // Back to the start of the letter that would be cut (UTF-8 continuation bytes).
        while (to > from && (static_cast<unsigned char>(bytes[to]) & 0xC0) == 0x80) --to;
        folded += bytes.mid(from, to - from);
        folded += kCrLf;
        folded += ' ';
        from = to;
        room = kVCardLineOctets - 1;
    }
    folded += kCrLf;
    return folded;
}

}  // namespace

QByteArray spreadsheetCsv(const std::vector<QStringList>& rows) {
    return csv(rows);
}

QByteArray contactsCsv(const std::vector<ExportedContact>& contacts) {
    std::vector<QStringList> rows;
    rows.reserve(contacts.size() + 1);
    rows.push_back({QStringLiteral("Группа"), QStringLiteral("Имя"), QStringLiteral("Телефон")});
    for (const ExportedContact& contact : contacts)
        rows.push_back({contact.group, contact.name, phoneWithPlus(contact.tel)});
    return csv(rows);
}

QByteArray contactsVCard(const std::vector<ExportedContact>& contacts) {
    QByteArray bytes;
    for (const ExportedContact& contact : contacts) {
        const QString name = vCardText(contact.name);
        bytes += foldedLine(QStringLiteral("BEGIN:VCARD"));
        bytes += foldedLine(QStringLiteral("VERSION:3.0"));
        bytes += foldedLine(QStringLiteral("FN:") + name);
        // The book keeps one name: it goes whole into the given name.
        bytes += foldedLine(QStringLiteral("N:;") + name + QStringLiteral(";;;"));
        if (!contact.tel.isEmpty())
            bytes += foldedLine(QStringLiteral("TEL;TYPE=CELL:") + phoneWithPlus(contact.tel));
        if (!contact.group.isEmpty())
            bytes += foldedLine(QStringLiteral("CATEGORIES:") + vCardText(contact.group));
        bytes += foldedLine(QStringLiteral("END:VCARD"));
    }
    return bytes;
}

QByteArray historyCsv(const std::vector<ExportedMessage>& messages) {
    std::vector<QStringList> rows;
    rows.reserve(messages.size() + 1);
    rows.push_back({QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Кому"),
                    QStringLiteral("Текст")});
    for (const ExportedMessage& message : messages)
        rows.push_back({message.date, message.time, message.to, message.text});
    return csv(rows);
}

QByteArray stopListCsv(const std::vector<StopEntry>& entries) {
    std::vector<QStringList> rows;
    rows.reserve(entries.size() + 1);
    rows.push_back(
        {QStringLiteral("Телефон"), QStringLiteral("Добавлен"), QStringLiteral("Заметка")});
    for (const StopEntry& entry : entries)
        rows.push_back({phoneWithPlus(entry.number),
                        entry.added.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")),
                        entry.note});
    return csv(rows);
}

QString historyTabText(const std::vector<ExportedMessage>& messages) {
    // A tab or a line break inside a cell would start another column or row: a blank instead.
    auto cell = [](QString text) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (QChar& c : text)
            if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
        return text;
    };
    QString text;
    for (const ExportedMessage& message : messages) {
        text += cell(message.date) + u'\t' + cell(message.time) + u'\t' + cell(message.to) + u'\t' +
                cell(message.text) + u'\n';
    }
    return text;
}

}  // namespace pelikon
