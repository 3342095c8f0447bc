/*
 * Reads a contact file held in memory, shows what it would add to the book and writes the new rows
 * when the user agrees. reread() parses the bytes with the user's choices into source_,
 * showColumns() copies what the parse settled on back into the widgets, and replan() turns the
 * records into plan_, which showPlan() displays and importRows() writes. A change of sheet,
 * encoding or columns goes through the whole chain; a change of group needs only the part from
 * replan() on. The widgets are both input and output here, so updating_ silences the handlers that
 * call reread() while showColumns() fills them.
 */
#include "contacts/ui/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "contacts/core/book_error.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "widgets/icons.h"
#include "widgets/labelled_field.h"
#include "widgets/look.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

// The preview shows the first rows, then skipped rows further down, so that the reason for
// every skipped row near the top and a good many below can be read without a long table.
constexpr int kPreviewRows = 200;
// Counted apart from the first rows, so the preview holds at most 200 + 300 = 500 rows however
// long the file is.
constexpr int kPreviewSkipped = 300;
// The preview's columns; the last, which phone column gave the number, only where several may.
constexpr int kPreviewColumns = 6;
constexpr int kSourceColumn = 5;
// A table of thousands of columns is not a contact list; the pickers offer the first ones.
constexpr int kPickerColumns = 200;
// Longer than a moment: a progress bar with "Отмена" appears for a write that takes this long.
constexpr int kProgressDelayMs = 400;

QString verdictText(const PlannedRow& row) {
    switch (row.verdict) {
        case RowVerdict::New:
            return QStringLiteral("новый");
        case RowVerdict::Duplicate:
            return QStringLiteral("повтор: ") + row.reason();
        case RowVerdict::Skipped:
            return QStringLiteral("пропущен: ") + row.reason();
    }
    // Reached only by a verdict that none of the cases names; its cell stays empty.
    return {};
}

// The name a column goes by in the pickers, the summary and the preview. A negative index means no
// column. Without a usable first-row cell the title is the number alone, counted from 1. With a
// header the cell is the title; without one it serves as a sample, so index 2 over a cell "Иван"
// reads "Столбец 3: Иван".
QString columnTitle(const Table& table, const TableColumns& columns, int column) {
    if (column < 0) return QStringLiteral("—");
    const QString number = QStringLiteral("Столбец %1").arg(column + 1);
    if (table.rows.empty()) return number;
    const QStringList& first = table.rows.front().cells;
    // Rows may be shorter than the table is wide, hence the check before at(). simplified() also
    // folds line breaks inside a cell, so a title stays on one line.
    const QString cell = column < first.size() ? first.at(column).simplified().left(40) : QString();
    if (cell.isEmpty()) return number;
    return columns.header ? cell : number + QStringLiteral(": ") + cell;
}

}  // namespace

ContactImportDialog::ContactImportDialog(ContactBook& book, const QString& fileName,
                                         QByteArray bytes, int groupId, QWidget* parent)
    : QDialog(parent), book_(book), fileName_(fileName), bytes_(std::move(bytes)) {
    setObjectName(QStringLiteral("ContactImportDialog"));
    setWindowTitle(QStringLiteral("Импорт контактов"));
    setWindowIcon(themedIcon(QStringLiteral("document-import")));
    setFont(windowFont());
    resize(640, 520);
    buildLayout();
    // The group selected in the tree takes the contacts; without one, a new group named after
    // the file, unless the user picks one of the book's.
    const int selected = groupId != 0 ? group_->findData(groupId) : -1;
    // An id that is not in the list gives -1 as well, so a group that has gone falls back to the
    // file's name: "clients.may.csv" offers "clients.may".
    if (selected >= 0)
        group_->setCurrentIndex(selected);
    else
        group_->setEditText(QFileInfo(fileName_).completeBaseName().left(kContactNameLength));
    // Comes last so that the first real plan already has its group. Setting the group above may
    // have run replan() on a source_ not yet read; this call replaces that result.
    reread();
}

// The signals are connected only after the lists are filled and the boxes ticked, so building the
// dialog runs none of the handlers.
void ContactImportDialog::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    fileLabel_ =
        namedLabel("fileName", QStringLiteral("Файл: ") + QFileInfo(fileName_).fileName(), this);
    layout->addWidget(fileLabel_);

    auto* form = new QFormLayout;
    sheet_ = new QComboBox(this);
    sheet_->setObjectName(QStringLiteral("sheet"));
    sheet_->setAccessibleName(QStringLiteral("Лист книги"));
    addLabelledRow(*form, "sheetLabel", QStringLiteral("&Лист:"), sheet_);
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("encoding"));
    for (const TextEncoding encoding : importEncodings())
        encoding_->addItem(encodingName(encoding), int(encoding));
    addLabelledRow(*form, "encodingLabel", QStringLiteral("&Кодировка:"), encoding_);

    headerRow_ = new QCheckBox(QStringLiteral("Первая строка — &заголовки столбцов"), this);
    headerRow_->setObjectName(QStringLiteral("headerRow"));
    form->addRow(headerRow_);
    phoneColumn_ = new QComboBox(this);
    phoneColumn_->setObjectName(QStringLiteral("phoneColumn"));
    addLabelledRow(*form, "phoneColumnLabel", QStringLiteral("&Телефон из столбца:"), phoneColumn_);
    nameColumns_ = new QListWidget(this);
    nameColumns_->setObjectName(QStringLiteral("nameColumns"));
    nameColumns_->setMaximumHeight(90);
    addLabelledRow(*form, "nameColumnsLabel", QStringLiteral("&Имя из столбцов:"), nameColumns_);

    group_ = new QComboBox(this);
    group_->setObjectName(QStringLiteral("group"));
    // The text counts, not the index: target() reads currentText(), so a typed name is as good as
    // a picked one. NoInsert keeps Enter from adding the typed name to the list as if the book had
    // such a group.
    group_->setEditable(true);
    group_->setInsertPolicy(QComboBox::NoInsert);
    // Rows with kod 0 are the groups; each carries its id as item data, which the constructor
    // searches. Without a snapshot the list is empty and a name can still be typed.
    if (const auto snapshot = book_.snapshot())
        for (const ContactRow& row : snapshot->rows())
            if (row.kod == 0) group_->addItem(row.name, row.id);
    addLabelledRow(*form, "groupLabel", QStringLiteral("В &группу:"), group_);
    fileGroups_ =
        new QCheckBox(QStringLiteral("Раскладывать по группам, &указанным в файле"), this);
    fileGroups_->setObjectName(QStringLiteral("fileGroups"));
    fileGroups_->setChecked(true);
    form->addRow(fileGroups_);
    layout->addLayout(form);

    summary_ = namedLabel("summary", {}, this);
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    preview_ = new QTableWidget(0, kPreviewColumns, this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setAccessibleName(QStringLiteral("Что будет добавлено"));
    preview_->setHorizontalHeaderLabels(
        {QStringLiteral("Строка"), QStringLiteral("Имя"), QStringLiteral("Телефон"),
         QStringLiteral("Группа"), QStringLiteral("Итог"), QStringLiteral("Номер из столбца")});
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview_->verticalHeader()->hide();
    preview_->horizontalHeader()->setStretchLastSection(true);
    preview_->setColumnHidden(kSourceColumn, true);
    layout->addWidget(preview_, 1);

    auto* buttons = new QDialogButtonBox(this);
    importButton_ =
        buttons->addButton(QStringLiteral("Импортировать"), QDialogButtonBox::AcceptRole);
    importButton_->setObjectName(QStringLiteral("importButton"));
    cancelButton_ = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);

    // Another sheet has columns of its own: they are worked out afresh.
    connect(sheet_, &QComboBox::currentIndexChanged, this, [this] {
        // showColumns() is refilling the list. Without this return the refill would start another
        // reread() from inside the first.
        if (updating_) return;
        choices_.sheet = sheet_->currentText();
        choices_.columns.reset();
        // The pick belonged to the old sheet. Left set, the next tick of a name box would make
        // chosenColumns() drop every phone column found in the new sheet except the one shown.
        phonePicked_ = false;
        reread();
    });
    // Another encoding may read other columns: they are worked out afresh.
    connect(encoding_, &QComboBox::currentIndexChanged, this, [this] {
        if (updating_) return;
        choices_.encoding = TextEncoding(encoding_->currentData().toInt());
        choices_.columns.reset();
        phonePicked_ = false;
        reread();
    });
    // One change fixes the whole set of columns in choices_, not only the part touched: the others
    // are taken over as they stand. The set holds until another sheet or encoding resets it.
    const auto columnsChosen = [this] {
        if (updating_) return;
        choices_.columns = chosenColumns();
        reread();
    };
    connect(headerRow_, &QCheckBox::toggled, this, columnsChosen);
    connect(phoneColumn_, &QComboBox::currentIndexChanged, this, [this, columnsChosen] {
        // The check must come before the flag: a refill that set phonePicked_ would lose the
        // fallback phone columns without the user having picked anything. The flag in turn is set
        // before columnsChosen(), as chosenColumns() reads it.
        if (updating_) return;
        phonePicked_ = true;
        columnsChosen();
    });
    connect(nameColumns_, &QListWidget::itemChanged, this, columnsChosen);
    // The group and its box change the verdicts, not what was read, so the file is not parsed
    // again. No updating_ check is needed, as showColumns() changes neither the group's text nor
    // the tick.
    connect(group_, &QComboBox::editTextChanged, this, [this] { replan(); });
    connect(fileGroups_, &QCheckBox::toggled, this, [this] { replan(); });
    connect(importButton_, &QPushButton::clicked, this, &ContactImportDialog::importRows);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

// Starts from the columns of the last read, so that whatever has no widget of its own is kept.
// With phone columns 2 and 4 found, ticking a name box leaves both in use; picking column 4 in the
// phone list leaves 4 alone.
TableColumns ContactImportDialog::chosenColumns() const {
    TableColumns columns = source_.columns;
    columns.header = headerRow_->isChecked();
    if (phonePicked_) {
        // The column the user picked is the number, alone: no other column fills in for an
        // empty cell of it. "—" is no phone column at all.
        const int phone = phoneColumn_->currentData().toInt();
        columns.phoneColumns.clear();
        columns.mobileColumns.clear();
        columns.phoneTypeColumns.clear();
        if (phone >= 0) {
            columns.phoneColumns.push_back(phone);
            columns.mobileColumns.push_back(phone);
        }
    }
    // Rebuilt from the ticks, so the name columns come out from left to right whatever order
    // source_ had them in.
    columns.nameColumns.clear();
    for (int i = 0; i < nameColumns_->count(); ++i)
        if (nameColumns_->item(i)->checkState() == Qt::Checked)
            columns.nameColumns.push_back(nameColumns_->item(i)->data(Qt::UserRole).toInt());
    return columns;
}

// source_ is replaced as a whole, so plan_ must follow at once: until replan() has run, plan_
// still describes the previous read, while showPlan() looks its lines up in source_.table.
void ContactImportDialog::reread() {
    source_ = readImportSource(bytes_, fileName_, choices_);
    showColumns();
    replan();
}

void ContactImportDialog::showColumns() {
    // clear(), addItems() and setChecked() emit the same signals as the user's own clicks. The
    // flag has to come down again on every path: a return before the end would leave the pickers
    // dead.
    updating_ = true;
    encoding_->setCurrentIndex(encoding_->findData(int(source_.encoding)));
    // A workbook has no encoding to choose; one of several sheets has a sheet to choose.
    const bool workbook = !source_.sheets.isEmpty();
    sheet_->clear();
    sheet_->addItems(source_.sheets);
    sheet_->setCurrentIndex(source_.sheet);
    sheet_->setVisible(source_.sheets.size() > 1);
    encoding_->setVisible(!workbook);
    // Hiding a field leaves its label standing in the form, so the labels are found by object name
    // and hidden along with it.
    for (const auto& [name, shown] : {std::pair{"sheetLabel", source_.sheets.size() > 1},
                                      std::pair{"encodingLabel", !workbook}})
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name))) label->setVisible(shown);
    // A wrong encoding keeps the columns in view: the user sees what it does to them.
    const bool table = source_.format == ImportFormat::Table &&
                       (source_.problem.isEmpty() || source_.wrongEncoding);
    headerRow_->setVisible(table);
    phoneColumn_->setVisible(table);
    nameColumns_->setVisible(table);
    for (const char* name : {"phoneColumnLabel", "nameColumnsLabel"})
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name))) label->setVisible(table);
    phoneColumn_->clear();
    nameColumns_->clear();
    if (table) {
        headerRow_->setChecked(source_.columns.header);
        // Rows may differ in length, so the longest decides: rows of 3, 7 and 5 cells offer 7
        // columns, and kPickerColumns caps the result.
        qsizetype width = 0;
        for (const TableRow& row : source_.table.rows) width = std::max(width, row.cells.size());
        width = std::min<qsizetype>(width, kPickerColumns);
        // Only the first phone column can show as the choice; summaryText() names the others.
        const int phone =
            source_.columns.phoneColumns.empty() ? -1 : source_.columns.phoneColumns.front();
        phoneColumn_->addItem(QStringLiteral("—"), -1);
        for (int c = 0; c < width; ++c) {
            const QString title = columnTitle(source_.table, source_.columns, c);
            phoneColumn_->addItem(title, c);
            auto* item = new QListWidgetItem(title, nameColumns_);
            item->setData(Qt::UserRole, c);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            const bool named =
                std::find(source_.columns.nameColumns.begin(), source_.columns.nameColumns.end(),
                          c) != source_.columns.nameColumns.end();
            item->setCheckState(named ? Qt::Checked : Qt::Unchecked);
        }
        // "—" takes index 0, so column 2 stands at index 3. The lookup goes by item data, and
        // max() puts a miss on "—" instead of leaving the list blank.
        phoneColumn_->setCurrentIndex(std::max(0, phoneColumn_->findData(phone)));
    }
    bool anyGroups = false;
    for (const ImportRecord& record : source_.records)
        anyGroups = anyGroups || !record.groups.isEmpty();
    // The box keeps its tick while hidden, so a later read that does name groups shows it as the
    // user left it.
    fileGroups_->setVisible(anyGroups);
    updating_ = false;
}

// Reads the widgets afresh at each call, so replan() and showPlan() see the same group. Trimming
// makes a name of spaces alone count as an empty one.
ImportTarget ContactImportDialog::target() const {
    const auto snapshot = book_.snapshot();
    // The box for the file's groups is hidden when the file names none; then it changes nothing.
    return importTargetNamed(snapshot ? snapshot->rows() : std::vector<ContactRow>{},
                             group_->currentText().trimmed(), fileGroups_->isChecked());
}

// A wrong encoding still gets a plan, so that the preview shows what it does to the names. Any
// other problem empties the plan, so no rows of an earlier read stay in view. showPlan() keeps the
// import button off while there is a problem text, so a plan made in spite of one can be looked at
// but not written.
void ContactImportDialog::replan() {
    const auto snapshot = book_.snapshot();
    plan_ = source_.problem.isEmpty() || source_.wrongEncoding
                ? planImport(source_.records, target(),
                             snapshot ? snapshot->rows() : std::vector<ContactRow>{})
                : ImportPlan{};
    showPlan();
}

// Gives one message at a time, in the order things have to be settled: the file's problem, then
// the missing phone column, then the missing group, and only then the counts.
QString ContactImportDialog::summaryText(bool noGroup, bool noPhone) const {
    if (!source_.problem.isEmpty()) return source_.problem;
    if (noPhone)
        return QStringLiteral(
            "Столбец с телефоном не выбран («—»): без номеров добавлять некого. Выберите его в "
            "списке «Телефон из столбца».");
    if (noGroup) return QStringLiteral("Укажите группу, в которую добавить контакты.");
    QString text = QStringLiteral("Новых контактов: %1. Повторов: %2. Пропущено: %3.")
                       .arg(plan_.newCount)
                       .arg(plan_.duplicateCount)
                       .arg(plan_.skippedCount);
    if (!plan_.newGroups.isEmpty())
        text +=
            QStringLiteral(" Новые группы: %1.").arg(plan_.newGroups.join(QStringLiteral(", ")));
    // Once the user has picked a phone column, chosenColumns() asks for one at most, and the
    // sentence about the fallback columns no longer applies.
    const std::vector<int>& phones = source_.columns.phoneColumns;
    if (source_.format == ImportFormat::Table && phones.size() > 1) {
        // The file's other phone columns fill in for an empty cell: the user is told which.
        QStringList others;
        // Entry 0 is the main column, named first in the sentence, so the fallbacks start at 1.
        for (std::size_t i = 1; i < phones.size(); ++i)
            others << u'«' + columnTitle(source_.table, source_.columns, phones[i]) + u'»';
        text += QStringLiteral(" Номер берётся из столбца «%1», а где он пуст — из %2.")
                    .arg(columnTitle(source_.table, source_.columns, phones.front()),
                         others.join(QStringLiteral(", ")));
    }
    return text;
}

void ContactImportDialog::showPlan() {
    const ImportTarget chosen = target();
    const bool noGroup = chosen.groupId == 0 && chosen.newGroup.isEmpty();
    const bool table = source_.format == ImportFormat::Table;
    // Only a table can lack a phone column; other formats have no columns to pick. A problem has
    // its own text, which comes first.
    const bool noPhone = table && source_.problem.isEmpty() && source_.columns.phoneColumns.empty();
    summary_->setText(summaryText(noGroup, noPhone));
    showAsWarning(*summary_, !source_.problem.isEmpty() || noGroup || noPhone);
    // This is the one gate before the write: importRows() checks neither the problem, the group
    // nor the count itself.
    importButton_->setEnabled(source_.problem.isEmpty() && !noGroup && plan_.newCount > 0);

    // Pointers into plan_.rows, good only until the next replan(); they are used up before this
    // method returns.
    std::vector<const PlannedRow*> shown;
    int skippedBelow = 0;
    // Of 1000 planned rows the first 200 are shown whatever their verdict, and of the other 800
    // only skipped ones, up to 300, in the order of the plan.
    for (std::size_t i = 0; i < plan_.rows.size(); ++i) {
        const PlannedRow& row = plan_.rows[i];
        if (i < kPreviewRows) {
            shown.push_back(&row);
        } else if (row.verdict == RowVerdict::Skipped && skippedBelow < kPreviewSkipped) {
            shown.push_back(&row);
            ++skippedBelow;
        }
    }
    // Where a number may come from several columns, each row tells which one it came from.
    const bool sources = table && source_.columns.phoneColumns.size() > 1;
    // A planned row knows its line in the file but not its cells, so the table row is found again
    // by that line. The hash stays empty when the source column is hidden.
    QHash<int, const TableRow*> rowsByLine;
    if (sources)
        for (const TableRow& row : source_.table.rows) rowsByLine.insert(row.line, &row);
    // Painting waits until all the cells are in and the columns have their widths. It must be
    // switched on again below, or the table would stop repainting.
    preview_->setUpdatesEnabled(false);
    preview_->setColumnHidden(kSourceColumn, !sources);
    preview_->setRowCount(int(shown.size()));
    for (int r = 0; r < int(shown.size()); ++r) {
        const PlannedRow& row = *shown[std::size_t(r)];
        QString source;
        const QString tel = row.tel();
        // A row without a number has no column to name, and a line missing from the hash gives
        // null; either way the cell stays empty.
        if (const TableRow* read = sources && !tel.isEmpty() ? rowsByLine.value(row.line) : nullptr)
            source = columnTitle(source_.table, source_.columns,
                                 phoneColumnOf(*read, source_.columns, tel));
        const QString cells[kPreviewColumns] = {QString::number(row.line), row.name,
                                                displayedPhone(tel),       row.group,
                                                verdictText(row),          source};
        // The table owns its items: setItem() deletes the one it replaces, so repeated plans leave
        // none behind.
        for (int c = 0; c < kPreviewColumns; ++c)
            preview_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    preview_->resizeColumnsToContents();
    preview_->setUpdatesEnabled(true);
}

// Goes by the plan, not by what was written, so the answer means something only after a finished
// import. The pointer leads into plan_ and lasts no longer than the dialog or the next replan();
// null means that nothing was new.
const PlannedRow* ContactImportDialog::firstWritten() const {
    for (const PlannedRow& row : plan_.rows)
        if (row.verdict == RowVerdict::New) return &row;
    return nullptr;
}

void ContactImportDialog::importRows() {
    // The maximum is at least 1, because a range of 0..0 would turn the bar into a busy indicator.
    QProgressDialog progress(QStringLiteral("Импорт контактов..."), QStringLiteral("Отмена"), 0,
                             std::max(1, plan_.newCount), this);
    progress.setObjectName(QStringLiteral("importProgress"));
    progress.setWindowTitle(QStringLiteral("Импорт контактов"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelayMs);
    bool cancelled = false;
    const bool ok = guarded(this, [&] {
        try {
            // The return value tells the book whether to go on. setValue() on a modal progress
            // dialog handles pending events, so a click on "Отмена" arrives there, and
            // wasCanceled() is asked right after it. If the call throws, written_ keeps its former
            // value.
            written_ = book_.importContacts(plan_, [&](int done, int) {
                progress.setValue(done);
                cancelled = progress.wasCanceled();
                return !cancelled;
            });
        } catch (const BookError& error) {
            // Only a BookError is reworded, so that the state of the book is told before the
            // cause; other exceptions reach guarded() as they were thrown.
            throw BookError(QStringLiteral("Контакты не добавлены, книга осталась прежней:\n") +
                            error.text());
        }
    });
    // A cancelled or failed write never brings the bar to its maximum, where it would close by
    // itself, so it is closed here on every path.
    progress.reset();
    if (!ok || cancelled) return;  // the preview stays: the user may try again or close it
    accept();
}

}  // namespace pelikon
