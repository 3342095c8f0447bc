// Crash trials of the settings file.
#include "crash_fixture.h"

namespace pelikon::crash_test {
namespace {

// 5. The settings file, written over and over and killed at random: it is never missing, empty
// or in part, and never older than what was on the disk before.
TEST_F(CrashTrials, TheSettingsFileKilledMidWriteIsOldOrNewNeverInPart) {
    // Why it holds: QSettings never writes the file in place. sync() writes the whole new file
    // beside it (QSaveFile; on Linux a file without a name until it is complete, so a kill
    // leaves no debris) and renames it over the old one, which the file system does in one
    // step: the name holds the old file or the new one. So after every sync the name holds
    // another file.
    {
        const QString folder = home.filePath(QStringLiteral("rename"));
        QSettings file(folder + QStringLiteral("/pelko.conf"), QSettings::IniFormat);
        const auto inode = [&] {
            struct stat info {};
            EXPECT_EQ(::stat(QFile::encodeName(file.fileName()).constData(), &info), 0);
            return info.st_ino;
        };
        QDir().mkpath(folder);
        file.setValue(QStringLiteral("key"), 1);
        file.sync();
        const auto before = inode();
        file.setValue(QStringLiteral("key"), 2);
        file.sync();
        EXPECT_NE(inode(), before) << "QSettings rewrote the file in place";
    }

    const QString folder = home.filePath(QStringLiteral("settings"));
    const QString path = folder + QStringLiteral("/Orlund/pelko.conf");
    constexpr int kRounds = 40;
    const auto write = [&](std::optional<microseconds> killAfter, microseconds* took) {
        return run(QStringLiteral(PELIKON_SETTINGS_WRITER), {folder, QString::number(kRounds)}, {},
                   killAfter, took);
    };
    int checks = 0;
    // The round of the batch and of the warning the store wrote; nothing (and a failure) when
    // the file is not whole.
    struct OnDisk {
        int batch = 0;
        int warning = 0;
    };
    const auto onDisk = [&]() -> std::optional<OnDisk> {
        // Read through a copy under a name of its own: QSettings caches a file by name and
        // would not see a new one of the same size written within the same millisecond.
        const QString copy = home.filePath(QStringLiteral("check-%1.conf").arg(++checks));
        EXPECT_GT(QFileInfo(path).size(), 0) << "the settings file is missing or empty";
        if (!QFile::copy(path, copy)) return std::nullopt;
        OnDisk found;
        {
            const QSettings file(copy, QSettings::IniFormat);
            EXPECT_EQ(file.status(), QSettings::NoError);
            for (int key = 0; key < crash::kBatchKeys; ++key) {
                const std::optional<int> round =
                    crash::roundOf(file.value(crash::batchKey(key)).toString(), key);
                EXPECT_TRUE(round) << "key " << key << " missing or cut";
                if (!round) return std::nullopt;
                if (key == 0) found.batch = *round;
                EXPECT_EQ(*round, found.batch) << "keys of two rounds";
            }
            found.warning = file.value(settings::kLowBalance.name).toString().toInt();
        }
        QFile::remove(copy);
        // The store writes a round's warning after its batch; a run killed between the two
        // leaves the warning a round behind, and the next run goes on from the batch's round.
        EXPECT_LE(found.warning, found.batch);
        return found;
    };

    microseconds took{};
    const Ending first = write(std::nullopt, &took);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    std::optional<OnDisk> seen = onDisk();
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->batch, kRounds);
    ASSERT_EQ(seen->warning, kRounds);
    int endedFirst = 0;
    int movedOn = 0;
    int emptyLocks = 0;
    int round = 1;
    for (; round <= trials && !HasFailure(); ++round) {
        const microseconds moment = killMoment(took);
        SCOPED_TRACE(
            QStringLiteral("kill %1 after %2 µs").arg(round).arg(moment.count()).toStdString());
        const OnDisk before = *seen;
        const Ending ending = write(moment, nullptr);
        if (!ending.killed) {
            ++endedFirst;
            EXPECT_EQ(ending.status, 0) << ending.err.toStdString();
        }
        seen = onDisk();
        ASSERT_TRUE(seen);
        // A kill between QLockFile's creation of the lock file and its writing of the process id
        // leaves it empty, and QLockFile takes an empty lock for a live one until it is 30 s
        // old. The next save removes it once it is 0.2 s old and no live process holds it; a
        // kill that comes while that save waits finds it again. Counted, and left to the saves.
        if (QFileInfo lock(path + QStringLiteral(".lock")); lock.exists() && lock.size() == 0)
            ++emptyLocks;
        // Nothing on the disk is lost to a kill; a run reported done left its last round whole.
        EXPECT_GE(seen->batch, before.batch);
        EXPECT_GE(seen->warning, before.warning);
        if (ending.killed && seen->batch > before.batch) ++movedOn;
        if (!ending.killed && ending.status == 0) {
            EXPECT_EQ(seen->batch, before.batch + kRounds);
            EXPECT_EQ(seen->warning, seen->batch);
        }
    }
    summary("settings", round - 1, took, endedFirst,
            QStringLiteral("%1 killed after rounds of their own reached the disk; %2 kills "
                           "found an empty lock file, which the next save removes within "
                           "0.2 s once no one holds it")
                .arg(movedOn)
                .arg(emptyLocks));
}

}  // namespace
}  // namespace pelikon::crash_test
