#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace pelikon {

class BookFile;

// A number that asked not to be written to.
struct StopEntry {
    QString number;   // the book's form: country digit and ten digits
    QDateTime added;  // when it was written down, UTC
    QString note;     // the user's own words ("просил не писать", "жалоба")
};

// The stop list (table `stoplist`): the numbers every send leaves out. Numbers come in as the
// book's digits (normalisePhone); engine failures raise BookError.
class StopList {
  public:
    explicit StopList(BookFile& file) : file_(file) {}

    std::vector<StopEntry> entries() const;  // by number
    // The numbers alone, for leaving them out of a send.
    QSet<QString> numbers() const;
    // False when the number is on the list already (its note stays as it was).
    bool add(const QString& number, const QString& note, const QDateTime& when);
    // False when the number was not on the list.
    bool remove(const QString& number);

    // Adds each of `numbers` not on the list yet, in one transaction; returns how many.
    int addAll(const QStringList& numbers, const QString& note, const QDateTime& when);

  private:
    BookFile& file_;
};

struct ImportSource;

// One number of a file read for the stop list, with what becomes of it.
struct StopImportRow {
    int line = 0;
    QString written;  // as the file has it
    QString number;   // the book's form; empty when it is not a number
    QString verdict;  // "новый", "уже в стоп-листе", "повтор в файле", or why it is no number
    bool added() const { return verdict == QStringLiteral("новый"); }
};
// Every number of every row of `source` (a column of numbers, or any contact file the import
// reads), judged against the numbers on the list already.
std::vector<StopImportRow> planStopImport(const ImportSource& source, const QSet<QString>& listed);

}  // namespace pelikon
