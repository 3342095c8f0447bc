#include "contacts/core/table_reader.h"

#include <array>
#include <map>

namespace pelikon {
namespace {

constexpr QChar kQuote = u'"';
// The cells of a record that are kept. No contact list comes near it (Outlook's has about 90
// columns); a line of a million separators would otherwise cost a cell object per byte.
constexpr qsizetype kMaxCells = 1000;
// How many records the separator is judged by.
constexpr int kDetectionRows = 20;

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

// Whether a record is a blank line: one cell, unquoted, of nothing but blanks.
bool isBlank(const QStringList& cells, bool quoted) {
    return cells.size() == 1 && !quoted && cells.front().trimmed().isEmpty();
}

// How steadily `separator` splits the first records: the share of them that have the most
// common column count, or 0 when that count is one column.
double steadiness(QStringView text, QChar separator) {
    TableRowReader parser(text, separator);
    std::map<qsizetype, int> rowsByCount;
    TableRow row;
    int rows = 0;
    while (rows < kDetectionRows && parser.next(row)) {
        ++rowsByCount[row.cells.size()];
        ++rows;
    }
    qsizetype commonCount = 0;
    int commonRows = 0;
    for (const auto& [count, withCount] : rowsByCount) {
        if (withCount >= commonRows) {  // of equally common counts, the most columns
            commonCount = count;
            commonRows = withCount;
        }
    }
    if (commonCount <= 1) return 0;
    return double(commonRows) / rows;
}

}  // namespace

std::optional<SeparatorLine> separatorLine(QStringView text) {
    qsizetype pos = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const bool quoted = pos < text.size() && text[pos] == kQuote;
    if (quoted) ++pos;
    if (!text.sliced(pos).startsWith(u"sep=", Qt::CaseInsensitive)) return std::nullopt;
    pos += 4;
    if (pos >= text.size()) return std::nullopt;
    QChar separator = text[pos++];
    // "sep=\t" written out as two characters stands for the tab too.
    if (separator == u'\\' && pos < text.size() && text[pos] == u't') {
        separator = u'\t';
        ++pos;
    }
    if (separator != u';' && separator != u',' && separator != u'\t') return std::nullopt;
    if (quoted) {
        if (pos >= text.size() || text[pos] != kQuote) return std::nullopt;
        ++pos;
    }
    // A spreadsheet that saved the line again pads it with empty cells.
    while (pos < text.size() && (text[pos] == separator || text[pos] == u' ')) ++pos;
    if (pos < text.size() && !isLineBreak(text[pos])) return std::nullopt;
    if (pos < text.size()) {
        if (text[pos] == u'\r' && pos + 1 < text.size() && text[pos + 1] == u'\n') ++pos;
        ++pos;
    }
    return SeparatorLine{separator, pos};
}

TableRowReader::TableRowReader(QStringView text, QChar separator)
    : text_(text), separator_(separator) {
    if (const auto declared = separatorLine(text_)) {
        pos_ = declared->end;
        line_ = 2;
    } else if (text_.startsWith(QChar(0xFEFF))) {
        pos_ = 1;  // a byte order mark that survived decoding is not part of the first cell
    }
}

TableRowReader::TableRowReader(QStringView text, QChar separator, int line)
    : text_(text), separator_(separator), line_(line) {}

bool TableRowReader::next(TableRow& row) {
    while (pos_ < text_.size()) {
        row.line = line_;
        start_ = pos_;
        // The row's list is reused: a table's rows mostly have the same width.
        const qsizetype width = row.cells.size();
        row.cells.clear();
        row.cells.reserve(width);
        const bool quoted = readRecord(row.cells);
        if (!isBlank(row.cells, quoted)) return true;
    }
    return false;
}

bool TableRowReader::readRecord(QStringList& cells) {
    bool anyQuoted = false;
    QString cell;
    for (;;) {
        if (pos_ < text_.size() && text_[pos_] == kQuote) {
            anyQuoted = true;
            ++pos_;
            readQuoted(cell);
        }
        // Unquoted text, or whatever follows a closing quote, as written.
        const qsizetype from = pos_;
        while (pos_ < text_.size() && text_[pos_] != separator_ && !isLineBreak(text_[pos_]))
            ++pos_;
        if (cells.size() >= kMaxCells) {
            cell.clear();  // read past, not kept
        } else if (cell.isEmpty()) {
            cells.append(text_.sliced(from, pos_ - from).toString());  // one exact allocation
        } else {
            cell.append(text_.sliced(from, pos_ - from));
            cells.append(cell);
            cell.clear();
        }
        if (pos_ >= text_.size()) {
            // A quoted field left open ends here too, though its last character may be a break.
            closed_ = false;
            return anyQuoted;
        }
        if (text_[pos_] == separator_) {
            ++pos_;
            continue;
        }
        skipLineBreak();
        closed_ = true;
        return anyQuoted;
    }
}

void TableRowReader::readQuoted(QString& cell) {
    while (pos_ < text_.size()) {
        // The run up to the next quote or line break goes in whole.
        const qsizetype from = pos_;
        while (pos_ < text_.size() && text_[pos_] != kQuote && !isLineBreak(text_[pos_])) ++pos_;
        cell.append(text_.sliced(from, pos_ - from));
        if (pos_ >= text_.size()) return;
        if (text_[pos_] == kQuote) {
            if (pos_ + 1 < text_.size() && text_[pos_ + 1] == kQuote) {
                cell.append(kQuote);
                pos_ += 2;
                continue;
            }
            ++pos_;
            return;
        }
        const qsizetype breakFrom = pos_;
        skipLineBreak();
        cell.append(text_.sliced(breakFrom, pos_ - breakFrom));
    }
}

void TableRowReader::skipLineBreak() {
    if (text_[pos_] == u'\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\n') ++pos_;
    ++pos_;
    ++line_;
}

QChar detectSeparator(QStringView text) {
    if (const auto declared = separatorLine(text)) return declared->separator;
    // On a tie the separator least likely to stand in a name or a note wins.
    const std::array<QChar, 3> candidates = {u'\t', u';', u','};
    QChar best = u';';
    double bestSteadiness = 0;
    for (QChar candidate : candidates) {
        const double s = steadiness(text, candidate);
        if (s > bestSteadiness) {
            best = candidate;
            bestSteadiness = s;
        }
    }
    return best;
}

Table readTable(QStringView text, QChar separator, std::size_t maxRows) {
    Table table;
    table.separator = separator;
    TableRowReader parser(text, separator);
    TableRow row;
    while (table.rows.size() < maxRows && parser.next(row)) table.rows.push_back(row);
    return table;
}

QString writeTableRow(const QStringList& cells, QChar separator) {
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) line.append(separator);
        const QString& cell = cells[i];
        const bool needsQuotes = cell.contains(separator) || cell.contains(kQuote) ||
                                 cell.contains(u'\n') || cell.contains(u'\r') ||
                                 // A lone blank cell would read back as a blank line.
                                 (cells.size() == 1 && cell.trimmed().isEmpty()) ||
                                 // A first row "sep=" would read as Excel's separator line.
                                 (i == 0 && cell.startsWith(u"sep=", Qt::CaseInsensitive));
        if (needsQuotes) {
            QString quoted = cell;
            quoted.replace(kQuote, QStringLiteral("\"\""));
            line.append(kQuote).append(quoted).append(kQuote);
        } else {
            line.append(cell);
        }
    }
    return line;
}

}  // namespace pelikon
