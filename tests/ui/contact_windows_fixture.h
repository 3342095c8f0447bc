#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <memory>

#include "app/program_windows.h"
#include "contacts/core/contact_book.h"
#include "contacts/core/contact_snapshot.h"
#include "contacts/core/contact_tree_model.h"
#include "contacts/ui/contact_tree.h"
#include "support/box_recorder.h"
#include "support/controls.h"
#include "support/program_harness.h"
#include "support/program_options.h"
#include "support/temp_env.h"

namespace pelikon::test {

// Types `text` into `widget` key by key, any letters (QTest::keyClicks knows only ASCII).
inline void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const Qt::Key key = c.isDigit() && c.unicode() < 128
                                ? Qt::Key(Qt::Key_0 + (c.unicode() - u'0'))
                                : (c == u' ' ? Qt::Key_Space : Qt::Key_unknown);
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

// The program's windows over a real book in a temporary folder, without the start-up sign-in.
class ContactWindowsTest : public ::testing::Test {
  protected:
    void SetUp() override { program_.start(); }

    TForm1& main() { return program_.main(); }
    const ProgramDialogs& dialogs() { return program_.dialogs(); }
    ContactBook& book() { return program_.objects().book; }
    QTreeView& tree() { return *control<QTreeView>(main(), "DTADOTree1"); }
    ContactTreeModel& treeModel() { return *qobject_cast<ContactTreeModel*>(tree().model()); }
    QString bookPath() const { return program_.options().databasePath; }

    int generalGroup() { return book().snapshot()->rows().front().id; }
    // Adds a row as the dialogs do and reopens the cursor; returns the new row's id.
    int addGroup(const QString& name) {
        book().addGroup(name);
        book().reopenContacts();
        return book().snapshot()->rows().back().id;
    }
    int addContact(int group, const QString& name, const QString& tel) {
        book().addContact(group, name, tel);
        book().reopenContacts();
        return book().snapshot()->rows().back().id;
    }
    // From here on, reading the contact table fails as soon as it holds a row named `name`,
    // while inserting into it still works: `kontakt` becomes a view over the real rows (now
    // `kontakt_rows`) that the engine refuses to read past that row ("integer overflow"), and
    // insertions pass through the view to the real rows.
    void breakReadingAt(const QString& name) {
        QString literal = name;
        literal.replace(QLatin1Char('\''), QLatin1String("''"));  // a view takes no parameters
        book().execute(QStringLiteral("ALTER TABLE kontakt RENAME TO kontakt_rows"), {});
        book().execute(QStringLiteral("CREATE VIEW kontakt AS SELECT id, kod, name, tel"
                                      " FROM kontakt_rows WHERE abs(CASE WHEN name = '%1'"
                                      " THEN -9223372036854775807 - 1 ELSE 1 END) > 0")
                           .arg(literal),
                       {});
        book().execute(QStringLiteral("CREATE TRIGGER kontakt_insert INSTEAD OF INSERT ON kontakt"
                                      " BEGIN INSERT INTO kontakt_rows (kod, name, tel)"
                                      " VALUES (NEW.kod, NEW.name, NEW.tel); END"),
                       {});
    }

    // The user selects the row's node in the tree.
    void select(int id) {
        const QModelIndex node = treeModel().indexForId(id);
        ASSERT_TRUE(node.isValid()) << id;
        tree().setCurrentIndex(node);
        ASSERT_EQ(book().current()->id, id);
    }
    // The id of the node the tree has focused.
    int treeFocus() { return treeModel().idAt(tree().currentIndex()); }

    static QRect screen() { return QGuiApplication::primaryScreen()->geometry(); }

    ProgramHarness program_;
    QList<BoxRequest>& boxes_ = program_.boxes();
};

}  // namespace pelikon::test
