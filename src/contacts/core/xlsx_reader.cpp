// The Office Open XML workbook (.xlsx): xl/workbook.xml lists the sheets, its relationships
// say which part holds each, xl/sharedStrings.xml holds the texts the cells point to.
#include <QDir>
#include <QHash>
#include <algorithm>
#include <limits>
#include <optional>

#include "contacts/core/workbook_sheet.h"

namespace pelikon::workbook {
namespace {

// Merged ranges are few in a contact list; clearing them stops after this many cells.
constexpr qint64 kMergedCellBudget = 10'000'000;

struct SheetPart {
    QString name;
    QString relation;  // the relationship id that points to its part
};

// An attribute by its local name, whatever prefix the writer gave its namespace.
QStringView attribute(const QXmlStreamReader& xml, QStringView name) {
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == name) return a.value();
    return {};
}

// The text of an <si> or <is> element: its <t> runs, without phonetic readings (<rPh>).
QString richText(QXmlStreamReader& xml) {
    QString text;
    int depth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh") {
                xml.skipCurrentElement();
            } else if (xml.name() == u"t") {
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else {
                ++depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth-- == 0) break;
        }
    }
    return text;
}

// A cell reference's column ("C5" is 2), or -1 when it has no letters.
qint64 referenceColumn(QStringView reference) {
    qint64 column = 0;
    qsizetype at = 0;
    for (; at < reference.size() && at < 4; ++at) {
        const QChar c = reference[at].toUpper();
        if (c < u'A' || c > u'Z') break;
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return at == 0 ? -1 : column - 1;
}

// A cell reference's row ("C5" is 5), or 0 when it has none.
qint64 referenceRow(QStringView reference) {
    qsizetype at = 0;
    while (at < reference.size() && reference[at].isLetter()) ++at;
    bool ok = false;
    const qint64 row = reference.sliced(at).toLongLong(&ok);
    return ok && row > 0 ? row : 0;
}

std::vector<SheetPart> sheetParts(const QByteArray& xmlBytes, QString& problem) {
    std::vector<SheetPart> sheets;
    QXmlStreamReader xml(xmlBytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet")
            sheets.push_back(
                {attribute(xml, u"name").toString(), attribute(xml, u"id").toString()});
    }
    if (xml.hasError()) problem = damagedPart(xml, QStringLiteral("xl/workbook.xml"));
    return sheets;
}

// The part each relationship id of the workbook points to, as a path in the archive.
QHash<QString, QString> relationTargets(const QByteArray& xmlBytes) {
    QHash<QString, QString> targets;
    QXmlStreamReader xml(xmlBytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QString target = attribute(xml, u"Target").toString();
        targets.insert(attribute(xml, u"Id").toString(),
                       target.startsWith(u'/') ? QDir::cleanPath(target.mid(1))
                                               : QDir::cleanPath(QStringLiteral("xl/") + target));
    }
    return targets;
}

QStringList sharedStrings(const QByteArray& xmlBytes, QString& problem) {
    QStringList strings;
    QXmlStreamReader xml(xmlBytes);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.append(richText(xml));
    }
    if (xml.hasError()) problem = damagedPart(xml, QStringLiteral("xl/sharedStrings.xml"));
    return strings;
}

// The text of a <c> element by its type: a shared string's index, an inline string, a
// formula's text, or a number written whole.
QString cellText(QXmlStreamReader& xml, QStringView type, const QStringList& strings) {
    QString value;
    bool inlineText = false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.name() == u"is") {
            value = richText(xml);
            inlineText = true;
        } else {
            xml.skipCurrentElement();  // the formula, extensions
        }
    }
    if (inlineText || type == u"inlineStr" || type == u"str" || type == u"e" || type == u"d")
        return value;
    if (type == u"s") {
        bool ok = false;
        const qsizetype index = value.trimmed().toLongLong(&ok);
        return ok && index >= 0 && index < strings.size() ? strings.at(index) : QString();
    }
    if (type == u"b") return value;
    return plainNumber(value);
}

struct Range {
    qint64 firstRow, lastRow, firstColumn, lastColumn;
};

// A range's corners in either order; a side without letters ("1:3") spans every column, one
// without digits ("A:B") every row, as Excel reads them. A range that gives neither its rows
// nor its columns (":") names no cell.
std::optional<Range> mergedRange(QStringView first, QStringView last) {
    constexpr qint64 kUnbounded = std::numeric_limits<qint64>::max();
    const qint64 rows[] = {referenceRow(first), referenceRow(last)};
    const qint64 columns[] = {referenceColumn(first), referenceColumn(last)};
    const bool allRows = rows[0] == 0 || rows[1] == 0;
    const bool allColumns = columns[0] < 0 || columns[1] < 0;
    if (allRows && allColumns) return std::nullopt;
    return Range{allRows ? 1 : std::min(rows[0], rows[1]),
                 allRows ? kUnbounded : std::max(rows[0], rows[1]),
                 allColumns ? 0 : std::min(columns[0], columns[1]),
                 allColumns ? kUnbounded : std::max(columns[0], columns[1])};
}

// Only a merged range's first cell keeps its text, as the sheet shows it.
void clearMerged(std::vector<TableRow>& rows, const std::vector<Range>& ranges) {
    qint64 budget = kMergedCellBudget;
    for (const Range& range : ranges) {
        auto row = std::lower_bound(rows.begin(), rows.end(), range.firstRow,
                                    [](const TableRow& r, qint64 line) { return r.line < line; });
        for (; row != rows.end() && row->line <= range.lastRow && budget > 0; ++row) {
            const qint64 from =
                row->line == range.firstRow ? range.firstColumn + 1 : range.firstColumn;
            for (qint64 c = from; c <= range.lastColumn && c < row->cells.size(); ++c, --budget)
                row->cells[c].clear();
            while (!row->cells.isEmpty() && row->cells.back().isEmpty()) row->cells.removeLast();
        }
    }
    std::erase_if(rows, [](const TableRow& row) { return row.cells.isEmpty(); });
}

void readSheet(const QByteArray& xmlBytes, const QString& part, const QStringList& strings,
               Workbook& book) {
    SheetRows rows(book.rows);
    std::vector<Range> merged;
    QXmlStreamReader xml(xmlBytes);
    qint64 line = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"row") {
            // Rows follow each other; one numbered out of order (a broken writer) takes the next
            // line, so that lines stay in the sheet's order. A number past the sheet's last row
            // is kept from growing, so that the lines after it cannot overflow.
            const qint64 given = std::min<qint64>(attribute(xml, u"r").toLongLong(), kMaxRows + 1);
            line = given > line ? given : line + 1;
            qint64 column = 0;
            while (xml.readNextStartElement()) {
                if (xml.name() != u"c") {
                    xml.skipCurrentElement();
                    continue;
                }
                const qint64 at = referenceColumn(attribute(xml, u"r"));
                column = at >= 0 ? at : column;
                const QString type = attribute(xml, u"t").toString();
                rows.set(column++, cellText(xml, type, strings));
            }
            rows.end(line);
        } else if (xml.name() == u"mergeCell") {
            const QStringView ref = attribute(xml, u"ref");
            const qsizetype colon = ref.indexOf(u':');
            if (colon < 0) continue;
            if (const auto range = mergedRange(ref.first(colon), ref.sliced(colon + 1)))
                merged.push_back(*range);
        }
    }
    if (xml.hasError()) {
        book.rows.clear();
        book.problem = damagedPart(xml, part);
        return;
    }
    if (!merged.empty()) clearMerged(book.rows, merged);
}

}  // namespace

void readXlsx(ZipArchive& zip, const QString& sheet, Workbook& book) {
    const std::optional<QByteArray> workbookXml = zip.read(QStringLiteral("xl/workbook.xml"));
    if (!workbookXml) {
        book.problem = zip.problem();
        return;
    }
    const std::vector<SheetPart> parts = sheetParts(*workbookXml, book.problem);
    if (!book.problem.isEmpty()) return;
    for (const SheetPart& part : parts) book.sheets.append(part.name);
    book.sheet = chooseSheet(book.sheets, sheet, book.problem);
    if (book.sheet < 0) return;

    QHash<QString, QString> targets;
    if (const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels"); zip.contains(rels)) {
        const std::optional<QByteArray> relsXml = zip.read(rels);
        if (!relsXml) {
            book.problem = zip.problem();
            return;
        }
        targets = relationTargets(*relsXml);
    }
    // Without its relationship the sheet is where Excel puts it.
    const QString part =
        targets.value(parts[std::size_t(book.sheet)].relation,
                      QStringLiteral("xl/worksheets/sheet%1.xml").arg(book.sheet + 1));
    QStringList strings;
    if (const QString shared = QStringLiteral("xl/sharedStrings.xml"); zip.contains(shared)) {
        const std::optional<QByteArray> sharedXml = zip.read(shared);
        if (!sharedXml) {
            book.problem = zip.problem();
            return;
        }
        strings = sharedStrings(*sharedXml, book.problem);
        if (!book.problem.isEmpty()) return;
    }
    const std::optional<QByteArray> sheetXml = zip.read(part);
    if (!sheetXml) {
        book.problem = zip.problem();
        return;
    }
    readSheet(*sheetXml, part, strings, book);
}

}  // namespace pelikon::workbook
