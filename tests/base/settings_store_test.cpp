/*
 * Exercises SettingsStore against a real settings file: values written through the store are
 * checked in the file's text, and files written by hand are read back through the store. The tests
 * separate two outcomes: a missing value or a malformed number gives the caller's default, while a
 * value that is not text, or a file that cannot be read or written, raises StoreError. The last
 * test calls removeDeadLockFile directly on lock files in several states, then saves through the
 * store over an abandoned one.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDateTime>
#include <QLockFile>
#include <climits>
#include <functional>
#include <thread>

#include "base/dead_lock_file.h"
#include "base/store_error.h"
#include "pelikon/build_config.h"
#include "store_fixture.h"

namespace pelikon::test {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;
using SettingsStoreTest = StoreFixture;

// The lines of the settings file, to see exactly what text a value was stored as.
QList<QByteArray> lines(const QByteArray& bytes) {
    // Whole lines are compared, so "Width=322" does not match "Width=3220"; escapes stay as they
    // are in the file.
    return bytes.split('\n');
}

TEST_F(SettingsStoreTest, EmptyStoreGivesTheCallersDefaultsAndCreatesNothing) {
    const QString serviceUrl = QString::fromUtf8(build::kServiceUrl);
    EXPECT_EQ(store_.ReadInteger(section_, "Width", 322), 322);
    EXPECT_EQ(store_.ReadInteger(section_, "Height", 248), 248);
    EXPECT_EQ(store_.ReadInteger(section_, "ot", 1), 1);
    EXPECT_FALSE(store_.ReadBool(section_, "enter", false));
    EXPECT_TRUE(store_.ReadBool(section_, "update", true));
    EXPECT_EQ(store_.ReadString(section_, "login", ""), "");
    EXPECT_EQ(store_.ReadSecret(section_, "pasw", ""), "");
    EXPECT_EQ(store_.ReadString(section_, "web", serviceUrl), serviceUrl);
    // Has to come after the reads, as it shows that none of them created the file.
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(SettingsStoreTest, NumbersAndBooleansAreStoredAsDecimalText) {
    const struct {
        int value;
        QByteArray line;
    } integers[] = {
        {322, "Width=322"},
        {-1, "Width=-1"},
        {0, "Width=0"},
        {INT_MAX, "Width=2147483647"},
        {INT_MIN, "Width=-2147483648"},
    };
    for (const auto& c : integers) {
        SCOPED_TRACE(c.line.toStdString());
        store_.WriteInteger(section_, "Width", c.value);
        EXPECT_TRUE(lines(fileBytes()).contains(c.line));
        // For the first case the default equals the value, so there only the line check above
        // proves that it was stored.
        EXPECT_EQ(store_.ReadInteger(section_, "Width", 322), c.value);
    }

    const struct {
        bool value;
        QByteArray line;
    } booleans[] = {{true, "enter=1"}, {false, "enter=0"}};
    for (const auto& c : booleans) {
        SCOPED_TRACE(c.line.toStdString());
        store_.WriteBool(section_, "enter", c.value);
        EXPECT_TRUE(lines(fileBytes()).contains(c.line));
        // The default is the opposite of the expected value, so a read that fell back on it would
        // fail.
        EXPECT_EQ(store_.ReadBool(section_, "enter", !c.value), c.value);
    }
}

TEST_F(SettingsStoreTest, IntegersAreReadFromStrictlyDecimalText) {
    // An optional sign and ASCII digits are accepted, within the range of int; anything else gives
    // the default. Leading zeros do not mean octal ("007" is 7), and 2147483648, one past INT_MAX,
    // gives 322 and does not wrap to a negative number.
    const struct {
        QString text;
        int expected;  // 322 is the caller's default
    } cases[] = {
        {"17", 17},
        {"+17", 17},
        {"-17", -17},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"abc", 322},
        {"", 322},
        {"12abc", 322},
        {"99999999999", 322},
        {"2147483648", 322},
        {" 12", 322},
        {"12 ", 322},
        {"0x10", 322},
        {"1.5", 322},
        {"+", 322},
        {"٣", 322},  // a digit, but not a decimal ASCII one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Written as text, since WriteInteger could not produce the malformed cases.
        store_.WriteString(section_, "Width", c.text);
        EXPECT_EQ(store_.ReadInteger(section_, "Width", 322), c.expected);
    }
}

TEST_F(SettingsStoreTest, BooleansAreAnyNonZeroNumber) {
    // Each text is read with both defaults to tell a parsed value from a fallback: "2" is true
    // with either, while "abc" and the empty text just return the default given.
    const struct {
        QString text;
        bool ifDefaultFalse;
        bool ifDefaultTrue;
    } cases[] = {
        {"1", true, true},   {"2", true, true},    {"-1", true, true},
        {"0", false, false}, {"abc", false, true}, {"", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        store_.WriteString(section_, "enter", c.text);
        EXPECT_EQ(store_.ReadBool(section_, "enter", false), c.ifDefaultFalse);
        EXPECT_EQ(store_.ReadBool(section_, "enter", true), c.ifDefaultTrue);
    }
}

TEST_F(SettingsStoreTest, TextIsStoredAndReadExactlyAsGiven) {
    // Most of these mean something to the INI format: quotes, commas that separate list items,
    // comment signs, a leading @ for serialised types, backslash escapes and line breaks.
    const QString texts[] = {
        QStringLiteral("say \"hi\""),
        QStringLiteral("a, b"),
        QStringLiteral("x=y"),
        QStringLiteral("#not a comment"),
        QStringLiteral(";not a comment"),
        QStringLiteral("@Variant(looks special)"),
        QStringLiteral("Пеликан, привет"),
        QStringLiteral("  blanks around  "),
        QStringLiteral("back\\slash"),
        QStringLiteral("two\nlines"),
        QStringLiteral(""),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        store_.WriteString(section_, "login", text);
        EXPECT_EQ(store_.ReadString(section_, "login", "default"), text);
        // The stored value has to be a single string: "a, b" kept as a two-item list would not
        // compare equal.
        EXPECT_EQ(rawValue("login"), QVariant(text));
    }
}

TEST_F(SettingsStoreTest, EveryReadSeesTheFileAsItIsNow) {
    store_.WriteString(section_, "login", "before@example.org");
    writeFile("[General]\nlogin=changed.outside@example.org\n");
    EXPECT_EQ(store_.ReadString(section_, "login", ""), "changed.outside@example.org");
}

TEST_F(SettingsStoreTest, OnlyTheSectionItselfIsRead) {
    // QSettings would otherwise fall back on the organisation's common file.
    QFile common(QDir(settings_.path()).filePath("Orlund.conf"));
    ASSERT_TRUE(common.open(QIODevice::WriteOnly));
    common.write("[General]\nlogin=common@example.org\n");
    common.close();
    EXPECT_EQ(store_.ReadString(section_, "login", "default"), "default");
}

TEST_F(SettingsStoreTest, UnwritableStoreFailsNamingTheValueAndTheFile) {
    // A folder where the file belongs stops any writer, even one running as root.
    ASSERT_TRUE(QDir().mkpath(file()));
    // The lambdas take the name as an argument, so the same name is used for the write and looked
    // for in the message, between « and ».
    const struct {
        QString name;
        std::function<void(SettingsStore&, const QString&)> write;
    } writes[] = {
        {"login", [this](SettingsStore& s, const QString& n) { s.WriteString(section_, n, "a"); }},
        {"Width", [this](SettingsStore& s, const QString& n) { s.WriteInteger(section_, n, 5); }},
        {"enter", [this](SettingsStore& s, const QString& n) { s.WriteBool(section_, n, true); }},
    };
    for (const auto& c : writes) {
        SCOPED_TRACE(c.name.toStdString());
        // ThrowsMessage needs something to call, so the write is wrapped in a lambda that the
        // matcher runs.
        EXPECT_THAT([&] { c.write(store_, c.name); },
                    ThrowsMessage<StoreError>(AllOf(HasSubstr((u'«' + c.name + u'»').toStdString()),
                                                    HasSubstr(file().toStdString()))));
    }
    // Nor can it be read: that is not a missing value.
    EXPECT_THROW(store_.ReadString(section_, "login", ""), StoreError);
}

TEST_F(SettingsStoreTest, ValueThatIsNotTextFailsNamingIt) {
    // An unquoted list and Qt's own serialised types are not text of ours.
    writeFile(
        "[General]\n"
        "login=a, b\n"
        "Width=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n"
        "enter=@Invalid()\n"
        "web=http://fine.example\n");
    const struct {
        QString name;
        std::function<void(const QString&)> read;
    } reads[] = {
        {"login", [this](const QString& n) { store_.ReadString(section_, n, ""); }},
        {"Width", [this](const QString& n) { store_.ReadInteger(section_, n, 322); }},
        {"enter", [this](const QString& n) { store_.ReadBool(section_, n, false); }},
    };
    for (const auto& c : reads) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_THAT([&] { c.read(c.name); },
                    ThrowsMessage<StoreError>(HasSubstr((u'«' + c.name + u'»').toStdString())));
    }
    // The other values are unharmed, and rewriting a bad value mends it.
    EXPECT_EQ(store_.ReadString(section_, "web", ""), "http://fine.example");
    // The same characters that failed above now read back, because the store writes them as one
    // text and not as a bare list.
    store_.WriteString(section_, "login", "a, b");
    EXPECT_EQ(store_.ReadString(section_, "login", ""), "a, b");
}

TEST_F(SettingsStoreTest, DamagedFileFailsEveryOperationUntilItChanges) {
    // The section header lacks its closing bracket, which makes the file malformed.
    const QByteArray damaged = "[General\nlogin=someone@example.org\n";
    writeFile(damaged);
    // The second read must fail as well: a damaged file must not pass for an empty one once the
    // error has been reported.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_THAT([&] { store_.ReadString(section_, "login", ""); },
                    ThrowsMessage<StoreError>(HasSubstr(file().toStdString())));
    }
    EXPECT_THROW(store_.WriteString(section_, "login", "other@example.org"), StoreError);
    // The refused write left every byte in place, so the contents can still be mended by hand.
    EXPECT_EQ(fileBytes(), damaged);

    // Another size: like QSettings, the store tells a changed file by its size and time.
    writeFile("[General]\nlogin=mended.by.hand@example.org\n");
    EXPECT_EQ(store_.ReadString(section_, "login", ""), "mended.by.hand@example.org");
}

// A save killed between making its lock file and writing its name into it leaves the file
// empty; the next save must not wait QLockFile's 30 s stale time for it, nor ever take a lock
// a live process holds.
TEST_F(SettingsStoreTest, ALockFileLeftByAKilledSaveIsRemovedOnlyWhenNoOneHoldsIt) {
    // Nothing has been saved yet, so the folder for the lock file may not exist.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file()).path()));
    const QString lockPath = file() + QStringLiteral(".lock");
    // Old enough to count as left behind, yet far below the 30 s after which QLockFile itself
    // would call the lock stale.
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-5);
    const auto age = [&](const QDateTime& when) {
        QFile lock(lockPath);
        // ReadWrite keeps the contents; WriteOnly alone would truncate what a QLockFile had
        // written.
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_TRUE(lock.setFileTime(when, QFileDevice::FileModificationTime));
    };
    const auto emptyFile = [&] {
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    };

    // Its maker, a live process between making the file and locking it: it locks it a moment
    // later, as QLockFile does right after making it.
    const auto lockedSoon = [&] {
        // The thread uses the enclosing variables by reference, so it has to be joined before they
        // go. A flock belongs to the open file description, so this lock conflicts with another
        // descriptor even within one process.
        return std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) ::flock(fd, LOCK_EX);
            // Holds the lock long enough for the check running in the main thread to meet it.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (fd >= 0) ::close(fd);
        });
    };
    enum class Holder { None, QLockFile, MakerLocksSoon };
    struct Case {
        const char* what;
        Holder holder;
        bool old;
        bool removed;
    };
    // Only a holder saves the file. Age does not decide: a fresh file nobody locks is removed too,
    // and an old one that is held stays.
    const Case cases[] = {
        {"left by a killed process", Holder::None, true, true},
        {"made a moment ago and never locked", Holder::None, false, true},
        {"made a moment ago, locked by its maker meanwhile", Holder::MakerLocksSoon, false, false},
        {"held by a live process", Holder::QLockFile, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Constructing it does not touch the file; only tryLock does.
        QLockFile holder(lockPath);
        if (c.holder == Holder::QLockFile)
            ASSERT_TRUE(holder.tryLock(0));
        else
            emptyFile();
        // Comes after the file is made, as writing to it would reset its time.
        age(c.old ? earlier : QDateTime::currentDateTime());
        std::thread maker;
        if (c.holder == Holder::MakerLocksSoon) maker = lockedSoon();
        // In the maker's case the lock appears only after about 50 ms, so a fresh file must not be
        // removed on the first look.
        EXPECT_EQ(removeDeadLockFile(lockPath), c.removed);
        EXPECT_EQ(QFileInfo::exists(lockPath), !c.removed);
        // Destroying a thread that is still joinable ends the program; joining also ensures the
        // lock is released before the next case.
        if (maker.joinable()) maker.join();
        if (c.holder == Holder::QLockFile) holder.unlock();
        // Clears what a kept case leaves, so the next one starts without a file; after unlock()
        // there may be nothing to remove.
        QFile::remove(lockPath);
    }

    // A save after a killed one: the value is written and no lock is left.
    emptyFile();
    age(earlier);
    store_.WriteString(section_, "login", "shop@example.ru");
    EXPECT_EQ(store_.ReadString(section_, "login", ""), "shop@example.ru");
    // Neither the abandoned lock nor the one taken for this save may remain.
    EXPECT_FALSE(QFileInfo::exists(lockPath));
}

}  // namespace
}  // namespace pelikon::test
