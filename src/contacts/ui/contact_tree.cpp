/*
 * Keeps the tree's focus and the book's current row in step, in both directions. A node focused in
 * the view reaches nodeSelected, which moves the book; a current row reported by the model reaches
 * focusNode, which moves the view. The second path triggers the first, so following_ is raised
 * meanwhile to stop the move from going back to the book. File drops are caught at the viewport
 * and passed on as a signal, and N9Click deletes the current row.
 */
#include "contacts/ui/contact_tree.h"

#include <QAbstractItemView>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTreeView>
#include <QUrl>

#include "contacts/core/contact_book.h"
#include "contacts/core/contact_tree_model.h"
#include "widgets/icons.h"
#include "widgets/message_box.h"

namespace pelikon {

ContactTree::ContactTree(ContactBook& book, QTreeView& view, QObject* parent)
    : QObject(parent), book_(book), view_(view), model_(new ContactTreeModel(book, this)) {
    model_->setIcons(themedIcon(QStringLiteral("folder")),
                     themedIcon(QStringLiteral("avatar-default")));

    // The view gets its selection model from setModel, so the connection to selectionModel() below
    // has to come after this.
    view_.setModel(model_);
    view_.setHeaderHidden(true);
    view_.setRootIsDecorated(true);
    view_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_.setDragEnabled(false);
    // Files dropped from the desktop are imported; the tree's own rows never move by dragging.
    view_.setAcceptDrops(true);
    view_.viewport()->setAcceptDrops(true);
    // A scrolling view receives its drag and drop events through the viewport, so the filter sits
    // there and not on the view.
    view_.viewport()->installEventFilter(this);
    view_.setSelectionMode(QAbstractItemView::SingleSelection);
    view_.setUniformRowHeights(true);

    connect(view_.selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ContactTree::nodeSelected);
    connect(model_, &ContactTreeModel::currentNodeChanged, this, &ContactTree::focusNode);
    connect(model_, &ContactTreeModel::parentMissing, this,
            [this](const QString& key, const QString& value) {
                QString text =
                    QStringLiteral("Не могу найти родителя (%s=%s). Нарушена структура таблицы.");
                // Each indexOf finds the first "%s" still left, so the key has to go in before the
                // value: "kod" and "5" give (kod=5).
                text.replace(text.indexOf(QLatin1String("%s")), 2, key);
                text.replace(text.indexOf(QLatin1String("%s")), 2, value);
                showBox({&view_, QStringLiteral("Information"), text, BoxIcon::Information,
                         BoxButtons::Ok});
            });

    // The book may already be open: show its current row at once.
    if (const auto row = book_.current()) focusNode(model_->indexForId(row->id));
}

ContactTree::~ContactTree() = default;

namespace {

// The one local file a drag carries, if it carries exactly one.
QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    return urls.front().toLocalFile();
}

}  // namespace

// Returning true ends the event here, so the view never handles a drag or drop by its own rules;
// events of other types go on as usual.
bool ContactTree::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // One cast serves both cases, since QDragEnterEvent derives from QDragMoveEvent.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (droppedFile(drag->mimeData()).isEmpty()) {
                drag->ignore();
            } else {
                // Naming the copy action tells the source that its file stays in place, even if it
                // proposed a move.
                drag->setDropAction(Qt::CopyAction);
                drag->accept();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = droppedFile(drop->mimeData());
            if (path.isEmpty()) return true;
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The import asks its questions after the drag has ended, not inside the drop.
            QMetaObject::invokeMethod(
                this, [this, path] { Q_EMIT fileDropped(path); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

// An invalid index, as for a row the tree does not hold, leaves the focus alone. Otherwise the
// groups above are opened first so that the node can be seen.
void ContactTree::focusNode(const QModelIndex& index) {
    if (!index.isValid()) return;
    following_ = true;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) view_.expand(up);
    // currentChanged is emitted inside this call, so nodeSelected runs while following_ is still
    // true and does not call locate.
    view_.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    view_.expand(index);
    view_.scrollTo(index);
    following_ = false;
}

void ContactTree::nodeSelected(const QModelIndex& current, const QModelIndex& previous) {
    if (!current.isValid()) return;
    // A node opens when it takes the focus; a sibling that loses it closes again.
    view_.expand(current);
    // Going from group A to group B closes A, as both have the same parent; going from A to a
    // contact inside it leaves A open.
    if (previous.isValid() && previous.parent() == current.parent()) view_.collapse(previous);
    // Only a move that began in the view is passed to the book; one made by focusNode came from
    // there.
    if (!following_) book_.locate(model_->idAt(current));
}

void ContactTree::N9Click() {
    // An error thrown by the book while planning or deleting is shown over the tree instead of
    // leaving the click handler.
    guarded(&view_, [this] {
        const auto row = book_.current();
        if (!row) return;
        // The plan is made before anything is removed, so answering "no" leaves the book
        // untouched.
        const DeletePlan plan = book_.planDeleteCurrent();
        if (plan.needsConfirmation()) {
            const QString question =
                QStringLiteral("Группа «%1» содержит контакты (%2). Удалить её вместе с ними?")
                    .arg(row->name)
                    .arg(plan.contactCount);
            if (!askYesNo(&view_, question)) return;
        }
        book_.deleteCurrent();
    });
}

}  // namespace pelikon
