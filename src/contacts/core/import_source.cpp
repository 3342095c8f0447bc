#include "contacts/core/import_source.h"

#include <QHash>

#include "contacts/core/vcard_reader.h"
#include "contacts/core/workbook_reader.h"
#include "contacts/core/workbook_source.h"

namespace pelikon {
namespace {

// How much of the text is looked at to tell text from a binary file.
constexpr qsizetype kSniffLength = 64 * 1024;
// The fewest characters a table's line takes, for a first guess at the number of people.
constexpr qsizetype kShortestLine = 16;
// How many different group lists are shared at most; a file naming more keeps them apart.
constexpr qsizetype kSharedGroupLists = 10000;

bool startsWith(QByteArrayView bytes, const char* magic, qsizetype length) {
    return bytes.size() >= length && bytes.first(length) == QByteArrayView(magic, length);
}

// A file that is plainly not text, told by its first bytes, with what the user can do.
QString knownBinary(QByteArrayView bytes) {
    if (startsWith(bytes, "%PDF", 4))
        return QStringLiteral("Это документ PDF, а не таблица или карточки vCard.");
    return {};
}

QString notText() {
    return QStringLiteral(
        "Файл не похож на текст: импортировать можно таблицу CSV или TXT и карточки vCard (.vcf).");
}

// Text has next to no control characters, unreadable bytes or code points that no script
// uses; a binary file read as text is full of them (as UTF-16, mostly of the latter).
bool looksBinary(const QString& text) {
    const qsizetype length = std::min(text.size(), kSniffLength);
    qsizetype odd = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0) return true;
        if (c.unicode() < 0x20) {
            if (c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f' && c != u'\v') ++odd;
            continue;
        }
        if (c == QChar::ReplacementCharacter) {
            ++odd;
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            ++i;  // a whole character beyond the first plane: an emoji in a name
            continue;
        }
        switch (c.category()) {
            case QChar::Other_NotAssigned:
            case QChar::Other_PrivateUse:
            case QChar::Other_Surrogate:
            case QChar::Other_Control:
                ++odd;
                break;
            default:
                break;
        }
    }
    return odd * 100 > length;  // more than one in a hundred
}

// A file read in an encoding the user chose that does not fit it (a Windows-1251 file read as
// UTF-8) is full of what no encoding of it shows; read in the encoding its bytes suggest, it
// is text. Said so, rather than that the file is no text at all.
QString encodingMismatch(QByteArrayView bytes, const QString& text, const ImportChoices& choices,
                         TextEncoding encoding) {
    const auto unreadable = [](const QString& read) {
        return looksBinary(read) || read.contains(QChar::ReplacementCharacter);
    };
    if (!choices.encoding || !unreadable(text)) return {};
    const QByteArrayView head = bytes.first(std::min(bytes.size(), kSniffLength));
    const TextEncoding own = detectEncoding(bytes);
    if (own == encoding || unreadable(decodeText(head, own))) return {};
    return QStringLiteral(
               "Буквы файла не подходят к кодировке %1: так он читается с ошибками. Выберите "
               "другую кодировку, например %2.")
        .arg(encodingName(encoding), encodingName(own));
}

// Why `size` bytes are too many to import, or nothing.
QString importSizeProblem(qint64 size) {
    if (size <= kImportFileLimit) return {};
    return QStringLiteral("Файл больше 50 МБ: это не похоже на список контактов.");
}

}  // namespace

ImportSource readImportSource(QByteArrayView bytes, const QString& fileName,
                              const ImportChoices& choices) {
    ImportSource source;
    if (bytes.isEmpty()) {
        source.problem = QStringLiteral("Файл пуст: в нём нет ни одного контакта.");
        return source;
    }
    source.problem = importSizeProblem(bytes.size());
    if (!source.problem.isEmpty()) return source;
    if (looksLikeWorkbook(bytes)) return readWorkbookSource(bytes, choices);
    source.problem = knownBinary(bytes);
    if (!source.problem.isEmpty()) return source;

    source.encoding = choices.encoding.value_or(detectEncoding(bytes));
    const bool vcard = fileName.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive) ||
                       fileName.endsWith(QLatin1String(".vcard"), Qt::CaseInsensitive) ||
                       looksLikeVCard(bytes);
    if (vcard) {
        source.format = ImportFormat::VCard;
        const QString head =
            decodeText(bytes.first(std::min(bytes.size(), kSniffLength)), source.encoding);
        source.problem = encodingMismatch(bytes, head, choices, source.encoding);
        source.wrongEncoding = !source.problem.isEmpty();
        if (!source.wrongEncoding && looksBinary(head)) {
            source.problem = notText();
            return source;
        }
        source.records = readVCards(bytes, source.encoding);
        if (source.records.empty() && !source.wrongEncoding)
            source.problem = QStringLiteral("В файле нет ни одной карточки vCard.");
        return source;
    }

    const QString text = decodeText(bytes, source.encoding);
    source.problem = encodingMismatch(bytes, text, choices, source.encoding);
    source.wrongEncoding = !source.problem.isEmpty();
    if (!source.wrongEncoding && looksBinary(text)) {
        source.problem = notText();
        return source;
    }
    // The columns come from the first rows; the people are read row by row, never holding
    // every cell of a large file at once.
    const QChar separator = detectSeparator(text);
    source.table = readTable(text, separator, kImportHeadRows);
    source.columns =
        choices.columns ? *choices.columns : guessColumns(source.table, choices.header);
    // About one person a line: the list is made at its size once instead of growing by
    // doubling, which holds the old and the new list at once. A line of a contact list is
    // rarely shorter than 16 characters; lines of nothing give no one.
    source.records.reserve(
        std::size_t(std::min(text.count(u'\n') + 1, text.size() / kShortestLine + 1)));
    TableRowReader reader(text, separator);
    TableRow row;
    ImportRecord record;
    // The people of a file share a handful of groups: one list for each, not one per person.
    QHash<QString, QStringList> groupLists;
    for (bool first = true; reader.next(row); first = false) {
        if (first && source.columns.header) continue;
        if (!tableRecord(row, source.columns, record)) continue;
        if (!record.groups.isEmpty() && groupLists.size() < kSharedGroupLists) {
            const QString key = record.groups.join(u'\n');
            const auto shared = groupLists.constFind(key);
            if (shared != groupLists.constEnd())
                record.groups = *shared;
            else
                groupLists.insert(key, record.groups);
        }
        source.records.push_back(std::move(record));
    }
    if (source.table.rows.empty() && !source.wrongEncoding)
        source.problem = QStringLiteral("Файл пуст: в нём нет ни одного контакта.");
    return source;
}

}  // namespace pelikon
