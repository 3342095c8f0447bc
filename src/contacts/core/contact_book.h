#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "contacts/core/book_error.h"
#include "contacts/core/history_store.h"
#include "contacts/core/template_store.h"

class QAbstractItemModel;

namespace pelikon {

class BookFile;

// One row of table `kontakt`: a group (kod 0) or a contact (kod = its group's id).
// A Null `tel` is a null QString.
struct ContactRow {
    int id = 0;
    int kod = 0;
    QString name;
    QString tel;
};

// The rows of `kontakt` as read when the contact cursor was last opened, in table order, with
// the indexes the tree needs. Shared by the cursor and the tree; never changes once built.
class ContactSnapshot;
struct ImportPlan;

// What deleting the current row would do.
struct DeletePlan {
    bool protectedRow = false;  // the row is named exactly "Общая": nothing is removed
    bool isGroup = false;       // kod 0
    int contactCount = 0;       // a group's rows that would go with it; 0 for a contact
    // The user confirms first only when a group takes contacts with it.
    bool needsConfirmation() const { return isGroup && !protectedRow && contactCount > 0; }
};

// The contact book "pelko.lst": the contact cursor `list` over `kontakt` (a static snapshot
// with a current row and an optional group filter), the history query `Report`, and the
// statement runner `AddG`. The file and its connection are BookFile's; the history and the
// saved texts are stores of their own (HistoryStore, TemplateStore), reached through the
// operations the windows call here. Engine failures raise BookError with the engine's own text.
class ContactBook : public QObject {
    Q_OBJECT
  public:
    explicit ContactBook(QObject* parent = nullptr);
    ~ContactBook() override;

    // <per-user data folder>/pelko.lst
    static QString defaultPath();

    // The version of the book's tables this program writes (PRAGMA user_version). Opening a
    // book of an earlier version brings it up to this one, in one transaction; a book of a
    // later version is refused and left as it is.
    static int schemaVersion();

    // Opens the book at `path`, creating it (owner-only, both tables and the group "Общая")
    // when the file does not exist or is empty (0 bytes: nothing to lose); it appears whole or
    // not at all. A file that is not a valid book is reported (BookError naming the file) and
    // left untouched. Afterwards the current row is the first.
    void open(const QString& path);
    // open() in two halves, so that a caller can make its windows while the file is read: the
    // first starts opening `path` on a thread of its own and returns at once; the second waits
    // for it and ends as open() ends, throwing what open() throws; called again, or with no
    // opening started, it returns at once. Nothing else may be asked of the book in between.
    void startOpening(const QString& path);
    void finishOpening();
    bool isOpen() const;
    QString path() const;
    // The book's file and connection, for the stores that keep their rows in the book beside
    // these (the outbox).
    BookFile& file();

    // --- the contact cursor `list` ---
    std::optional<ContactRow> current() const;  // empty when there is no row
    int recordCount() const;                    // honours the filter
    // Record number 1..recordCount(), honours the filter; a number out of range is ignored.
    void moveTo(int n);
    // Makes the row with this id current. False, and no move, when there is no such row or the
    // filter hides it. Locating the current row itself stays silent (no currentChanged).
    bool locate(int id);
    // Filter "kod = <id>" switched on; the first row under it becomes current.
    void setGroupFilter(int groupId);
    // The whole table again; the current row stays (the first row if the filter held none).
    void clearFilter();
    QString filter() const;  // the filter expression, empty when off
    // The numbers (`tel`) of a group's contacts in table order, collected the way the cursor
    // walks: filter on the group, visit record 1 to the record count, filter off. So the
    // current row ends on the group's last contact (the table's first row for an empty group),
    // and the tree follows each move.
    QStringList collectGroupNumbers(int groupId);
    std::shared_ptr<const ContactSnapshot> snapshot() const;

    // --- `AddG`: one statement, values always passed as parameters ---
    void execute(const QString& statement, const QVariantList& params);

    // The insertions the program makes, each one parameterised statement through `AddG`. None
    // reopens a cursor: the caller does, as the command requires.
    // A group: kod 0, the name exactly as given, no phone. Returns the new group's id.
    int addGroup(const QString& name);
    // A contact in the group `groupId`; `tel` is stored as given.
    void addContact(int groupId, const QString& name, const QString& tel);
    // A history row for a message accepted by the gateway: the recipient label and the message,
    // each cut to what the history keeps (kHistoryRecipientLength, kHistoryTextLength UTF-16
    // units; a surrogate pair the cut would split is left out whole), with what it cost. The
    // engine stamps the date and time.
    void appendHistory(const QString& recipients, const QString& text, const HistoryCost& cost);

    // Writes an import's new rows in one transaction: the groups it creates, then its contacts
    // (duplicates and skipped rows stay out). `progress(done, total)` is called now and then;
    // its false cancels. A cancel or an engine failure (disk full...) leaves the book as it
    // was; the failure raises BookError. Returns the contacts written. Does not reopen `list`.
    int importContacts(const ImportPlan& plan,
                       const std::function<bool(int done, int total)>& progress = {});

    // Close `list` and open it again: rebuilds the tree, drops the filter, the current row
    // becomes the first.
    void reopenContacts();
    // Close `Report` and open it again so an open history window shows new rows.
    void reopenHistory();
    // --- saved message texts ---
    std::vector<MessageTemplate> templates() const;  // by name
    // Saves `text` under `name`, replacing the text of a template of that name.
    void saveTemplate(const QString& name, const QString& text);
    // A name another template has, or an empty one, raises BookError.
    void renameTemplate(int id, const QString& name);
    void deleteTemplate(int id);

    // The history's messages that pass `filter`, oldest first.
    std::vector<HistoryEntry> readHistory(const HistoryFilter& filter) const;

    // `Report`: "Дата", "Время" (the system's long time, without a zone: historyTime),
    // "Телефон", "SMS", newest first.
    QAbstractItemModel* history() const;

    DeletePlan planDeleteCurrent() const;
    // Deletes the current row unless it is named "Общая", then reopens `list` in every case.
    // A group (kod 0) takes every row below it by kod links, except rows named "Общая", which
    // stay with what hangs under them and with the rows that lead up to them (the group too).
    // A contact goes alone: rows a hand-made book keeps under it stay, with their kod.
    // An engine refusal raises BookError and skips the reopen.
    void deleteCurrent();

  Q_SIGNALS:
    // `list` was closed and opened again (or opened the first time).
    void contactsReopened();
    // The current row of `list` moved (or was set by reopening).
    void currentChanged();

  private:
    // Runs the rest of an opening, then tells the windows, opened or not.
    void settleOpening(bool wasOpen, const std::function<void()>& opening);

    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace pelikon
