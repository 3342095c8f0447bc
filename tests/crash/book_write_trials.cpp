// Crash trials of the book's large writes: an import, a group deleted with its contacts.
#include "crash_fixture.h"

namespace pelikon::crash_test {
namespace {

// 2. `pelikon contacts import` of 10,000 rows: the group holds none or all of them, in a group
// made by the import (absent or whole) or in one that was there before (0 or 10,000).
TEST_F(CrashTrials, AnImportKilledLeavesNoneOrAllOfItsRows) {
    constexpr int kRows = 10000;
    const QString target = QStringLiteral("Импорт");
    const auto fileOf = [&](int round) {
        const QString path = home.filePath(QStringLiteral("import-%1.csv").arg(round));
        QByteArray bytes = "Имя;Телефон\r\n";
        for (int i = 0; i < kRows; ++i)
            bytes += QStringLiteral("Клиент %1-%2;%3\r\n")
                         .arg(round)
                         .arg(i)
                         .arg(trialNumber(round, i))
                         .toUtf8();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    };
    const auto numbersOf = [&](int round) {
        QSet<QString> numbers;
        for (int i = 0; i < kRows; ++i) numbers.insert(trialNumber(round, i));
        return numbers;
    };
    // Each group's numbers by name, groups of the same name apart.
    const auto groups = [](const std::vector<ContactRow>& rows) {
        QHash<int, QString> names;
        for (const ContactRow& row : rows)
            if (row.kod == 0) names.insert(row.id, row.name);
        std::multimap<QString, std::pair<int, QSet<QString>>> found;
        QHash<int, QSet<QString>> numbers;
        for (const ContactRow& row : rows)
            if (row.kod != 0) numbers[row.kod].insert(row.tel);
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            found.insert({it.value(), {it.key(), numbers.value(it.key())}});
        return found;
    };
    const auto import = [&](const QString& file, std::optional<microseconds> killAfter,
                            microseconds* took) {
        return run(QStringLiteral(PELIKON_PROGRAM),
                   {QStringLiteral("contacts"), QStringLiteral("import"), file,
                    QStringLiteral("--group"), target, QStringLiteral("--database"), bookPath},
                   {}, killAfter, took);
    };
    const auto renameGroup = [&](int id, const QString& name) {
        ContactBook book;
        book.open(bookPath);
        book.execute(QStringLiteral("UPDATE kontakt SET name = ? WHERE id = ?"), {name, id});
    };
    const auto deleteGroup = [&](int id) {
        ContactBook book;
        book.open(bookPath);
        ASSERT_TRUE(book.locate(id));
        book.deleteCurrent();
    };

    // Imports reported done stay under names of their own: the first one, and the latest. Two
    // run to their end before the kills, so that the run timed (the second) is one on a book of
    // the size the killed ones meet.
    std::map<QString, int> kept;  // name -> round
    microseconds took{};
    for (int round = -1; round <= 0; ++round) {
        const QString file = fileOf(round + 1);
        const Ending first = import(file, std::nullopt, &took);
        ASSERT_EQ(first.status, 0) << first.err.toStdString();
        QFile::remove(file);
        ContactBook book;
        book.open(bookPath);
        const auto found = groups(book.snapshot()->rows());
        ASSERT_EQ(found.count(target), 1u);
        ASSERT_EQ(found.find(target)->second.second, numbersOf(round + 1));
        const QString name = QStringLiteral("Импорт, готовый %1").arg(round + 1);
        kept[name] = round + 1;
        renameGroup(found.find(target)->second.first, name);
    }
    int endedFirst = 0;
    int wholeKilled = 0;
    int round = 2;
    for (; round < trials + 2 && !HasFailure(); ++round) {
        // Every other round the group is there, empty, before the import.
        const bool existing = round % 2 == 1;
        if (existing) {
            ContactBook book;
            book.open(bookPath);
            book.addGroup(target);
        }
        const QString file = fileOf(round);
        const microseconds moment = killMoment(took);
        SCOPED_TRACE(QStringLiteral("kill %1 after %2 µs, group %3")
                         .arg(round)
                         .arg(moment.count())
                         .arg(existing ? "there before" : "made by the import")
                         .toStdString());
        const Ending ending = import(file, moment, nullptr);
        QFile::remove(file);
        if (!ending.killed) {
            ++endedFirst;
            EXPECT_EQ(ending.status, 0) << ending.err.toStdString();
        }
        const bool done = !ending.killed && ending.status == 0;
        ASSERT_TRUE(bookIntact());

        std::vector<ContactRow> rows;
        {
            ContactBook book;
            book.open(bookPath);
            rows = book.snapshot()->rows();
        }
        const auto found = groups(rows);
        ASSERT_LE(found.count(target), 1u) << "the import made a second group";
        const auto group = found.find(target);
        if (existing || done) {
            ASSERT_TRUE(group != found.end()) << "the group is gone";
        }
        if (group != found.end()) {
            const QSet<QString>& numbers = group->second.second;
            if (done || !existing) {
                EXPECT_EQ(numbers, numbersOf(round));  // a new group comes with its rows
            } else {
                EXPECT_TRUE(numbers.isEmpty() || numbers == numbersOf(round))
                    << numbers.size() << " of " << kRows << " rows";
            }
        }
        for (const auto& [name, from] : kept) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_EQ(found.count(name), 1u);
            EXPECT_EQ(found.find(name)->second.second, numbersOf(from));
        }
        expectNoOrphans(rows);
        expectBystanders(rows);
        if (ending.killed && group != found.end() && !group->second.second.isEmpty()) ++wholeKilled;

        // Ready for the next round: a done import is kept as the latest in place of the one
        // before (so the book stays the same size), anything else under the name goes.
        if (group == found.end()) continue;
        if (done) {
            for (auto it = kept.begin(); it != kept.end();) {
                if (it->second == 0) {
                    ++it;
                    continue;
                }
                deleteGroup(found.find(it->first)->second.first);
                it = kept.erase(it);
            }
            const QString name = QStringLiteral("Импорт, готовый %1").arg(round);
            renameGroup(group->second.first, name);
            kept[name] = round;
        } else {
            deleteGroup(group->second.first);
        }
    }
    summary("import", round - 2, took, endedFirst,
            QStringLiteral("%1 killed after the commit, %2 before it")
                .arg(wholeKilled)
                .arg(round - 2 - endedFirst - wholeKilled));
}

// 3. `pelikon contacts delete --group`: the group is gone with every one of its contacts, or
// there with every one of them. A group that survives its kill is the next round's target.
TEST_F(CrashTrials, AGroupDeleteKilledLeavesTheGroupWholeOrGone) {
    constexpr int kContacts = 2000;
    struct Target {
        QString name;
        int id = 0;
        QSet<int> contacts;
    };
    const auto seedGroup = [&](int round) {
        Target target{QStringLiteral("Удаляемая %1").arg(round), 0, {}};
        inBookTransaction(bookPath, [&](QSqlDatabase& db) {
            QSqlQuery insert(db);
            ASSERT_TRUE(
                insert.prepare(QStringLiteral("INSERT INTO kontakt (kod, name, tel)"
                                              " VALUES (?, ?, ?)")));
            insert.addBindValue(0);
            insert.addBindValue(target.name);
            insert.addBindValue(QVariant(QMetaType(QMetaType::QString)));
            ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
            target.id = insert.lastInsertId().toInt();
            for (int i = 0; i < kContacts; ++i) {
                insert.addBindValue(target.id);
                insert.addBindValue(QStringLiteral("Контакт %1-%2").arg(round).arg(i));
                insert.addBindValue(trialNumber(round, i));
                ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
                target.contacts.insert(insert.lastInsertId().toInt());
            }
        });
        return target;
    };
    const auto deleteGroup = [&](const Target& target, std::optional<microseconds> killAfter,
                                 microseconds* took) {
        return run(QStringLiteral(PELIKON_PROGRAM),
                   {QStringLiteral("contacts"), QStringLiteral("delete"), QStringLiteral("--group"),
                    target.name, QStringLiteral("--yes"), QStringLiteral("--database"), bookPath},
                   {}, killAfter, took);
    };
    const auto bookRows = [&] {
        ContactBook book;
        book.open(bookPath);
        return book.snapshot()->rows();
    };

    std::vector<Target> deleted;  // reported done: must stay gone
    microseconds took{};
    {
        const Target first = seedGroup(0);
        const Ending ending = deleteGroup(first, std::nullopt, &took);
        ASSERT_EQ(ending.status, 0) << ending.err.toStdString();
        deleted.push_back(first);
    }
    std::optional<Target> survivor;
    int endedFirst = 0;
    int goneKilled = 0;
    int round = 1;
    for (; round <= trials && !HasFailure(); ++round) {
        const Target target = survivor ? *survivor : seedGroup(round);
        const microseconds moment = killMoment(took);
        SCOPED_TRACE(
            QStringLiteral("kill %1 after %2 µs").arg(round).arg(moment.count()).toStdString());
        const Ending ending = deleteGroup(target, moment, nullptr);
        if (!ending.killed) {
            ++endedFirst;
            EXPECT_EQ(ending.status, 0) << ending.err.toStdString();
        }
        ASSERT_TRUE(bookIntact());

        const std::vector<ContactRow> rows = bookRows();
        QSet<int> ids;
        for (const ContactRow& row : rows) ids.insert(row.id);
        const auto left = [&](const Target& group) {
            int count = 0;
            for (const int id : group.contacts) count += ids.contains(id);
            return count;
        };
        const bool there = ids.contains(target.id);
        EXPECT_EQ(left(target), there ? kContacts : 0) << "group there: " << there;
        if (!ending.killed && ending.status == 0) {
            EXPECT_FALSE(there);
        }
        for (const Target& gone : deleted) {
            SCOPED_TRACE(gone.name.toStdString());
            EXPECT_FALSE(ids.contains(gone.id));
            EXPECT_EQ(left(gone), 0);
        }
        expectNoOrphans(rows);
        expectBystanders(rows);
        if (ending.killed && !there) ++goneKilled;
        if (there) {
            survivor = target;
        } else {
            survivor.reset();
            // Gone with its kill or before it: from now on it stays gone.
            deleted.push_back(target);
        }
    }
    summary("delete", round - 1, took, endedFirst,
            QStringLiteral("%1 killed after the deletion, %2 before it")
                .arg(goneKilled)
                .arg(round - 1 - endedFirst - goneKilled));
}

}  // namespace
}  // namespace pelikon::crash_test
