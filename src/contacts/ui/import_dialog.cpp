#include "contacts/ui/import_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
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
#include "widgets/look.h"
#include "widgets/message_box.h"

namespace pelikon {
namespace {

// The preview shows the first rows, then skipped rows further down, so that the reason for
// every skipped row near the top and a good many below can be read without a long table.
constexpr int kPreviewRows = 200;
constexpr int kPreviewSkipped = 300;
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
    return {};
}

QString columnTitle(const Table& table, const TableColumns& columns, int column) {
    const QString number = QStringLiteral("Столбец %1").arg(column + 1);
    if (table.rows.empty()) return number;
    const QStringList& first = table.rows.front().cells;
    const QString cell = column < first.size() ? first.at(column).simplified().left(40) : QString();
    if (cell.isEmpty()) return number;
    return columns.header ? cell : number + QStringLiteral(": ") + cell;
}

}  // namespace

ContactImportDialog::ContactImportDialog(ContactBook& book, const QString& fileName,
                                         QByteArray bytes, QWidget* parent)
    : QDialog(parent), book_(book), fileName_(fileName), bytes_(std::move(bytes)) {
    setObjectName(QStringLiteral("ContactImportDialog"));
    setWindowTitle(QStringLiteral("Импорт контактов"));
    setWindowIcon(themedIcon(QStringLiteral("document-import")));
    setFont(windowFont());
    resize(640, 520);
    buildLayout();
    reread();
}

void ContactImportDialog::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    fileLabel_ =
        namedLabel("fileName", QStringLiteral("Файл: ") + QFileInfo(fileName_).fileName(), this);
    layout->addWidget(fileLabel_);

    auto* form = new QFormLayout;
    sheet_ = new QComboBox(this);
    sheet_->setObjectName(QStringLiteral("sheet"));
    sheet_->setAccessibleName(QStringLiteral("Лист книги"));
    auto* sheetLabel = namedLabel("sheetLabel", QStringLiteral("&Лист:"), this);
    sheetLabel->setBuddy(sheet_);
    form->addRow(sheetLabel, sheet_);
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("encoding"));
    for (const TextEncoding encoding : importEncodings())
        encoding_->addItem(encodingName(encoding), int(encoding));
    form->addRow(namedLabel("encodingLabel", QStringLiteral("&Кодировка:"), this), encoding_);

    headerRow_ = new QCheckBox(QStringLiteral("Первая строка — &заголовки столбцов"), this);
    headerRow_->setObjectName(QStringLiteral("headerRow"));
    form->addRow(headerRow_);
    phoneColumn_ = new QComboBox(this);
    phoneColumn_->setObjectName(QStringLiteral("phoneColumn"));
    form->addRow(namedLabel("phoneColumnLabel", QStringLiteral("&Телефон из столбца:"), this),
                 phoneColumn_);
    nameColumns_ = new QListWidget(this);
    nameColumns_->setObjectName(QStringLiteral("nameColumns"));
    nameColumns_->setMaximumHeight(90);
    form->addRow(namedLabel("nameColumnsLabel", QStringLiteral("&Имя из столбцов:"), this),
                 nameColumns_);

    group_ = new QComboBox(this);
    group_->setObjectName(QStringLiteral("group"));
    group_->setEditable(true);
    group_->setInsertPolicy(QComboBox::NoInsert);
    if (const auto snapshot = book_.snapshot())
        for (const ContactRow& row : snapshot->rows())
            if (row.kod == 0) group_->addItem(row.name, row.id);
    // A new group named after the file, unless the user picks one of the book's.
    group_->setEditText(QFileInfo(fileName_).completeBaseName().left(kContactNameLength));
    form->addRow(namedLabel("groupLabel", QStringLiteral("В &группу:"), this), group_);
    fileGroups_ =
        new QCheckBox(QStringLiteral("Раскладывать по группам, &указанным в файле"), this);
    fileGroups_->setObjectName(QStringLiteral("fileGroups"));
    fileGroups_->setChecked(true);
    form->addRow(fileGroups_);
    layout->addLayout(form);

    summary_ = namedLabel("summary", {}, this);
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    preview_ = new QTableWidget(0, 5, this);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setAccessibleName(QStringLiteral("Что будет добавлено"));
    preview_->setHorizontalHeaderLabels({QStringLiteral("Строка"), QStringLiteral("Имя"),
                                         QStringLiteral("Телефон"), QStringLiteral("Группа"),
                                         QStringLiteral("Итог")});
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setSelectionBehavior(QAbstractItemView::SelectRows);
    preview_->verticalHeader()->hide();
    preview_->horizontalHeader()->setStretchLastSection(true);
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
        if (updating_) return;
        choices_.sheet = sheet_->currentText();
        choices_.columns.reset();
        reread();
    });
    // Another encoding may read other columns: they are worked out afresh.
    connect(encoding_, &QComboBox::currentIndexChanged, this, [this] {
        if (updating_) return;
        choices_.encoding = TextEncoding(encoding_->currentData().toInt());
        choices_.columns.reset();
        reread();
    });
    const auto columnsChosen = [this] {
        if (updating_) return;
        choices_.columns = chosenColumns();
        reread();
    };
    connect(headerRow_, &QCheckBox::toggled, this, columnsChosen);
    connect(phoneColumn_, &QComboBox::currentIndexChanged, this, columnsChosen);
    connect(nameColumns_, &QListWidget::itemChanged, this, columnsChosen);
    connect(group_, &QComboBox::editTextChanged, this, [this] { replan(); });
    connect(fileGroups_, &QCheckBox::toggled, this, [this] { replan(); });
    connect(importButton_, &QPushButton::clicked, this, &ContactImportDialog::importRows);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

TableColumns ContactImportDialog::chosenColumns() const {
    TableColumns columns = source_.columns;
    columns.header = headerRow_->isChecked();
    const int phone = phoneColumn_->currentData().toInt();
    const bool picked =
        phone >= 0 && (columns.phoneColumns.empty() || columns.phoneColumns.front() != phone);
    // The chosen column first; the file's other phone columns stay as fallbacks.
    std::erase(columns.phoneColumns, phone);
    if (phone >= 0) columns.phoneColumns.insert(columns.phoneColumns.begin(), phone);
    if (picked) {
        // A column the user picked comes before what the file marks as mobile, row by row.
        std::erase(columns.mobileColumns, phone);
        columns.mobileColumns.insert(columns.mobileColumns.begin(), phone);
    }
    columns.nameColumns.clear();
    for (int i = 0; i < nameColumns_->count(); ++i)
        if (nameColumns_->item(i)->checkState() == Qt::Checked)
            columns.nameColumns.push_back(nameColumns_->item(i)->data(Qt::UserRole).toInt());
    return columns;
}

void ContactImportDialog::reread() {
    source_ = readImportSource(bytes_, fileName_, choices_);
    showColumns();
    replan();
}

void ContactImportDialog::showColumns() {
    updating_ = true;
    encoding_->setCurrentIndex(encoding_->findData(int(source_.encoding)));
    // A workbook has no encoding to choose; one of several sheets has a sheet to choose.
    const bool workbook = !source_.sheets.isEmpty();
    sheet_->clear();
    sheet_->addItems(source_.sheets);
    sheet_->setCurrentIndex(source_.sheet);
    sheet_->setVisible(source_.sheets.size() > 1);
    encoding_->setVisible(!workbook);
    for (const auto& [name, shown] : {std::pair{"sheetLabel", source_.sheets.size() > 1},
                                      std::pair{"encodingLabel", !workbook}})
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name))) label->setVisible(shown);
    const bool table = source_.format == ImportFormat::Table && source_.problem.isEmpty();
    headerRow_->setVisible(table);
    phoneColumn_->setVisible(table);
    nameColumns_->setVisible(table);
    for (const char* name : {"phoneColumnLabel", "nameColumnsLabel"})
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name))) label->setVisible(table);
    phoneColumn_->clear();
    nameColumns_->clear();
    if (table) {
        headerRow_->setChecked(source_.columns.header);
        qsizetype width = 0;
        for (const TableRow& row : source_.table.rows) width = std::max(width, row.cells.size());
        width = std::min<qsizetype>(width, kPickerColumns);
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
        phoneColumn_->setCurrentIndex(std::max(0, phoneColumn_->findData(phone)));
    }
    bool anyGroups = false;
    for (const ImportRecord& record : source_.records)
        anyGroups = anyGroups || !record.groups.isEmpty();
    fileGroups_->setVisible(anyGroups);
    updating_ = false;
}

ImportTarget ContactImportDialog::target() const {
    const auto snapshot = book_.snapshot();
    // The box for the file's groups is hidden when the file names none; then it changes nothing.
    return importTargetNamed(snapshot ? snapshot->rows() : std::vector<ContactRow>{},
                             group_->currentText().trimmed(), fileGroups_->isChecked());
}

void ContactImportDialog::replan() {
    const auto snapshot = book_.snapshot();
    plan_ = source_.problem.isEmpty()
                ? planImport(source_.records, target(),
                             snapshot ? snapshot->rows() : std::vector<ContactRow>{})
                : ImportPlan{};
    showPlan();
}

void ContactImportDialog::showPlan() {
    const ImportTarget chosen = target();
    const bool noGroup = chosen.groupId == 0 && chosen.newGroup.isEmpty();
    if (!source_.problem.isEmpty())
        summary_->setText(source_.problem);
    else if (noGroup)
        summary_->setText(QStringLiteral("Укажите группу, в которую добавить контакты."));
    else
        summary_->setText(QStringLiteral("Новых контактов: %1. Повторов: %2. Пропущено: %3.")
                              .arg(plan_.newCount)
                              .arg(plan_.duplicateCount)
                              .arg(plan_.skippedCount) +
                          (plan_.newGroups.isEmpty()
                               ? QString()
                               : QStringLiteral(" Новые группы: %1.")
                                     .arg(plan_.newGroups.join(QStringLiteral(", ")))));
    showAsWarning(*summary_, !source_.problem.isEmpty() || noGroup);
    importButton_->setEnabled(source_.problem.isEmpty() && !noGroup && plan_.newCount > 0);

    std::vector<const PlannedRow*> shown;
    int skippedBelow = 0;
    for (std::size_t i = 0; i < plan_.rows.size(); ++i) {
        const PlannedRow& row = plan_.rows[i];
        if (i < kPreviewRows) {
            shown.push_back(&row);
        } else if (row.verdict == RowVerdict::Skipped && skippedBelow < kPreviewSkipped) {
            shown.push_back(&row);
            ++skippedBelow;
        }
    }
    preview_->setUpdatesEnabled(false);
    preview_->setRowCount(int(shown.size()));
    for (int r = 0; r < int(shown.size()); ++r) {
        const PlannedRow& row = *shown[std::size_t(r)];
        const QString cells[] = {QString::number(row.line), row.name, displayedPhone(row.tel()),
                                 row.group, verdictText(row)};
        for (int c = 0; c < 5; ++c) preview_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    preview_->resizeColumnsToContents();
    preview_->setUpdatesEnabled(true);
}

const PlannedRow* ContactImportDialog::firstWritten() const {
    for (const PlannedRow& row : plan_.rows)
        if (row.verdict == RowVerdict::New) return &row;
    return nullptr;
}

void ContactImportDialog::importRows() {
    QProgressDialog progress(QStringLiteral("Импорт контактов..."), QStringLiteral("Отмена"), 0,
                             std::max(1, plan_.newCount), this);
    progress.setObjectName(QStringLiteral("importProgress"));
    progress.setWindowTitle(QStringLiteral("Импорт контактов"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(kProgressDelayMs);
    bool cancelled = false;
    const bool ok = guarded(this, [&] {
        try {
            written_ = book_.importContacts(plan_, [&](int done, int) {
                progress.setValue(done);
                cancelled = progress.wasCanceled();
                return !cancelled;
            });
        } catch (const BookError& error) {
            throw BookError(QStringLiteral("Контакты не добавлены, книга осталась прежней:\n") +
                            error.text());
        }
    });
    progress.reset();
    if (!ok || cancelled) return;  // the preview stays: the user may try again or close it
    accept();
}

}  // namespace pelikon
