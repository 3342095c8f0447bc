/*
 * Lists, adds, removes, imports and exports the numbers on the stop list kept in the book's file.
 * Each command opens the list through stopListOf(); adding and removing first pass the typed
 * number through numberArgument(), so that it is looked up in the form the book uses. An import
 * goes in two steps: every row of the source gets a verdict against the current list, then the
 * accepted numbers are added together unless it is a dry run. Numbers are handled here as bare
 * digits and get their "+" only on the way out.
 */
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/output.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_export.h"
#include "contacts/core/import_source.h"
#include "contacts/core/phone_number.h"
#include "contacts/core/stop_list.h"

namespace pelikon::cli {
namespace {

StopList stopListOf(Run& run) {
    return StopList(run.session().book().file());
}

// The number after the command's words, in the book's form; Failure when there is none.
QString numberArgument(const Run& run) {
    const QStringList words = run.options().positionalArguments();
    // The first two positional words name the command itself, so the number is the third, at index
    // 2. Words after it are ignored.
    if (words.size() < 3) throw Failure{kUsage, QStringLiteral("Укажите номер телефона.")};
    const PhoneNumber phone = normalisePhone(words.at(2));
    if (!phone.ok())
        throw Failure{
            kBadInput,
            QStringLiteral("«%1»: %2.").arg(words.at(2), phoneProblemText(phone.problem))};
    return phone.digits;
}

}  // namespace

int stoplistListCommand(Run& run) {
    QJsonArray numbers;
    for (const StopEntry& entry : stopListOf(run).entries()) {
        // A person reads the time in the local zone, to the minute; the JSON below keeps the
        // stored value in ISO form.
        const QString added =
            entry.added.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        run.out().line(u'+' + entry.number + u'\t' + added + u'\t' + entry.note);
        numbers.append(QJsonObject{{QStringLiteral("number"), u'+' + entry.number},
                                   {QStringLiteral("added"), entry.added.toString(Qt::ISODate)},
                                   {QStringLiteral("note"), entry.note}});
    }
    run.out().document({{QStringLiteral("stoplist"), numbers}});
    return kDone;
}

int stoplistAddCommand(Run& run) {
    const QString number = numberArgument(run);
    const QString note = run.options().value(QStringLiteral("note"));
    // A number already on the list is not a failure: the command still ends with kDone, and
    // "added" is false in the document.
    const bool added = stopListOf(run).add(number, note, QDateTime::currentDateTimeUtc());
    run.out().line(added ? QStringLiteral("+%1 добавлен в стоп-лист.").arg(number)
                         : QStringLiteral("+%1 уже в стоп-листе.").arg(number));
    run.out().document(
        {{QStringLiteral("number"), u'+' + number}, {QStringLiteral("added"), added}});
    return kDone;
}

int stoplistRemoveCommand(Run& run) {
    const QString number = numberArgument(run);
    // Unlike adding twice, removing a number that is not listed fails with kBadInput, so "removed"
    // is only ever printed as true.
    if (!stopListOf(run).remove(number))
        throw Failure{kBadInput, QStringLiteral("+%1 нет в стоп-листе.").arg(number)};
    run.out().line(QStringLiteral("+%1 убран из стоп-листа.").arg(number));
    run.out().document(
        {{QStringLiteral("number"), u'+' + number}, {QStringLiteral("removed"), true}});
    return kDone;
}

int stoplistImportCommand(Run& run) {
    // What is left after the two command words; anything but exactly one name, "-" included, is a
    // usage error.
    const QStringList files = run.options().positionalArguments().mid(2);
    if (files.size() != 1)
        throw Failure{kUsage,
                      QStringLiteral("Укажите один файл (или «-» для стандартного ввода).")};
    const QString path = files.front();
    const ImportSource source = readImportSource(readImportArgument(run, path), path);
    if (!source.problem.isEmpty()) throw Failure{kBadInput, source.problem};
    StopList list = stopListOf(run);
    // Planned against the numbers listed now, before anything is written, so a dry run reports the
    // same verdicts as a real import.
    const std::vector<StopImportRow> rows = planStopImport(source, list.numbers());
    QStringList fresh;
    QJsonArray verdicts;
    for (const StopImportRow& row : rows) {
        // Only skipped rows are told to a person, while the document lists every row. The written
        // text and the verdict go into one arg() call, so a "%3" in the imported file is not taken
        // for the verdict's place.
        if (row.added())
            fresh << row.number;
        else
            run.out().line(
                QStringLiteral("Строка %1: %2 — %3").arg(row.line).arg(row.written, row.verdict));
        verdicts.append(QJsonObject{{QStringLiteral("line"), row.line},
                                    {QStringLiteral("written"), row.written},
                                    {QStringLiteral("verdict"), row.verdict}});
    }
    const bool dryRun = run.options().isSet(QStringLiteral("dry-run"));
    // A dry run counts the numbers that would go in and never calls addAll(); a real one reports
    // the count addAll() returns.
    const int added = dryRun ? int(fresh.size())
                             : list.addAll(fresh, run.options().value(QStringLiteral("note")),
                                           QDateTime::currentDateTimeUtc());
    // Skipped means rows that were not accepted: 10 rows with 7 accepted give 3. The subtraction
    // is unsigned but cannot wrap, as each row adds at most one number to the accepted ones.
    run.out().line((dryRun ? QStringLiteral("Будет добавлено в стоп-лист: %1, пропущено: %2.")
                           : QStringLiteral("Добавлено в стоп-лист: %1, пропущено: %2."))
                       .arg(added)
                       .arg(rows.size() - std::size_t(fresh.size())));
    run.out().document({{QStringLiteral("added"), added},
                        {QStringLiteral("dryRun"), dryRun},
                        {QStringLiteral("rows"), verdicts}});
    return kDone;
}

int stoplistExportCommand(Run& run) {
    return writeExport(run, stopListCsv(stopListOf(run).entries()));
}

}  // namespace pelikon::cli
