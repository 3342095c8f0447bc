#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <memory>
#include <optional>
#include <vector>

class QAbstractItemModel;

namespace pelikon {

class BookFile;

// How much of a sent message's recipient label and text the history keeps, in UTF-16 units.
inline constexpr int kHistoryRecipientLength = 25;
inline constexpr int kHistoryTextLength = 255;

// What one accepted request cost, recorded beside its history row: what the gateway charged
// for it, and from which account and under which sender name it went.
struct HistoryCost {
    qint64 sms = 0;      // SMS charged: recipients × SMS per recipient
    int recipients = 0;  // numbers the request carried
    QString sender;      // the sender name, empty when none was chosen
    QString account;     // the login the request went from
    QString group;       // the group it went to (a personal text's too); empty for a contact
    bool operator==(const HistoryCost&) const = default;
};

// One message of the history as the book keeps it.
struct HistoryEntry {
    QDate date;
    QTime time;
    QString recipients;
    QString text;
    // None for a row written before the book recorded costs: unknown, never guessed.
    std::optional<HistoryCost> cost;
};

// Which messages of the history to read; an unset bound or an empty text is no condition.
struct HistoryFilter {
    std::optional<QDate> since;  // from this day on
    std::optional<QDate> until;  // up to and including this day
    // Any of these in the recipients or the text, letters' case aside: what the user typed and
    // the forms a sent text takes in the history (see historySearchTexts).
    QStringList search;
};

// The messages sent (table `report`): the query `Report` the history window shows, the reading
// that exports and the command line use, and the row each accepted message adds. Engine
// failures raise BookError.
class HistoryStore {
  public:
    explicit HistoryStore(BookFile& file);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // `Report`: "Дата", "Время" (the system's long time, without a zone: historyTime),
    // "Телефон", "SMS", newest first.
    QAbstractItemModel* model() const;
    // Runs `Report` again: after the book opened, or so that an open window shows new rows.
    void reopen();
    // Lets go of the book's connection, before it closes.
    void close();

    // The messages that pass `filter`, oldest first.
    std::vector<HistoryEntry> read(const HistoryFilter& filter) const;
    // A row for a message the gateway accepted: the recipient label and the message, each cut
    // to what the history keeps (a surrogate pair the cut would split is left out whole), with
    // what it cost, both or neither. The engine stamps the date and time.
    void append(const QString& recipients, const QString& text, const HistoryCost& cost);

  private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace pelikon
