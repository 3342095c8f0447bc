/*
 * Carries out the commands that list, import, export and delete contacts in the session's book.
 * Each starts from rows copied out of a snapshot and turns a --group name into an id where one is
 * needed. List, import and delete report their result both as lines for a reader and as one JSON
 * document, while export hands its bytes to a file or standard output. Import plans against the
 * rows already in the book before it writes, and deletion makes the group current, plans, asks and
 * only then deletes. What stops a command is thrown as a Failure carrying the exit status.
 */
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include "base/error.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "contacts/core/book_error.h"
#include "contacts/core/book_files.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_export.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/core/export_selection.h"
#include "contacts/core/import_file.h"
#include "contacts/core/import_plan.h"
#include "contacts/core/import_source.h"

namespace pelikon::cli {
namespace {

const QString kStandardStream = QStringLiteral("-");

// Returns the rows by value, so they outlive the snapshot they came from. With no snapshot the
// callers go on with no rows at all, and a --group name then ends in the failure for a missing
// group.
std::vector<ContactRow> bookRows(Session& session) {
    const auto snapshot = session.book().snapshot();
    return snapshot ? snapshot->rows() : std::vector<ContactRow>{};
}

// The id of the one group named `name`; Failure when there is none or more than one.
int groupNamed(const std::vector<ContactRow>& rows, const QString& name) {
    // 0 means "not found yet" and is never returned, which lets callers use 0 for "no group
    // chosen".
    int found = 0;
    for (const ContactRow& row : rows) {
        // Only rows with kod 0 count as groups, so a contact bearing the same name is passed over.
        // The name must match exactly, case included.
        if (row.kod != 0 || row.name != name) continue;
        // The scan goes on after a hit to catch a second one: with groups of ids 4 and 9 under one
        // name, found is already 4 when 9 turns up, and the command stops rather than pick one of
        // them.
        if (found != 0)
            throw Failure{kBadInput, QStringLiteral("В книге две группы «%1».").arg(name)};
        found = row.id;
    }
    if (found == 0) throw Failure{kBadInput, QStringLiteral("В книге нет группы «%1».").arg(name)};
    return found;
}

// Empty when the name matches nothing; the caller turns that into a usage failure.
std::optional<TextEncoding> encodingNamed(const QString& name) {
    // Hyphens, underscores and case do not matter: "CP-1251" and "cp_1251" both become "cp1251".
    // The names offered by importEncodings() are reduced in a like way, then two common aliases
    // are tried.
    const QString key = QString(name).remove(u'-').remove(u'_').toLower();
    for (const TextEncoding encoding : importEncodings())
        if (encodingName(encoding).remove(u'-').toLower() == key) return encoding;
    if (key == u"cp1251") return TextEncoding::Windows1251;
    if (key == u"ibm866") return TextEncoding::Cp866;
    return std::nullopt;
}

// These words go into the import's JSON document, so scripts may depend on their spelling.
QString verdictName(RowVerdict verdict) {
    // There is no default branch, which lets a compiler warn when a new verdict is added; a value
    // outside the list gives an empty string.
    switch (verdict) {
        case RowVerdict::New:
            return QStringLiteral("new");
        case RowVerdict::Duplicate:
            return QStringLiteral("duplicate");
        case RowVerdict::Skipped:
            return QStringLiteral("skipped");
    }
    return {};
}

}  // namespace

int contactsListCommand(Run& run) {
    const std::vector<ContactRow> rows = bookRows(run.session());
    const QString group = run.options().value(QStringLiteral("group"));
    // Without --group the id is 0, which asks contactsToExport for no particular group. A name
    // that is missing or borne by two groups throws here, before a line is printed.
    const int groupId = group.isEmpty() ? 0 : groupNamed(rows, group);
    QJsonArray contacts;
    for (const ExportedContact& contact : contactsToExport(rows, groupId)) {
        run.out().line(contact.group + u'\t' + contact.name + u'\t' + displayedPhone(contact.tel));
        contacts.append(QJsonObject{{QStringLiteral("group"), contact.group},
                                    {QStringLiteral("name"), contact.name},
                                    {QStringLiteral("phone"), displayedPhone(contact.tel)}});
    }
    run.out().document({{QStringLiteral("contacts"), contacts}});
    return kDone;
}

int contactsImportCommand(Run& run) {
    // The first two positional words name the command itself, so the file is looked for from the
    // third on. None, or more than one, is a usage error.
    const QStringList files = run.options().positionalArguments().mid(2);
    if (files.size() != 1)
        throw Failure{kUsage,
                      QStringLiteral("Укажите один файл (или «-» для стандартного ввода).")};
    const QString path = files.front();
    ImportChoices choices;
    if (run.options().isSet(QStringLiteral("encoding"))) {
        choices.encoding = encodingNamed(run.options().value(QStringLiteral("encoding")));
        if (!choices.encoding)
            throw Failure{kUsage, QStringLiteral("Неизвестная кодировка «%1».")
                                      .arg(run.options().value(QStringLiteral("encoding")))};
    }
    const bool header = run.options().isSet(QStringLiteral("header"));
    const bool noHeader = run.options().isSet(QStringLiteral("no-header"));
    if (header && noHeader)
        throw Failure{kUsage, QStringLiteral("Укажите что-то одно: --header или --no-header.")};
    // With neither option choices.header keeps its initial value. With exactly one of them, header
    // alone tells which: --no-header leaves it false, and false is what gets stored.
    if (header || noHeader) choices.header = header;
    choices.sheet = run.options().value(QStringLiteral("sheet"));
    // The file's bytes go once its people are read: the plan need not share the memory with
    // them.
    ImportSource source = readImportSource(readImportArgument(run, path), path, choices);
    // A file that could not be understood ends the command here, before planning and before a
    // write.
    if (!source.problem.isEmpty()) throw Failure{kBadInput, source.problem};

    Session& session = run.session();
    const std::vector<ContactRow> rows = bookRows(session);
    // Into the named group, or a new group named after the file, as the preview offers; a
    // group of that name already in the book takes the rows.
    QString group = run.options().value(QStringLiteral("group"));
    // Only the last suffix is dropped from the file name: "team.north.csv" offers the group
    // "team.north". Standard input has no name to borrow, so it gets a fixed one.
    if (group.isEmpty())
        group =
            path == kStandardStream ? QStringLiteral("Импорт") : QFileInfo(path).completeBaseName();
    const bool fileGroups = !run.options().isSet(QStringLiteral("no-file-groups"));
    // The records are moved into the plan, so source.records must not be used after this;
    // source.encoding is untouched and still goes into the document below. The same rows serve to
    // find the target group and to compare people, so both see one state of the book.
    const ImportPlan plan =
        planImport(std::move(source.records), importTargetNamed(rows, group, fileGroups), rows);

    const bool dryRun = run.options().isSet(QStringLiteral("dry-run"));
    // Stays 0 on a dry run while the plan is reported in full: five new people give "new" 5 and
    // "written" 0.
    int written = 0;
    if (!dryRun) {
        try {
            written = session.book().importContacts(plan);
        } catch (const BookError& error) {
            throw Failure{
                kFailed,
                QStringLiteral("Контакты не добавлены, книга осталась прежней: ") + error.text()};
        }
    }

    QJsonArray notNew;
    for (const PlannedRow& row : plan.rows) {
        // Only rows that will not be added are listed one by one; the new ones appear just as a
        // count.
        if (row.verdict == RowVerdict::New) continue;
        run.out().line(QStringLiteral("строка %1: %2").arg(row.line).arg(row.reason()));
        notNew.append(QJsonObject{{QStringLiteral("line"), row.line},
                                  {QStringLiteral("name"), row.name},
                                  {QStringLiteral("phone"), displayedPhone(row.tel())},
                                  {QStringLiteral("verdict"), verdictName(row.verdict)},
                                  {QStringLiteral("reason"), row.reason()}});
    }
    run.out().line(
        QStringLiteral("%1: новых контактов %2, повторов %3, пропущено %4.")
            .arg(dryRun ? QStringLiteral("Проверено без записи") : QStringLiteral("Добавлено"))
            .arg(plan.newCount)
            .arg(plan.duplicateCount)
            .arg(plan.skippedCount));
    run.out().document({{QStringLiteral("dryRun"), dryRun},
                        {QStringLiteral("encoding"), encodingName(source.encoding)},
                        {QStringLiteral("new"), plan.newCount},
                        {QStringLiteral("written"), written},
                        {QStringLiteral("duplicates"), plan.duplicateCount},
                        {QStringLiteral("skipped"), plan.skippedCount},
                        {QStringLiteral("newGroups"), QJsonArray::fromStringList(plan.newGroups)},
                        {QStringLiteral("rows"), notNew}});
    return kDone;
}

int contactsExportCommand(Run& run) {
    const std::vector<ContactRow> rows = bookRows(run.session());
    const QString group = run.options().value(QStringLiteral("group"));
    // As in the list command, 0 stands for "no group chosen".
    const auto contacts = contactsToExport(rows, group.isEmpty() ? 0 : groupNamed(rows, group));
    const QString format = run.options().value(QStringLiteral("format")).toLower();
    QByteArray bytes;
    // CSV is the default. The format is settled before writeExport runs, so an unknown one fails
    // without an output file being opened.
    if (format.isEmpty() || format == u"csv")
        bytes = contactsCsv(contacts);
    else if (format == u"vcard" || format == u"vcf")
        bytes = contactsVCard(contacts);
    else
        throw Failure{kUsage,
                      QStringLiteral("Неизвестный формат «%1»: csv или vcard.").arg(format)};

    return writeExport(run, bytes);
}

// Gives the bytes to import. An Error from reading the file becomes a kBadInput failure with the
// same text, so a script can tell an unusable file from a general failure.
QByteArray readImportArgument(Run& run, const QString& path) {
    // Standard input is read within the same limit, whatever reads it (readStandardInput).
    if (path == kStandardStream) return run.standardInput();
    try {
        return readImportFile(path, run.session().book().path());
    } catch (const Error& error) {
        throw Failure{kBadInput, error.text()};
    }
}

int writeExport(Run& run, const QByteArray& bytes) {
    const QString path = run.options().value(QStringLiteral("output"));
    // No --output means standard output, just as "-" does. The bytes go out raw, without regard to
    // --json, and no document is printed with them.
    if (path.isEmpty() || path == kStandardStream) {
        Output::raw(bytes);
        return kDone;
    }
    // Asked before the file is opened, with the path of the book in use, so a refused target is
    // left as it was.
    if (const QString problem = bookFileExportProblem(path, run.session().book().path());
        !problem.isEmpty())
        throw Failure{kBadInput, problem};
    // A half-written file never replaces the one under the name.
    QSaveFile file(path);
    // The three steps run in order and stop at the first that fails. A short write counts as a
    // failure too, and since commit() is what puts the new file under the name, leaving before it
    // keeps the old one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Failure{
            kFailed,
            QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString())};
    return kDone;
}

int contactsDeleteCommand(Run& run) {
    const QString name = run.options().value(QStringLiteral("group"));
    if (name.isEmpty()) throw Failure{kUsage, QStringLiteral("Укажите группу: --group NAME.")};
    Session& session = run.session();
    ContactBook& book = session.book();
    // The book's own deletion, as the tree's: the group made current, planned, deleted in one
    // statement, so a group is gone with all its contacts or there with all of them.
    if (!book.locate(groupNamed(bookRows(session), name)))
        throw Failure{kBadInput, QStringLiteral("В книге нет группы «%1».").arg(name)};
    // Works on the group that locate() has just made current, so nothing may move the current row
    // between here and deleteCurrent().
    const DeletePlan plan = book.planDeleteCurrent();
    if (plan.protectedRow)
        throw Failure{kBadInput, QStringLiteral("Группу «%1» удалить нельзя.").arg(name)};
    // Both values go into one arg() call, which fills the places in a single pass: a group whose
    // name contains "%2" is shown as it is.
    const QString question =
        plan.contactCount > 0
            ? QStringLiteral("Группа «%1» содержит контакты (%2). Удалить её вместе с ними?")
                  .arg(name, QString::number(plan.contactCount))
            : QStringLiteral("Удалить пустую группу «%1»?").arg(name);
    // With --yes the question is not asked at all, which is what a script needs. Without it,
    // anything but a confirmation ends the command with the book unchanged.
    if (!run.options().isSet(QStringLiteral("yes")) && !confirmedOnTerminal(question))
        throw Failure{kFailed, QStringLiteral("Удаление отменено.")};
    try {
        book.deleteCurrent();
    } catch (const BookError& error) {
        throw Failure{kFailed,
                      QStringLiteral("Группа не удалена, книга осталась прежней: ") + error.text()};
    }
    // The count comes from the plan made before the deletion, as the group's contacts are gone by
    // now.
    run.out().line(QStringLiteral("Группа «%1» удалена, контактов вместе с ней: %2.")
                       .arg(name, QString::number(plan.contactCount)));
    run.out().document(
        {{QStringLiteral("deleted"), name}, {QStringLiteral("contacts"), plan.contactCount}});
    return kDone;
}

}  // namespace pelikon::cli
