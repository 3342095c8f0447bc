#include "contacts/core/import_source.h"

#include <QHash>
#include <utility>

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
    // `text` may be the head of a large table's text: for UTF-8 the bytes tell the rest.
    const bool misread =
        unreadable(text) || (encoding == TextEncoding::Utf8 && !isValidUtf8(bytes));
    if (!choices.encoding || !misread) return {};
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

// Where the piece of `bytes` from `from` ends: after the first line feed at least
// kImportPieceBytes on, or at the end. Bytes of UTF-16 go in pairs, from the start of the file.
qsizetype pieceEnd(QByteArrayView bytes, qsizetype from, TextEncoding encoding,
                   qsizetype length = kImportPieceBytes) {
    if (bytes.size() - from <= length) return bytes.size();
    if (!isUtf16(encoding)) {
        // Every other encoding writes the line feed as this one byte, never inside a character.
        const qsizetype feed = bytes.indexOf('\n', from + length);
        return feed < 0 ? bytes.size() : feed + 1;
    }
    const char low = encoding == TextEncoding::Utf16LE ? '\n' : '\0';
    const char high = encoding == TextEncoding::Utf16LE ? '\0' : '\n';
    for (qsizetype i = (from + length) & ~qsizetype(1); i + 1 < bytes.size(); i += 2)
        if (bytes[i] == low && bytes[i + 1] == high) return i + 2;
    return bytes.size();
}

// Whether the first rows read from a first piece of the text, not the whole of it, are those of
// the whole text: for every separator it may have, the rows the columns are worked out from end
// within the piece.
bool headComplete(QStringView head) {
    for (const QChar separator : {QChar(u'\t'), QChar(u';'), QChar(u',')}) {
        TableRowReader reader(head, separator);
        TableRow row;
        std::size_t rows = 0;
        for (; rows < kImportHeadRows && reader.next(row); ++rows)
            if (!reader.closed()) return false;
        if (rows < kImportHeadRows) return false;
    }
    return true;
}

// Reads a table's people from `bytes`, whose first piece, to `headEnd`, is decoded as `head`.
// A record a piece cuts (a quoted field over its line feed) goes on in the next piece.
void readTableRecords(QByteArrayView bytes, QString head, qsizetype headEnd, QChar separator,
                      ImportSource& source) {
    // The people of a file share a handful of groups: one list for each, not one per person.
    QHash<QString, QStringList> groupLists;
    TableRow row;
    ImportRecord record;
    bool first = true;
    QString text = std::move(head);
    qsizetype end = headEnd;
    for (int line = 0;;) {
        TableRowReader reader =
            line == 0 ? TableRowReader(text, separator) : TableRowReader(text, separator, line);
        qsizetype rest = text.size();
        line = 0;
        while (reader.next(row)) {
            if (!reader.closed() && end < bytes.size()) {
                rest = reader.recordStart();
                line = row.line;
                break;
            }
            if (std::exchange(first, false) && source.columns.header) continue;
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
        if (end >= bytes.size()) return;
        if (line == 0) line = reader.line();
        const qsizetype from = end;
        // A record that goes on (a quote opened and never closed) is read again with the next
        // piece: the pieces grow with it, so a file of one open quote is read a few times, not
        // once a piece.
        const qsizetype carried = text.size() - rest;
        end = pieceEnd(bytes, from, source.encoding, std::max(kImportPieceBytes, 2 * carried));
        QString piece = decodeTextPart(bytes.sliced(from, end - from), source.encoding);
        text = rest == text.size() ? std::move(piece) : text.sliced(rest) + piece;
    }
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

    // The head, the first piece of the text, tells text from a binary file and gives the rows
    // the columns are worked out from; when those rows go on past it, the text is read whole.
    qsizetype headEnd = pieceEnd(bytes, 0, source.encoding);
    QString head = decodeText(bytes.first(headEnd), source.encoding);
    if (headEnd < bytes.size() && !headComplete(head)) {
        headEnd = bytes.size();
        head = decodeText(bytes, source.encoding);
    }
    source.problem = encodingMismatch(bytes, head, choices, source.encoding);
    source.wrongEncoding = !source.problem.isEmpty();
    if (!source.wrongEncoding && looksBinary(head)) {
        source.problem = notText();
        return source;
    }
    const QChar separator = detectSeparator(head);
    source.table = readTable(head, separator, kImportHeadRows);
    source.columns =
        choices.columns ? *choices.columns : guessColumns(source.table, choices.header);
    // About one person a line: the list is made at its size once instead of growing by
    // doubling, which holds the old and the new list at once. A line of a contact list is
    // rarely shorter than 16 characters; lines of nothing give no one. (A byte 0x0A of UTF-16
    // need not be a line feed: the guess only runs higher.)
    const qsizetype units = isUtf16(source.encoding) ? bytes.size() / 2 : bytes.size();
    source.records.reserve(std::size_t(std::min(bytes.count('\n') + 1, units / kShortestLine + 1)));
    readTableRecords(bytes, std::move(head), headEnd, separator, source);
    if (source.table.rows.empty() && !source.wrongEncoding)
        source.problem = QStringLiteral("Файл пуст: в нём нет ни одного контакта.");
    return source;
}

}  // namespace pelikon
