#pragma once

#include <QObject>
#include <QStringList>

namespace pelikon {

// The sender names the service offers, in order, with one chosen position (-1: none). Sign-in
// fills it; the send dialog shows it and sends the chosen name.
class SenderList : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    const QStringList& names() const { return names_; }
    int selected() const { return selected_; }

    // Replaces the names with the fields of a "|"-separated reply: each field whole, empty
    // fields skipped, a name already present not added again.
    void rebuildFrom(const QString& reply);
    // Selects a position; one outside the list leaves nothing selected.
    void select(int index);

  Q_SIGNALS:
    void namesChanged();
    void selectionChanged(int index);

  private:
    QStringList names_;
    int selected_ = -1;
};

}  // namespace pelikon
