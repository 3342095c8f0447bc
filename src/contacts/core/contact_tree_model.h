#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QSet>
#include <QString>
#include <memory>

namespace pelikon {

class ContactBook;
class ContactSnapshot;

// The contact tree over the contact cursor: groups (kod 0) are the roots, children are read by
// `kod` the first time a node is expanded, siblings keep table order. A node with children shows
// the folder picture, any other node (an empty group too) the person card.
class ContactTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    explicit ContactTreeModel(ContactBook& book, QObject* parent = nullptr);
    ~ContactTreeModel() override;

    void setIcons(const QIcon& folder, const QIcon& personCard);
    // The numbers on the stop list: their contacts show grey, and say so to a screen reader.
    void setStopped(QSet<QString> numbers);

    // The node of the row with this id, loading its ancestors from the root down. An invalid
    // index when the row is unknown or cannot be placed (parentMissing is emitted then).
    QModelIndex indexForId(int id);
    // The id of the row behind an index (0 for an invalid index).
    int idAt(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  Q_SIGNALS:
    // A row's `kod` names no existing row: key is "id", value the missing kod.
    void parentMissing(const QString& key, const QString& value);
    // The current row of the book moved: the view focuses and selects this node. An invalid
    // index when there is no current row or its node cannot be placed.
    void currentNodeChanged(const QModelIndex& index);

  private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace pelikon
