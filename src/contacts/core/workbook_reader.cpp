/*
 * Picks a spreadsheet reader by what the bytes hold and defines the helpers both format readers
 * share. readWorkbook rules out the OLE2 container, opens the rest as a zip archive and looks
 * inside for the part that marks each format; the chosen reader then fills the Workbook that is
 * returned. Failures travel as text in its problem field. For each sheet row a reader calls
 * SheetRows::set per cell and then SheetRows::end, which stores the row and empties the buffer for
 * the next.
 */
#include "contacts/core/workbook_reader.h"

#include "contacts/core/workbook_sheet.h"

namespace pelikon {
namespace {

// An exponent beyond this is no phone and no count of anything a contact list holds.
constexpr int kLargestExponent = 40;

bool startsWith(QByteArrayView bytes, QByteArrayView magic) {
    // The size test has to come first, because first() requires at least that many bytes.
    return bytes.size() >= magic.size() && bytes.first(magic.size()) == magic;
}

bool isOle2(QByteArrayView bytes) {
    return startsWith(bytes, QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

}  // namespace

bool looksLikeWorkbook(QByteArrayView bytes) {
    // An archive without entries starts with its end record, PK 05 06, so it is accepted here and
    // gets its explanation from readWorkbook.
    return startsWith(bytes, "PK\x03\x04") || startsWith(bytes, "PK\x05\x06") || isOle2(bytes);
}

// Works on the digits as text, so a long phone number is never rounded by floating point.
// "7.9163000007E10" gives the digits 79163000007 with one before the point; the exponent 10 moves
// the point to 11, the end, so no fraction is left. "-1.5e-3" gives 15 with the point at -2; two
// zeros go in front and the result is "-0.0015".
QString plainNumber(QStringView value) {
    const QStringView text = value.trimmed();
    qsizetype at = 0;
    QString sign;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        if (text[at] == u'-') sign = QStringLiteral("-");
        ++at;
    }
    QString digits;
    qsizetype integerDigits = 0;
    while (at < text.size() && isDigit(text[at])) digits += text[at++];
    integerDigits = digits.size();
    if (at < text.size() && text[at] == u'.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) digits += text[at++];
    }
    // A lone sign, a lone point or blank text has no digits and goes back untrimmed, as it came.
    if (digits.isEmpty()) return value.toString();
    qint64 exponent = 0;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        bool negative = false;
        if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
            negative = text[at++] == u'-';
        const qsizetype start = at;
        // Six digits are enough to exceed the limit and too few to overflow; a seventh stays
        // unread, so the end-of-text test below rejects the value.
        while (at < text.size() && isDigit(text[at]) && at - start < 6)
            exponent = exponent * 10 + (text[at++].unicode() - u'0');
        if (at == start) return value.toString();
        if (negative) exponent = -exponent;
    }
    // Leftover characters mean this is not a plain number, as in "12 34". The exponent limit also
    // bounds how many zeros the padding below can add.
    if (at != text.size() || exponent > kLargestExponent || exponent < -kLargestExponent)
        return value.toString();

    // The decimal point moves by the exponent; then the zeros that say nothing go.
    qint64 point = integerDigits + exponent;
    // With "1.5E3" the point lands at 4 but there are two digits, so two zeros are added: "1500".
    if (point > digits.size()) digits += QString(point - digits.size(), u'0');
    if (point < 0) {
        digits.prepend(QString(-point, u'0'));
        point = 0;
    }
    QString whole = digits.first(point);
    QString fraction = digits.sliced(point);
    while (whole.size() > 1 && whole.front() == u'0') whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    while (!fraction.isEmpty() && fraction.back() == u'0') fraction.chop(1);
    if (whole == u"0" && fraction.isEmpty()) sign.clear();  // no "-0"
    return fraction.isEmpty() ? sign + whole : sign + whole + u'.' + fraction;
}

Workbook readWorkbook(QByteArrayView bytes, const QString& sheet, ZipLimits limits) {
    Workbook book;
    if (isOle2(bytes)) {
        book.problem = QStringLiteral(
            "Это книга Excel старого формата (.xls), её Pelikon не читает: откройте её в Excel "
            "или LibreOffice, сохраните как .xlsx или .csv и импортируйте полученный файл.");
        return book;
    }
    ZipArchive zip(bytes, limits);
    if (!zip.isOpen()) {
        book.problem = zip.problem();
        return book;
    }
    if (zip.contains(QStringLiteral("xl/workbook.xml"))) {
        workbook::readXlsx(zip, sheet, book);
        return book;
    }
    if (zip.contains(QStringLiteral("mimetype"))) {
        const std::optional<QByteArray> type = zip.read(QStringLiteral("mimetype"));
        // Matching only the beginning also accepts longer types, such as the one for spreadsheet
        // templates.
        if (type && type->trimmed().startsWith("application/vnd.oasis.opendocument.spreadsheet")) {
            workbook::readOds(zip, sheet, book);
            return book;
        }
        // An entry that is listed but cannot be read reports the archive's own reason; a readable
        // entry of another type falls through to the general message.
        if (!type) {
            book.problem = zip.problem();
            return book;
        }
    }
    book.problem = QStringLiteral(
        "Это архив ZIP, а не книга .xlsx или .ods и не текст: импортировать можно таблицу CSV "
        "или TXT, книгу Excel (.xlsx), LibreOffice (.ods) и карточки vCard (.vcf).");
    return book;
}

namespace workbook {

// Cells may come in any order: a column already reached is overwritten, a later one is padded up
// to. Setting column 3 of an empty row appends three empty strings and then the text.
void SheetRows::set(qint64 column, const QString& text) {
    if (column < 0 || column >= kMaxColumns || text.isEmpty()) return;
    if (column < cells_.size()) {
        cells_[column] = text;
        return;
    }
    while (cells_.size() < column) cells_.append(QString());
    cells_.append(text);
}

void SheetRows::end(qint64 line, qint64 repeat) {
    if (cells_.isEmpty()) return;
    for (qint64 i = 0; i < repeat && line + i <= kMaxRows; ++i)
        rows_.push_back(TableRow{int(line + i), cells_});
    cells_.clear();
}

int chooseSheet(const QStringList& names, const QString& wanted, QString& problem) {
    if (names.isEmpty()) {
        problem = QStringLiteral("В книге нет ни одного листа.");
        return -1;
    }
    if (wanted.isEmpty()) return 0;
    // Names go before numbers, so a sheet called "2" is found by its name even when it is not the
    // second one.
    if (const qsizetype byName = names.indexOf(wanted); byName >= 0) return int(byName);
    bool number = false;
    const int index = wanted.toInt(&number) - 1;
    if (number && index >= 0 && index < names.size()) return index;
    QStringList quoted;
    for (const QString& name : names) quoted << QStringLiteral("«%1»").arg(name);
    // Both texts go into one arg() call, so a "%2" inside the wanted name is not taken for a
    // placeholder.
    problem = QStringLiteral("В книге нет листа «%1». Листы книги: %2.")
                  .arg(wanted, quoted.join(QStringLiteral(", ")));
    return -1;
}

QString damagedPart(const QXmlStreamReader& xml, const QString& part) {
    return QStringLiteral("Книга повреждена: часть «%1» не читается (строка %2: %3).")
        .arg(part)
        .arg(xml.lineNumber())
        .arg(xml.errorString());
}

}  // namespace workbook
}  // namespace pelikon
