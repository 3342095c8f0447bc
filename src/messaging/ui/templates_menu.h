#pragma once

#include <QMenu>
#include <functional>

namespace pelikon {

class ContactBook;

// The send dialog's "Шаблоны": the saved templates, rebuilt from the book each time it opens;
// a click inserts one where the user types. Below them, saving the text being written as a
// template, and renaming or deleting one, each asked over `window`.
class TemplatesMenu : public QMenu {
    Q_OBJECT
  public:
    // `text` gives the text being written, `insert` types a template's text into it.
    TemplatesMenu(ContactBook& book, std::function<QString()> text,
                  std::function<void(const QString&)> insert, QWidget* window, QWidget* parent);

  private:
    void fill();
    void saveAsTemplate();
    void renameTemplate(int id, const QString& name);
    void deleteTemplate(int id, const QString& name);

    ContactBook& book_;
    std::function<QString()> text_;
    std::function<void(const QString&)> insert_;
    QWidget* window_;
};

}  // namespace pelikon
