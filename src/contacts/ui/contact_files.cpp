/*
 * Carries contacts between files and the book on the user's behalf. An import goes from a chosen
 * or given path through reading, the dialog that plans and writes the rows, the reopening of the
 * book and the selection of the receiving group to the summary; leaving at an early step skips the
 * later ones. An export takes a snapshot, settles which group to save and under what name, and
 * hands the finished bytes to saveExport. Reading and writing run inside guarded, so an error
 * thrown there ends the operation with a message.
 */
#include "contacts/ui/contact_files.h"

#include <QFileInfo>
#include <QSaveFile>

#include "base/error.h"
#include "contacts/core/book_files.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_export.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/core/export_selection.h"
#include "contacts/core/import_file.h"
#include "contacts/ui/import_dialog.h"
#include "contacts/ui/reopen_after_insert.h"
#include "widgets/file_chooser.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

const QString kCsvFilter = QStringLiteral("Таблица CSV (*.csv)");
const QString kVCardFilter = QStringLiteral("Карточки vCard (*.vcf)");

// Shows the group the import wrote into: an existing one by id, a new one by its name (the
// last group of that name, the one just made).
void showImportedGroup(ContactBook& book, const PlannedRow& first) {
    if (first.groupId != 0) {
        book.locate(first.groupId);
        return;
    }
    // A group made by the import has no id in the plan, so its row is looked up in the book.
    // Without a snapshot the selection stays where it is.
    const auto snapshot = book.snapshot();
    if (!snapshot) return;
    const auto& rows = snapshot->rows();
    // The name alone is not enough, as a contact may be called the same as its group; kod 0 marks
    // a group row.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        if (row->kod == 0 && row->name == first.group) {
            book.locate(row->id);
            return;
        }
}

// What the import did, told once it is over: the tree behind shows the group.
QString importSummary(const ImportPlan& plan, int written) {
    // Each receiving group is named once, in the order of its first new row: new rows for A, B, A
    // give «A», «B» and the plural word.
    QStringList groups;
    for (const PlannedRow& row : plan.rows)
        if (row.verdict == RowVerdict::New && !groups.contains(row.group)) groups << row.group;
    for (QString& group : groups) group = u'«' + group + u'»';
    // The word and the names go in through one arg call, so a group name that itself contains "%2"
    // or "%3" is not taken for a placeholder.
    QString text =
        QStringLiteral("Добавлено контактов: %1 — в %2 %3.")
            .arg(written)
            .arg(groups.size() == 1 ? QStringLiteral("группу") : QStringLiteral("группы"),
                 groups.join(QStringLiteral(", ")));
    return text + QStringLiteral("\nПовторов не добавлено: %1. Пропущено: %2.")
                      .arg(plan.duplicateCount)
                      .arg(plan.skippedCount);
}

}  // namespace

void chooseAndImportContacts(QWidget* parent, ContactBook& book) {
    const QString path = chooseFile(
        {parent,
         FileRequest::Mode::Open,
         QStringLiteral("Импорт контактов"),
         QStringLiteral("Контакты (*.csv *.txt *.tsv *.xlsx *.ods *.vcf);;"
                        "Таблицы (*.csv *.txt *.tsv);;Книги Excel и LibreOffice (*.xlsx *.ods);;"
                        "Карточки vCard (*.vcf);;Все файлы (*)"),
         {}});
    if (path.isEmpty()) return;
    // The group selected in the tree takes the contacts, unless the user picks another.
    const std::optional<ContactRow> current = book.current();
    // A selected group with id 5 is offered as 5; a selected contact, or no current row, gives 0
    // and so offers no group.
    importContactsFromFile(parent, book, path, current && current->kod == 0 ? current->id : 0);
}

void importContactsFromFile(QWidget* parent, ContactBook& book, const QString& path, int groupId) {
    QByteArray bytes;
    // An error while reading is shown here and leaves `read` false, so the dialog is never built
    // on missing bytes.
    const bool read = guarded(parent, [&] { bytes = readImportFile(path, book.path()); });
    if (!read) return;
    ContactImportDialog dialog(book, path, std::move(bytes), groupId, parent);
    // An accepted dialog may still have written nothing; then there is no group to show and no
    // first row to take below.
    if (dialog.exec() != QDialog::Accepted || dialog.written() == 0) return;
    const PlannedRow first = *dialog.firstWritten();
    // The reopen comes before the search for the group, so that the rows just written are there to
    // be found.
    reopenAfterInsert(parent, book,
                      QStringLiteral("Контакты добавлены в книгу (%1)").arg(dialog.written()));
    showImportedGroup(book, first);
    showInformation(parent, importSummary(dialog.plan(), dialog.written()));
}

bool saveExport(QWidget* parent, const ContactBook& book, const QString& path,
                const QByteArray& bytes) {
    return guarded(parent, [&] {
        if (const QString problem = bookFileExportProblem(path, book.path()); !problem.isEmpty())
            throw Error(problem);
        // A half-written file never replaces the one under the name.
        QSaveFile file(path);
        // The order matters: commit, which puts the file under its final name, runs only after
        // every byte was taken. On a failed open or a short write it is not reached, and QSaveFile
        // drops its temporary file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw Error(QStringLiteral("Не удалось записать файл %1:\n%2")
                            .arg(QFileInfo(path).fileName(), file.errorString()));
    });
}

void exportContacts(QWidget* parent, ContactBook& book) {
    const auto snapshot = book.snapshot();
    if (!snapshot) return;
    const auto current = book.current();
    int groupId = 0;
    QString groupName;
    int groups = 0;
    // Rows with kod 0 are groups. With a single group there is nothing to choose between, so the
    // question is skipped and groupId stays 0.
    for (const ContactRow& row : snapshot->rows()) groups += row.kod == 0 ? 1 : 0;
    if (current && groups > 1) {
        // A contact stands for its group: for a contact with kod 7 the question is about the group
        // whose id is 7.
        groupId = current->kod == 0 ? current->id : current->kod;
        const int at = snapshot->rowOfId(groupId);
        groupName = at >= 0 ? snapshot->at(at).name : QString();
        if (!askYesNo(parent, QStringLiteral("Сохранить только группу «%1»?\n"
                                             "«Нет» — сохранить всю книгу контактов.")
                                  .arg(groupName)))
            groupId = 0;
    }
    const auto contacts = contactsToExport(snapshot->rows(), groupId);
    // The group's name is suggested only if the user kept to that group; after "no" groupId is 0
    // again, though groupName is still filled.
    const QString suggested =
        groupId != 0 && !groupName.isEmpty() ? groupName : QStringLiteral("Контакты");
    const QString path = chooseFile(
        {parent, FileRequest::Mode::Save, QStringLiteral("Экспорт контактов"),
         kCsvFilter + QStringLiteral(";;") + kVCardFilter, suggested + QStringLiteral(".csv")});
    if (path.isEmpty()) return;
    // The name's ending decides the format, not the filter picked: "list.VCF" gives vCard, while
    // "list.txt" or a name without an ending gives CSV.
    const bool vcard = path.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive) ||
                       path.endsWith(QLatin1String(".vcard"), Qt::CaseInsensitive);
    saveExport(parent, book, path, vcard ? contactsVCard(contacts) : contactsCsv(contacts));
}

}  // namespace pelikon
