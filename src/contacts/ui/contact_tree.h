#pragma once

#include <QObject>

class QTreeView;
class QWidget;

namespace pelikon {

class ContactBook;
class ContactTreeModel;

// Binds the main window's tree to the contact book: the tree shows the book, a node the user
// selects becomes the current row, and a current row moved elsewhere (reopening, search) is
// focused with its group expanded. Also holds the command that deletes the selected record.
class ContactTree : public QObject {
    Q_OBJECT
  public:
    ContactTree(ContactBook& book, QTreeView& view, QObject* parent = nullptr);
    ~ContactTree() override;

    ContactTreeModel& model() { return *model_; }

    // "Удалить запись": deletes the current row. A group that still has contacts goes only
    // after the user confirms, together with them; the general group is never deleted.
    void N9Click();

  Q_SIGNALS:
    // A file from the desktop was dropped on the tree: a contact list to import.
    void fileDropped(const QString& path);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void focusNode(const QModelIndex& index);
    void nodeSelected(const QModelIndex& current, const QModelIndex& previous);

    ContactBook& book_;
    QTreeView& view_;
    ContactTreeModel* model_;
    bool following_ = false;
};

}  // namespace pelikon
