#include "contacts/core/contact_tree_model.h"

#include <QBrush>
#include <algorithm>
#include <vector>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"

namespace pelikon {

namespace {

// A loaded node. The children of a node are loaded together and stored next to each other, so
// a node needs no list of its own: its children are [firstChild, firstChild + childCount).
struct Node {
    int row;              // row number in the snapshot
    int parent;           // node number, -1 for a root
    int firstChild = -1;  // -1 until the children are loaded
    int childCount = 0;
};

}  // namespace

struct ContactTreeModel::Private {
    ContactBook& book;
    std::shared_ptr<const ContactSnapshot> snapshot;
    std::vector<Node> nodes;  // the roots first, then each loaded level as it is fetched
    int rootCount = 0;
    std::vector<int> nodeOfRow;  // node number per snapshot row, -1 while not loaded
    QIcon folder;
    QIcon personCard;
    QSet<QString> stopped;  // numbers on the stop list

    explicit Private(ContactBook& b) : book(b) {}

    void rebuild() {
        snapshot = book.snapshot();
        nodes.clear();
        nodeOfRow.assign(snapshot->size(), -1);
        const auto roots = snapshot->rowsUnder(0);
        rootCount = int(roots.size());
        nodes.reserve(roots.size());
        for (int row : roots) add(row, -1);
    }

    void add(int row, int parent) {
        nodeOfRow[row] = int(nodes.size());
        nodes.push_back({row, parent});
    }

    const Node* nodeAt(const QModelIndex& index) const {
        return index.isValid() ? &nodes[index.internalId()] : nullptr;
    }

    bool childrenLoaded(int node) const {
        return node < 0 || nodes[node].firstChild >= 0 ||
               !snapshot->hasRowsUnder(snapshot->at(nodes[node].row).id);
    }

    int rowInParent(int node) const {
        const int parent = nodes[node].parent;
        return parent < 0 ? node : node - nodes[parent].firstChild;
    }
};

ContactTreeModel::ContactTreeModel(ContactBook& book, QObject* parent)
    : QAbstractItemModel(parent), d(std::make_unique<Private>(book)) {
    d->rebuild();
    connect(&book, &ContactBook::contactsReopened, this, [this] {
        beginResetModel();
        d->rebuild();
        endResetModel();
    });
    connect(&book, &ContactBook::currentChanged, this, [this] {
        const auto row = d->book.current();
        Q_EMIT currentNodeChanged(row ? indexForId(row->id) : QModelIndex());
    });
}

ContactTreeModel::~ContactTreeModel() = default;

void ContactTreeModel::setIcons(const QIcon& folder, const QIcon& personCard) {
    d->folder = folder;
    d->personCard = personCard;
    if (!d->nodes.empty()) {
        // Only loaded nodes can be on screen; the roots come first and each level after them.
        Q_EMIT dataChanged(index(0, 0), index(d->rootCount - 1, 0), {Qt::DecorationRole});
        for (int node = 0; node < int(d->nodes.size()); ++node) {
            const Node& n = d->nodes[node];
            if (n.childCount > 0) {
                const QModelIndex parent = createIndex(d->rowInParent(node), 0, quintptr(node));
                Q_EMIT dataChanged(index(0, 0, parent), index(n.childCount - 1, 0, parent),
                                   {Qt::DecorationRole});
            }
        }
    }
}

QModelIndex ContactTreeModel::indexForId(int id) {
    const ContactSnapshot& snap = *d->snapshot;
    const int row = snap.rowOfId(id);
    if (row < 0) return {};

    // Walk up the kod links until a loaded node; roots are always loaded, so a chain that does
    // not reach one names a missing row or runs in a circle.
    std::vector<int> chain;
    int at = row;
    while (d->nodeOfRow[at] < 0) {
        chain.push_back(at);
        const int kod = snap.at(at).kod;
        const int up = kod == 0 ? -1 : snap.rowOfId(kod);
        if (up < 0 || std::find(chain.begin(), chain.end(), up) != chain.end()) {
            Q_EMIT parentMissing(QStringLiteral("id"), QString::number(kod));
            return {};
        }
        at = up;
    }

    // Load from the top down: each parent's children include the next row of the chain.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const int parentNode = d->nodeOfRow[snap.rowOfId(snap.at(*it).kod)];
        fetchMore(createIndex(d->rowInParent(parentNode), 0, quintptr(parentNode)));
    }
    const int node = d->nodeOfRow[row];
    return createIndex(d->rowInParent(node), 0, quintptr(node));
}

int ContactTreeModel::idAt(const QModelIndex& index) const {
    const Node* node = d->nodeAt(index);
    return node ? d->snapshot->at(node->row).id : 0;
}

QModelIndex ContactTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    if (!parent.isValid()) {
        return row < d->rootCount ? createIndex(row, 0, quintptr(row)) : QModelIndex();
    }
    const Node& p = d->nodes[parent.internalId()];
    if (row >= p.childCount) return {};
    return createIndex(row, 0, quintptr(p.firstChild + row));
}

QModelIndex ContactTreeModel::parent(const QModelIndex& child) const {
    const Node* node = d->nodeAt(child);
    if (!node || node->parent < 0) return {};
    return createIndex(d->rowInParent(node->parent), 0, quintptr(node->parent));
}

int ContactTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return d->rootCount;
    if (parent.column() != 0) return 0;
    return d->nodes[parent.internalId()].childCount;
}

int ContactTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant ContactTreeModel::data(const QModelIndex& index, int role) const {
    const Node* node = d->nodeAt(index);
    if (!node) return {};
    const ContactRow& row = d->snapshot->at(node->row);
    switch (role) {
        case Qt::DisplayRole:
            return row.name;
        case Qt::DecorationRole:
            return d->snapshot->hasRowsUnder(row.id) ? d->folder : d->personCard;
        case Qt::ForegroundRole:
            if (row.kod != 0 && d->stopped.contains(row.tel)) return QBrush(Qt::gray);
            return {};
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            if (row.kod != 0 && d->stopped.contains(row.tel))
                return QStringLiteral("В стоп-листе: сообщения на этот номер не уходят");
            return {};
        default:
            return {};
    }
}

void ContactTreeModel::setStopped(QSet<QString> numbers) {
    d->stopped = std::move(numbers);
    // Every node loaded so far may change its look; the others read the list when loaded.
    for (std::size_t i = 0; i < d->nodes.size(); ++i) {
        const Node& node = d->nodes[i];
        const int position = node.parent < 0 ? int(i) : int(i) - d->nodes[node.parent].firstChild;
        const QModelIndex at = createIndex(position, 0, quintptr(i));
        Q_EMIT dataChanged(at, at,
                           {Qt::ForegroundRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
    }
}

bool ContactTreeModel::hasChildren(const QModelIndex& parent) const {
    const Node* node = d->nodeAt(parent);
    if (!node) return d->rootCount > 0;
    return d->snapshot->hasRowsUnder(d->snapshot->at(node->row).id);
}

bool ContactTreeModel::canFetchMore(const QModelIndex& parent) const {
    return parent.isValid() && !d->childrenLoaded(int(parent.internalId()));
}

void ContactTreeModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int node = int(parent.internalId());
    const auto rows = d->snapshot->rowsUnder(d->snapshot->at(d->nodes[node].row).id);
    beginInsertRows(parent, 0, int(rows.size()) - 1);
    d->nodes[node].firstChild = int(d->nodes.size());
    d->nodes[node].childCount = int(rows.size());
    for (int row : rows) d->add(row, node);
    endInsertRows();
}

Qt::ItemFlags ContactTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace pelikon
