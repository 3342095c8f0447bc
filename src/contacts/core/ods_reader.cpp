// The OpenDocument spreadsheet (.ods): content.xml holds every sheet (<table:table>) with its
// rows and cells, a run of equal rows or cells written once with its repeat count.
#include "contacts/core/workbook_sheet.h"

namespace pelikon::workbook {
namespace {

// The most spaces one <text:s> gives: more is no name and no number.
constexpr qint64 kMostSpaces = 1000;

QStringView attribute(const QXmlStreamReader& xml, QStringView name) {
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == name) return a.value();
    return {};
}

// A repeat count: 1 unless the attribute gives a positive one; never more than a sheet's rows,
// so that counts add up without overflow.
qint64 repeatCount(const QXmlStreamReader& xml, QStringView name) {
    const qint64 count = attribute(xml, name).toLongLong();
    return count > 0 ? std::min<qint64>(count, kMaxRows) : 1;
}

// The text a cell shows: its paragraphs one a line, with their spaces, tabs and line breaks;
// the cell's comments left out. The reader is at the cell's start and ends at its end.
QString shownText(QXmlStreamReader& xml) {
    QString text;
    int depth = 0;
    int paragraphs = 0;
    int paragraphDepth = -1;  // the depth of the paragraph being read, -1 outside one
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == u"annotation") {
                xml.skipCurrentElement();
                continue;
            }
            ++depth;
            if ((name == u"p" || name == u"h") && paragraphDepth < 0) {
                if (paragraphs++ > 0) text += u'\n';
                paragraphDepth = depth;
            } else if (name == u"s") {
                text += QString(std::min(repeatCount(xml, u"c"), kMostSpaces), u' ');
            } else if (name == u"tab") {
                text += u'\t';
            } else if (name == u"line-break") {
                text += u'\n';
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0) break;
            if (depth-- == paragraphDepth) paragraphDepth = -1;
        } else if (token == QXmlStreamReader::Characters && paragraphDepth >= 0) {
            text += xml.text();
        }
    }
    return text;
}

// A cell's value: a number by its stored value written whole (what it shows may be rounded
// or in exponent form), anything else as it shows.
QString cellText(QXmlStreamReader& xml) {
    const QStringView type = attribute(xml, u"value-type");
    const QString value = attribute(xml, u"value").toString();
    const QString shown = shownText(xml);
    return type == u"float" && !value.isEmpty() ? plainNumber(value) : shown;
}

// Reads the rows of the <table:table> the reader is at, through its end.
void readTable(QXmlStreamReader& xml, std::vector<TableRow>& into) {
    SheetRows rows(into);
    qint64 line = 1;
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth-- == 0) break;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml.name() != u"table-row") {
            // Row groups and header rows hold rows; columns, shapes and the rest hold no text.
            if (xml.name() == u"table-header-rows" || xml.name() == u"table-row-group" ||
                xml.name() == u"table-rows")
                ++depth;
            else
                xml.skipCurrentElement();
            continue;
        }
        const qint64 repeatRows = repeatCount(xml, u"number-rows-repeated");
        qint64 column = 0;
        while (xml.readNextStartElement()) {
            const qint64 repeat = repeatCount(xml, u"number-columns-repeated");
            if (xml.name() == u"table-cell") {
                const QString text = cellText(xml);
                // An empty run only moves on: a thousand empty columns cost nothing.
                if (!text.isEmpty())
                    for (qint64 i = 0; i < repeat && column + i < kMaxColumns; ++i)
                        rows.set(column + i, text);
            } else {
                xml.skipCurrentElement();  // a merged cell's covered part reads as empty
            }
            column = std::min<qint64>(column + repeat, kMaxColumns);
        }
        rows.end(line, repeatRows);
        line += repeatRows;
    }
}

}  // namespace

void readOds(ZipArchive& zip, const QString& sheet, Workbook& book) {
    const QString part = QStringLiteral("content.xml");
    const std::optional<QByteArray> content = zip.read(part);
    if (!content) {
        book.problem = zip.problem();
        return;
    }
    // The names are known only at the end, so the sheet that has the wanted name and the one
    // at the wanted number are both read; the name wins.
    bool number = false;
    const int wantedIndex = sheet.isEmpty() ? 0 : sheet.toInt(&number) - 1;
    std::vector<TableRow> byName, byNumber;
    QXmlStreamReader xml(*content);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"table") continue;
        const QString name = attribute(xml, u"name").toString();
        const int index = int(book.sheets.size());
        book.sheets.append(name);
        if (!sheet.isEmpty() && name == sheet && book.sheets.indexOf(name) == index)
            readTable(xml, byName);
        else if ((sheet.isEmpty() || number) && index == wantedIndex)
            readTable(xml, byNumber);
        else
            xml.skipCurrentElement();
    }
    if (xml.hasError()) {
        book.problem = damagedPart(xml, part);
        return;
    }
    book.sheet = chooseSheet(book.sheets, sheet, book.problem);
    if (book.sheet < 0) return;
    book.rows = book.sheets.at(book.sheet) == sheet && !sheet.isEmpty() ? std::move(byName)
                                                                        : std::move(byNumber);
}

}  // namespace pelikon::workbook
