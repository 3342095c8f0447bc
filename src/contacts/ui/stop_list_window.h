#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace pelikon {

class ContactBook;

// "Стоп-лист": the numbers that asked not to be written to, with when they were added and the
// user's note, sortable and searchable. Numbers are added by hand (a number already there says
// so), removed after a question, read from a file with a verdict for each, and exported as
// CSV. Every send leaves these numbers out.
class StopListWindow : public QDialog {
    Q_OBJECT
  public:
    explicit StopListWindow(ContactBook& book, QWidget* parent = nullptr);

    // Reads the list again from the book.
    void refresh();
    // Adds `written` (a number as people write it) with `note`. A number that is none, or one
    // already there, is told; a number added only when `tellAdded`.
    void addNumber(const QString& written, const QString& note, bool tellAdded = false);

  Q_SIGNALS:
    // The list changed here: what shows stopped numbers reads it again.
    void changed();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void addClick();
    void removeClick();
    void importClick();
    void exportClick();
    void filter();

    ContactBook& book_;
    QLineEdit* Search = nullptr;
    QTreeWidget* Numbers = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* RemoveButton = nullptr;
};

}  // namespace pelikon
