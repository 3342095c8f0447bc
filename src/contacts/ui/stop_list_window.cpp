/*
 * Shows the book's stop list in a sortable, searchable tree and lets the user add, remove, import
 * and export numbers. The tree is only a copy: each operation builds its own StopList on the
 * book's file, and refresh() then reads the rows again. File work runs inside guarded(), whose
 * false result makes a caller stop before it uses data it did not get. Edits emit changed() so
 * that other views can follow, while the search only hides rows and never touches the stored list.
 */
#include "contacts/ui/stop_list_window.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/error.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_export.h"
#include "contacts/core/import_file.h"
#include "contacts/core/import_source.h"
#include "contacts/core/phone_number.h"
#include "contacts/core/stop_list.h"
#include "contacts/ui/contact_files.h"
#include "widgets/file_chooser.h"
#include "widgets/icons.h"
#include "widgets/look.h"
#include "widgets/message_box.h"
#include "widgets/text_prompt.h"

namespace pelikon {
namespace {

// These values are the tree's column indexes, so their order has to match the header labels set in
// the constructor.
enum Column { NumberColumn, AddedColumn, NoteColumn };

// A verdict list is cut here; the rest are counted.
constexpr int kVerdictsShown = 15;

}  // namespace

StopListWindow::StopListWindow(ContactBook& book, QWidget* parent) : QDialog(parent), book_(book) {
    setObjectName(QStringLiteral("StopListWindow"));
    setWindowTitle(QStringLiteral("Стоп-лист"));
    setWindowIcon(themedIcon(QStringLiteral("call-stop")));
    setFont(windowFont());
    resize(520, 340);

    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(QStringLiteral("Номера, которые просили им не писать. Рассылки, "
                                            "персональные и запланированные сообщения их "
                                            "пропускают."),
                             this);
    about->setWordWrap(true);
    layout->addWidget(about);

    auto* searchRow = new QHBoxLayout;
    // Not plain text: the "&" marks the label's Alt key for its field.
    auto* searchLabel = new QLabel(QStringLiteral("&Поиск:"), this);
    searchLabel->setObjectName(QStringLiteral("SearchLabel"));
    Search = new QLineEdit(this);
    Search->setObjectName(QStringLiteral("Search"));
    Search->setClearButtonEnabled(true);
    searchLabel->setBuddy(Search);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(Search, 1);
    layout->addLayout(searchRow);

    Numbers = new QTreeWidget(this);
    Numbers->setObjectName(QStringLiteral("Numbers"));
    Numbers->setAccessibleName(QStringLiteral("Номера в стоп-листе"));
    Numbers->setRootIsDecorated(false);
    Numbers->setSortingEnabled(true);
    Numbers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Numbers->setHeaderLabels(
        {QStringLiteral("Телефон"), QStringLiteral("Добавлен"), QStringLiteral("Заметка")});
    // The Note section exists only once the header labels have given the tree its three columns,
    // so this has to come after setHeaderLabels.
    Numbers->header()->setSectionResizeMode(NoteColumn, QHeaderView::Stretch);
    Numbers->sortByColumn(AddedColumn, Qt::DescendingOrder);
    layout->addWidget(Numbers, 1);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& text, void (StopListWindow::*slot)()) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default unless told otherwise. With that off, Enter in
        // the search field cannot open the add prompt or start a removal.
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this, slot);
        buttons->addWidget(made);
        return made;
    };
    AddButton = button("AddButton", QStringLiteral("Добавить..."), &StopListWindow::addClick);
    RemoveButton = button("RemoveButton", QStringLiteral("Удалить"), &StopListWindow::removeClick);
    button("ImportButton", QStringLiteral("Импорт..."), &StopListWindow::importClick);
    button("ExportButton", QStringLiteral("Экспорт в CSV..."), &StopListWindow::exportClick);
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(Search, &QLineEdit::textChanged, this, &StopListWindow::filter);
    connect(Numbers, &QTreeWidget::itemSelectionChanged, this,
            [this] { RemoveButton->setEnabled(!Numbers->selectedItems().isEmpty()); });
    // No selection signal has come yet, so the state for an empty selection is set by hand.
    RemoveButton->setEnabled(false);
}

// The constructor leaves the tree empty; reading here fills it, and picks up changes made
// elsewhere while the window was hidden.
void StopListWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refresh();
}

void StopListWindow::refresh() {
    std::vector<StopEntry> entries;
    // The entries are read into a local list first, so a failed read leaves the rows on show as
    // they were.
    if (!guarded(this, [&] { entries = StopList(book_.file()).entries(); })) return;
    // With sorting on, a row could move each time its sort column is set, so sorting waits until
    // all rows are complete.
    Numbers->setSortingEnabled(false);
    Numbers->clear();
    for (const StopEntry& entry : entries) {
        auto* item = new QTreeWidgetItem(Numbers);
        item->setText(NumberColumn, u'+' + entry.number);
        // The bare number is kept beside the "+" text because removeClick passes it to
        // StopList::remove as stored.
        item->setData(NumberColumn, Qt::UserRole, entry.number);
        // Sorted by the moment, shown in the user's time.
        item->setData(AddedColumn, Qt::DisplayRole,
                      entry.added.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        item->setData(AddedColumn, Qt::UserRole, entry.added);
        item->setText(NoteColumn, entry.note);
    }
    Numbers->setSortingEnabled(true);
    // New rows start visible, so text still in the search field has to be applied to them again.
    filter();
}

void StopListWindow::filter() {
    const QString wanted = Search->text().trimmed();
    // Numbers are compared by digits alone, so typing "(912) 00" becomes "91200" and finds
    // "+79120000000". A search without digits must skip that test, since every string contains the
    // empty one and all rows would match. Notes are compared with the trimmed text as typed, and a
    // match in either column shows the row.
    const QString digits = QString(wanted).remove(QRegularExpression(QStringLiteral("\\D")));
    for (int i = 0; i < Numbers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = Numbers->topLevelItem(i);
        const bool shown = wanted.isEmpty() ||
                           (!digits.isEmpty() && item->text(NumberColumn).contains(digits)) ||
                           item->text(NoteColumn).contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
    }
}

void StopListWindow::addNumber(const QString& written, const QString& note, bool tellAdded) {
    const PhoneNumber phone = normalisePhone(written);
    if (!phone.ok()) {
        showWarning(this,
                    QStringLiteral("«%1»: %2.").arg(written, phoneProblemText(phone.problem)));
        return;
    }
    // Stays false when the number is already listed, which leads to a message instead of
    // changed(). After a failure neither the signal nor the refresh happens.
    bool added = false;
    if (!guarded(this, [&] {
            added = StopList(book_.file()).add(phone.digits, note, QDateTime::currentDateTimeUtc());
        }))
        return;
    if (!added) showInformation(this, QStringLiteral("+%1 уже в стоп-листе.").arg(phone.digits));
    // Emitted before the confirmation opens, so listeners have heard of the new number by the time
    // the user reads the message.
    if (added) Q_EMIT changed();
    if (added && tellAdded)
        showInformation(this,
                        QStringLiteral("+%1 добавлен в стоп-лист: сообщения на него больше не "
                                       "уходят.")
                            .arg(phone.digits));
    refresh();
}

void StopListWindow::addClick() {
    const std::optional<QString> number = askText(
        {this, QStringLiteral("Добавить в стоп-лист"), QStringLiteral("Номер телефона:"), {}, 32});
    // Cancelling and entering only spaces both end the action here, before a note is asked for.
    if (!number || number->trimmed().isEmpty()) return;
    const std::optional<QString> note =
        askText({this,
                 QStringLiteral("Добавить в стоп-лист"),
                 QStringLiteral("Заметка (например, «просил не писать»):"),
                 {},
                 255});
    // Only cancelling stops the add at this point; an empty note is accepted.
    if (!note) return;
    addNumber(*number, note->trimmed());
}

void StopListWindow::removeClick() {
    QStringList numbers;
    for (const QTreeWidgetItem* item : Numbers->selectedItems())
        numbers << item->data(NumberColumn, Qt::UserRole).toString();
    // The search can hide selected rows without changing the selection, which leaves the button
    // enabled. selectedItems() skips hidden rows, so the list may be empty here, and rows out of
    // sight are not removed.
    if (numbers.isEmpty()) return;
    const QString question =
        numbers.size() == 1
            ? QStringLiteral("Убрать +%1 из стоп-листа? На него снова будут уходить сообщения.")
                  .arg(numbers.front())
            : QStringLiteral(
                  "Убрать из стоп-листа номера (%1)? На них снова будут уходить "
                  "сообщения.")
                  .arg(numbers.size());
    if (!askYesNo(this, question)) return;
    // The result is not checked: when one removal fails, earlier ones may already have been made,
    // so changed() and the new read follow either way.
    guarded(this, [&] {
        StopList list(book_.file());
        for (const QString& number : numbers) list.remove(number);
    });
    Q_EMIT changed();
    refresh();
}

void StopListWindow::importClick() {
    const QString path = chooseFile({this,
                                     FileRequest::Mode::Open,
                                     QStringLiteral("Номера для стоп-листа"),
                                     QStringLiteral("Таблицы и карточки (*.csv *.txt *.vcf *.xlsx "
                                                    "*.ods);;Все файлы (*)"),
                                     {}});
    if (path.isEmpty()) return;
    guarded(this, [&] {
        const ImportSource source = readImportSource(readImportFile(path, book_.path()), path);
        // Throwing sends an unreadable source down the same path as any other failure inside
        // guarded(), before the list is touched.
        if (!source.problem.isEmpty()) throw Error(source.problem);
        StopList list(book_.file());
        // The rows are judged against the numbers listed now, and nothing is written until the
        // user has agreed to the result.
        const std::vector<StopImportRow> rows = planStopImport(source, list.numbers());
        QStringList fresh;
        QStringList skipped;
        for (const StopImportRow& row : rows) {
            if (row.added())
                fresh << row.number;
            else if (skipped.size() < kVerdictsShown)
                skipped << QStringLiteral("строка %1: %2 — %3")
                               .arg(row.line)
                               .arg(row.written, row.verdict);
        }
        // Counted by subtraction because `skipped` stops growing at kVerdictsShown. With 40 rows
        // and 18 new numbers, 22 were not added, 15 of them are listed and the "…" line stands for
        // the other 7.
        const qsizetype notAdded = qsizetype(rows.size()) - fresh.size();
        QString question = QStringLiteral("В файле «%1» новых номеров: %2, пропущено: %3.")
                               .arg(QFileInfo(path).fileName())
                               .arg(fresh.size())
                               .arg(notAdded);
        if (!skipped.isEmpty()) question += u'\n' + skipped.join(u'\n');
        if (notAdded > skipped.size()) question += QStringLiteral("\n…");
        // With nothing new there is nothing to confirm, so the same text is shown as plain
        // information. This return leaves only the lambda; the refresh below still runs.
        if (fresh.isEmpty()) {
            showInformation(this, question);
            return;
        }
        if (!askYesNo(this, question + QStringLiteral("\n\nДобавить новые номера в стоп-лист?")))
            return;
        // All numbers of one import share a note naming the file and a single UTC time. changed()
        // follows only if addAll did not throw.
        list.addAll(fresh, QStringLiteral("из файла %1").arg(QFileInfo(path).fileName()),
                    QDateTime::currentDateTimeUtc());
        Q_EMIT changed();
    });
    refresh();
}

void StopListWindow::exportClick() {
    const QString path =
        chooseFile({this, FileRequest::Mode::Save, QStringLiteral("Экспорт стоп-листа"),
                    QStringLiteral("Таблица CSV (*.csv)"), QStringLiteral("стоп-лист.csv")});
    if (path.isEmpty()) return;
    std::vector<StopEntry> entries;
    // Exports what the book holds rather than the rows on show, so the search and the sort order
    // have no effect on the file. A failed read ends here, before anything is saved.
    if (!guarded(this, [&] { entries = StopList(book_.file()).entries(); })) return;
    saveExport(this, book_, path, stopListCsv(entries));
}

}  // namespace pelikon
