#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>

#include "contacts/core/import_plan.h"
#include "contacts/core/import_source.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace pelikon {

class ContactBook;

// "Импорт контактов": what a file would add to the book, before anything is written. The user
// may read the file in another encoding (or another sheet of a workbook), pick the name and phone
// columns of a table, choose the group; the counts and the first rows follow at once.
// "Импортировать" writes the new rows in one go, with a progress bar and "Отмена" for a long file.
class ContactImportDialog : public QDialog {
    Q_OBJECT
  public:
    // `groupId`, when not 0, is the group offered to take the contacts (the one selected in
    // the tree); otherwise a new group named after the file is offered.
    ContactImportDialog(ContactBook& book, const QString& fileName, QByteArray bytes,
                        int groupId = 0, QWidget* parent = nullptr);

    // The contacts the last import wrote (0 before, and after a cancel).
    int written() const { return written_; }
    // Where the first new contact went, to show it in the tree: a group's id or, for a group
    // the import created, 0 and its name.
    const PlannedRow* firstWritten() const;
    // What the last import was planned as: its counts, for the summary after it.
    const ImportPlan& plan() const { return plan_; }

  private:
    void buildLayout();
    void reread();  // the file again, in the chosen encoding and columns
    void replan();  // the verdicts again, for the chosen group
    void showColumns();
    void showPlan();
    QString summaryText(bool noGroup, bool noPhone) const;
    ImportTarget target() const;
    TableColumns chosenColumns() const;
    void importRows();

    ContactBook& book_;
    QString fileName_;
    QByteArray bytes_;
    ImportChoices choices_;  // what the user changed; the rest is worked out from the file
    ImportSource source_;
    ImportPlan plan_;
    int written_ = 0;
    bool updating_ = false;
    bool phonePicked_ = false;  // the user chose the phone column: no other fills in for it

    QLabel* fileLabel_ = nullptr;
    QComboBox* sheet_ = nullptr;  // workbooks of more than one sheet only
    QComboBox* encoding_ = nullptr;
    QCheckBox* headerRow_ = nullptr;
    QComboBox* phoneColumn_ = nullptr;
    QListWidget* nameColumns_ = nullptr;
    QComboBox* group_ = nullptr;
    QCheckBox* fileGroups_ = nullptr;
    QLabel* summary_ = nullptr;
    QTableWidget* preview_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
};

}  // namespace pelikon
