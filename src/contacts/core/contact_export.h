#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace pelikon {

// One contact as it leaves the book.
struct ExportedContact {
    QString group;
    QString name;
    QString tel;  // the book's digits, "79161234567"
};

// One message of the history as the history window shows it.
struct ExportedMessage {
    QString date;
    QString time;
    QString to;
    QString text;
};

// CSV that Russian Excel opens with the right letters and columns: UTF-8 with a byte order
// mark, ';' between cells, CRLF after each row; columns Группа;Имя;Телефон, the number as
// "+79161234567". A cell a spreadsheet would take for a formula (starting with =, +, -, @) gets
// a leading apostrophe, which the table reader drops again.
QByteArray contactsCsv(const std::vector<ExportedContact>& contacts);

// vCard 3.0 in UTF-8: per contact FN, N, TEL;TYPE=CELL:+7..., CATEGORIES: its group; values
// escaped and lines folded at 75 octets as the format asks.
QByteArray contactsVCard(const std::vector<ExportedContact>& contacts);

// Any table (its first row the titles) as CSV in the same form.
QByteArray spreadsheetCsv(const std::vector<QStringList>& rows);

// The history as CSV in the same form: Дата;Время;Кому;Текст.
QByteArray historyCsv(const std::vector<ExportedMessage>& messages);

struct StopEntry;
// The stop list as CSV in the same form: Телефон;Добавлен;Заметка, the number as "+7...", the
// date in local time ("17.12.2026 10:00").
QByteArray stopListCsv(const std::vector<StopEntry>& entries);
// The messages as tab-separated lines (no header), for the clipboard.
QString historyTabText(const std::vector<ExportedMessage>& messages);

}  // namespace pelikon
