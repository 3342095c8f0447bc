/*
 * Checks the tree built over the contact book: rows hang under the row their kod names, with 0 for
 * the top level, and a node's children load when fetched. The fixture fills a book and puts a
 * model over it before each test. The tests then move the book's cursor or reopen its contacts and
 * look at the answer in the model: a reset, newly loaded levels, or currentNodeChanged with the
 * node to focus. Rows that cannot be reached from a root are covered last, reported through
 * parentMissing.
 */
#include "contacts/core/contact_tree_model.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QPixmap>
#include <QSignalSpy>

#include "book_fixture.h"
#include "contacts/core/contact_book.h"

namespace pelikon {
namespace {

using test::BookTest;

// The pixmap is filled so that the icon is a real one with its own cache key, which is how the
// tests tell folder from card.
QIcon solidIcon(Qt::GlobalColor color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A book with groups and contacts interleaved as a user adds them, and a tree over it.
class ContactTree : public BookTest {
  protected:
    // The order of the calls is the table order the tests count on. After the general group come
    // Семья, Мама, the work group, Начальник, Папа, Пустая and Папа (рабочий), so Начальник is
    // record 5.
    void SetUp() override {
        BookTest::SetUp();
        family = add(0, QStringLiteral("Семья"));
        mom = add(family, QStringLiteral("Мама"), QStringLiteral("79000000001"));
        work = add(0, QStringLiteral("\"Рога & копыта\" 'ООО'"));
        boss = add(work, QStringLiteral("Начальник"), QStringLiteral("79000000002"));
        dad = add(family, QStringLiteral("Папа"), QStringLiteral("79000000003"));
        empty = add(0, QStringLiteral("Пустая"));
        // The parent here is a contact, not a group, which gives the tree a third level.
        dadsWork = add(dad, QStringLiteral("Папа (рабочий)"), QStringLiteral("79000000004"));
        book.reopenContacts();
        // Created once the book holds its rows, so the tests start from a tree with nothing
        // fetched below the roots.
        model = std::make_unique<ContactTreeModel>(book);
        model->setIcons(folder, card);
    }

    // Lists what is loaded at this level: a node not yet fetched has a row count of 0 and gives an
    // empty list, even if the book holds children for it.
    QStringList captions(const QModelIndex& parent = {}) const {
        QStringList result;
        for (int r = 0; r < model->rowCount(parent); ++r)
            result << model->data(model->index(r, 0, parent)).toString();
        return result;
    }
    // Looks the root up again on each call, because a reset makes earlier indexes invalid. An id
    // that is not among the roots gives an invalid index.
    QModelIndex root(int id) const {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->idAt(model->index(r, 0)) == id) return model->index(r, 0);
        return {};
    }
    // Copies of one QIcon share a cache key, so comparing keys tells which of the two icons was
    // handed out without comparing pixels.
    qint64 iconKey(const QModelIndex& index) const {
        return qvariant_cast<QIcon>(model->data(index, Qt::DecorationRole)).cacheKey();
    }

    int family = 0, mom = 0, work = 0, boss = 0, dad = 0, empty = 0, dadsWork = 0;
    // The icons are made with the fixture object, when a test starts, because a QPixmap needs the
    // QGuiApplication to exist already.
    QIcon folder = solidIcon(Qt::yellow);
    QIcon card = solidIcon(Qt::blue);
    // As a member of the derived class it is destroyed before BookTest's own members.
    std::unique_ptr<ContactTreeModel> model;
};

TEST_F(ContactTree, RootsAreTheGroupsInTableOrderWithTheirNamesAsStored) {
    EXPECT_EQ(model->columnCount(), 1);
    EXPECT_EQ(captions(), (QStringList{"Общая", "Семья", "\"Рога & копыта\" 'ООО'", "Пустая"}));
    const QModelIndex first = model->index(0, 0);
    EXPECT_EQ(model->idAt(first), generalGroup());
    // The exact set of flags is compared, so an added one such as editable or draggable fails here
    // too.
    EXPECT_EQ(model->flags(first), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The invalid index stands for the invisible root and answers 0, the same number top-level
    // rows carry in kod.
    EXPECT_EQ(model->idAt({}), 0);
}

// A Qt message handler is a plain function pointer, so the lambda installed below can capture
// nothing. It reaches the list through this function's static instead, which must be cleared
// before use.
QStringList& modelWarnings() {
    static QStringList list;
    return list;
}

TEST_F(ContactTree, PassesQtsModelChecksWhileFullyLoadedAndFollowingTheCursor) {
    modelWarnings().clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            // Debug and info messages are dropped; warnings and anything graver count as failures.
            if (type != QtDebugMsg && type != QtInfoMsg) modelWarnings() << text;
        });
    {
        // The checker walks the whole tree, fetching every level on its way.
        QAbstractItemModelTester tester(model.get(),
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        // The tester has already fetched this level, so nothing is left to load.
        EXPECT_FALSE(model->canFetchMore(root(family)));
        for (const ContactRow& row : book.snapshot()->rows()) {
            ASSERT_TRUE(book.locate(row.id));
            const QModelIndex node = model->indexForId(row.id);
            EXPECT_EQ(model->idAt(node), row.id);
            EXPECT_EQ(model->data(node).toString(), row.name);
            // Going from the node to its parent and back by row number must give the same index,
            // which ties parent, row and index together.
            EXPECT_EQ(model->index(node.row(), 0, node.parent()), node);
        }
    }
    // The tester's block has closed by now, so what it reported while the cursor moved is in the
    // list.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(modelWarnings().isEmpty()) << modelWarnings().join('\n').toStdString();
}

TEST_F(ContactTree, ChildrenAreKnownBeforeLoadingAndLoadOnceInTableOrder) {
    const struct {
        int group;
        QStringList children;
    } cases[] = {
        {family, {"Мама", "Папа"}},
        {work, {"Начальник"}},
        {empty, {}},
        {generalGroup(), {}},
    };
    for (const auto& c : cases) {
        const QModelIndex node = root(c.group);
        SCOPED_TRACE(model->data(node).toString().toStdString());
        EXPECT_EQ(model->hasChildren(node), !c.children.isEmpty());
        // Before the fetch a group with contacts says it has children yet counts 0 rows: a view
        // can draw the expander without loading them.
        EXPECT_EQ(model->rowCount(node), 0);
        EXPECT_EQ(model->canFetchMore(node), !c.children.isEmpty());
        // The icon follows the children and not the kind of row, so a group without contacts shows
        // the card.
        EXPECT_EQ(iconKey(node), (c.children.isEmpty() ? card : folder).cacheKey());

        // Also called for the empty groups, where it must add nothing.
        model->fetchMore(node);
        EXPECT_EQ(captions(node), c.children);
        EXPECT_FALSE(model->canFetchMore(node));
        for (int r = 0; r < model->rowCount(node); ++r)
            EXPECT_EQ(model->parent(model->index(r, 0, node)), node);
    }
    // One level deeper: a row under a contact makes that contact a folder.
    const QModelIndex dadNode = model->index(1, 0, root(family));
    // Папа is row 1 of Семья, which the loop above has already fetched; without that the index
    // would be invalid.
    EXPECT_EQ(model->idAt(dadNode), dad);
    EXPECT_EQ(iconKey(dadNode), folder.cacheKey());
    EXPECT_EQ(iconKey(model->index(0, 0, root(family))), card.cacheKey());
    model->fetchMore(dadNode);
    EXPECT_EQ(captions(dadNode), QStringList{"Папа (рабочий)"});
}

TEST_F(ContactTree, AnEmptyGroupTurnsIntoAFolderOnceItGetsAContact) {
    EXPECT_EQ(iconKey(root(empty)), card.cacheKey());
    QSignalSpy resets(model.get(), &QAbstractItemModel::modelReset);

    // Written straight to the table, past the book's cursor, so the model still shows the card
    // until the contacts are reopened.
    book.execute(QStringLiteral("INSERT INTO kontakt (kod, name, tel) VALUES (?, ?, ?)"),
                 {empty, QStringLiteral("Новый"), QStringLiteral("79000000009")});
    EXPECT_EQ(iconKey(root(empty)), card.cacheKey());
    book.reopenContacts();

    EXPECT_EQ(resets.count(), 1);
    // The root is looked up anew, since the reset dropped the old nodes.
    EXPECT_EQ(iconKey(root(empty)), folder.cacheKey());
    EXPECT_TRUE(model->hasChildren(root(empty)));
}

TEST_F(ContactTree, FollowingTheCurrentRowLoadsItsAncestorsFromTheRootDown) {
    QSignalSpy focus(model.get(), &ContactTreeModel::currentNodeChanged);
    ASSERT_TRUE(book.locate(dadsWork));

    // One signal for the whole move, although two levels had to be loaded on the way: Семья, then
    // Папа.
    ASSERT_EQ(focus.count(), 1);
    const QModelIndex node = focus.at(0).at(0).value<QModelIndex>();
    ASSERT_TRUE(node.isValid());
    EXPECT_EQ(model->idAt(node), dadsWork);
    EXPECT_EQ(model->idAt(node.parent()), dad);
    EXPECT_EQ(model->idAt(node.parent().parent()), family);
    EXPECT_FALSE(node.parent().parent().parent().isValid());
    EXPECT_EQ(captions(root(family)), (QStringList{"Мама", "Папа"}));
    // Only the path was loaded.
    EXPECT_TRUE(model->canFetchMore(root(work)));
    EXPECT_EQ(model->indexForId(dadsWork), node);
}

TEST_F(ContactTree, ReopeningRebuildsTheTreeAndFocusesTheFirstRow) {
    // Loads Семья and takes the cursor off the first row, so that the checks after reopening would
    // fail if the old tree or position survived.
    ASSERT_TRUE(book.locate(mom));
    QSignalSpy focus(model.get(), &ContactTreeModel::currentNodeChanged);
    QSignalSpy aboutToReset(model.get(), &QAbstractItemModel::modelAboutToBeReset);

    book.reopenContacts();
    EXPECT_EQ(aboutToReset.count(), 1);
    // The rebuilt tree is unloaded again below its roots.
    EXPECT_EQ(model->rowCount(root(family)), 0);
    ASSERT_EQ(focus.count(), 1);
    EXPECT_EQ(focus.at(0).at(0).value<QModelIndex>(), model->index(0, 0));
}

TEST_F(ContactTree, SelectingTheFocusedNodeDoesNotEchoBackAndForth) {
    // What the view does: a focused node becomes the selection, and a selection locates its row.
    int focused = 0;
    QObject::connect(
        model.get(), &ContactTreeModel::currentNodeChanged, [&](const QModelIndex& index) {
            ++focused;
            // A failed ASSERT returns from this lambda before locate is called, so an endless
            // exchange ends at the tenth round.
            ASSERT_LT(focused, 10) << "the book and the tree keep answering each other";
            book.locate(model->idAt(index));
        });
    int moved = 0;
    QObject::connect(&book, &ContactBook::currentChanged, [&] { ++moved; });

    // Record 5 is Начальник. The move focuses its node, the handler locates the row the cursor is
    // already on, and that must announce nothing more: both counts stay at 1.
    book.moveTo(5);
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(moved, 1);
    EXPECT_EQ(book.current()->id, boss);
}

TEST_F(ContactTree, ARowThatCannotBePlacedIsReportedWithoutHangingOrCrashing) {
    // Only a damaged or hand-edited file holds such rows.
    const int orphan = add(9999, QStringLiteral("Сирота"), QStringLiteral("1"));
    const int selfParent = add(0, QStringLiteral("Сам себе родитель"));
    const int ringA = add(0, QStringLiteral("Кольцо А"));
    const int ringB = add(ringA, QStringLiteral("Кольцо Б"));
    const int underRing = add(ringB, QStringLiteral("Под кольцом"));
    // The parent links are bent after the rows exist, because a ring cannot be added in order: А
    // is made first, then Б under it, and А is then moved under Б.
    book.execute(QStringLiteral("UPDATE kontakt SET kod = id WHERE id = ?"), {selfParent});
    book.execute(QStringLiteral("UPDATE kontakt SET kod = ? WHERE id = ?"), {ringB, ringA});
    book.reopenContacts();

    // The number reported is the first one on the climb that has no row or was already met. From
    // Под кольцом the climb goes Б, А and back to Б, so Б is reported; from А it goes Б and back
    // to А.
    const struct {
        int id;
        int missing;
    } cases[] = {
        {orphan, 9999},
        {selfParent, selfParent},
        {ringA, ringA},
        {underRing, ringB},
    };
    QSignalSpy missing(model.get(), &ContactTreeModel::parentMissing);
    QSignalSpy focus(model.get(), &ContactTreeModel::currentNodeChanged);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Both spies are emptied so that the counts of 1 below belong to this row alone.
        missing.clear();
        focus.clear();
        ASSERT_TRUE(book.locate(c.id));
        ASSERT_EQ(missing.count(), 1);
        EXPECT_EQ(missing.at(0), (QVariantList{QStringLiteral("id"), QString::number(c.missing)}));
        ASSERT_EQ(focus.count(), 1);
        // The focus signal still comes, with an invalid index, so a view is told that no node
        // matches the cursor.
        EXPECT_FALSE(focus.at(0).at(0).value<QModelIndex>().isValid());
    }
    // The rest of the tree is still whole.
    EXPECT_EQ(model->idAt(model->indexForId(dadsWork)), dadsWork);
}

}  // namespace
}  // namespace pelikon
