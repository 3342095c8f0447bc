#include "contacts/core/table_reader.h"

#include <array>
#include <map>

namespace pelikon {
namespace {

constexpr QChar kQuote = u'"';
// How many records the separator is judged by.
constexpr int kDetectionRows = 20;

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r';
}

// Whether a record is a blank line: one cell, unquoted, of nothing but blanks.
bool isBlank(const QStringList& cells, bool quoted) {
    return cells.size() == 1 && !quoted && cells.front().trimmed().isEmpty();
}

// Reads records one at a time, counting the text's lines as it goes.
class TableParser {
  public:
    TableParser(QStringView text, QChar separator) : text_(text), separator_(separator) {
        // A byte order mark that survived decoding is not part of the first cell.
        if (text_.startsWith(QChar(0xFEFF))) pos_ = 1;
    }

    // The next record that is not a blank line; false at the end of the text.
    bool next(TableRow& row) {
        while (pos_ < text_.size()) {
            row.line = line_;
            row.cells.clear();
            const bool quoted = readRecord(row.cells);
            if (!isBlank(row.cells, quoted)) return true;
        }
        return false;
    }

  private:
    // Reads the record at pos_ up to and including its line break; true when any cell was
    // quoted.
    bool readRecord(QStringList& cells) {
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
            cell.append(text_.sliced(from, pos_ - from));
            cells.append(cell);
            cell.clear();
            if (pos_ >= text_.size()) return anyQuoted;
            if (text_[pos_] == separator_) {
                ++pos_;
                continue;
            }
            skipLineBreak();
            return anyQuoted;
        }
    }

    // Reads a quoted field's text after its opening quote, through its closing quote or to the
    // end of the text when it is never closed.
    void readQuoted(QString& cell) {
        while (pos_ < text_.size()) {
            const QChar c = text_[pos_];
            if (c == kQuote) {
                if (pos_ + 1 < text_.size() && text_[pos_ + 1] == kQuote) {
                    cell.append(kQuote);
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return;
            }
            if (isLineBreak(c)) {
                const qsizetype from = pos_;
                skipLineBreak();
                cell.append(text_.sliced(from, pos_ - from));
                continue;
            }
            cell.append(c);
            ++pos_;
        }
    }

    // Steps over the line break at pos_: CRLF, LF or a lone CR.
    void skipLineBreak() {
        if (text_[pos_] == u'\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'\n') ++pos_;
        ++pos_;
        ++line_;
    }

    QStringView text_;
    QChar separator_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

// How steadily `separator` splits the first records: the share of them that have the most
// common column count, or 0 when that count is one column.
double steadiness(QStringView text, QChar separator) {
    TableParser parser(text, separator);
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

QChar detectSeparator(QStringView text) {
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

Table readTable(QStringView text, QChar separator) {
    Table table;
    table.separator = separator;
    TableParser parser(text, separator);
    TableRow row;
    while (parser.next(row)) table.rows.push_back(row);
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
                                 (cells.size() == 1 && cell.trimmed().isEmpty());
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
