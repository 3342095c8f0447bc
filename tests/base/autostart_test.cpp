/*
 * Checks how SettingsStore switches autostart through a desktop entry, in a folder of the test's
 * own handed to the store in its options. The tests work from both ends: some switch autostart and
 * read the lines written, others write an entry by hand and ask the store whether it counts as on.
 * The last one makes the folder impossible to create and expects an error that names the entry.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "base/store_error.h"
#include "store_fixture.h"  // also prints QStrings readably

namespace pelikon {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// An autostart folder of the test's own; the entry is the file "pelko.desktop" in it.
class AutostartTest : public ::testing::Test {
  protected:
    // An empty programPath is valid input: the entry then starts the running executable.
    SettingsStore storeFor(const QString& programPath) {
        SettingsStore::Options options;
        options.programPath = programPath;
        options.autostartDir = dir_;
        return SettingsStore(options);
    }

    QString entry() const { return QDir(dir_).filePath(QStringLiteral("pelko.desktop")); }

    // A missing or unreadable entry gives an empty list, so the callers' contains() checks fail
    // without a crash.
    QStringList entryLines() const {
        QFile in(entry());
        if (!in.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(in.readAll()).split(u'\n');
    }

    // A failed ASSERT leaves only this helper, not the calling test. Truncate matters because one
    // test rewrites the entry with texts of varying length.
    void writeEntry(const QByteArray& text) const {
        ASSERT_TRUE(QDir().mkpath(dir_));
        QFile out(entry());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(text), text.size());
    }

    // Must stay declared before dir_, whose initialiser uses it: members are built in declaration
    // order.
    QTemporaryDir temp_;
    // Not there yet: switching autostart creates it.
    QString dir_ = temp_.filePath(QStringLiteral("config/autostart"));
};

TEST_F(AutostartTest, OnWritesAnEntryThatStartsTheProgramByItsQuotedPath) {
    const struct {
        QString program;
        QString exec;
    } cases[] = {
        {R"(/opt/Pelikon SMS/pelko)", R"(Exec="/opt/Pelikon SMS/pelko")"},
        {R"(/opt/100%/pelko)", R"(Exec="/opt/100%%/pelko")"},
        {R"(/home/$USER/pelko)", R"(Exec="/home/\\$USER/pelko")"},
        {R"(/opt/say "hi"/pelko)", R"(Exec="/opt/say \\"hi\\"/pelko")"},
        {R"(/opt/`date`/pelko)", R"(Exec="/opt/\\`date\\`/pelko")"},
        {R"(/opt/back\slash/pelko)", R"(Exec="/opt/back\\\\slash/pelko")"},
        {R"(/opt/Пеликан/pelko)", R"(Exec="/opt/Пеликан/pelko")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        SettingsStore store = storeFor(c.program);
        store.SetAutostart(true);
        EXPECT_TRUE(store.IsAutostartOn());
        const QStringList lines = entryLines();
        EXPECT_EQ(lines.value(0), "[Desktop Entry]");
        for (const QString& line :
             {c.exec, QStringLiteral("Type=Application"), QStringLiteral("Name=Pelikon"),
              QStringLiteral("Hidden=false"), QStringLiteral("X-GNOME-Autostart-enabled=true")}) {
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        }
    }
}

TEST_F(AutostartTest, WithoutAProgramPathTheEntryStartsThisProgram) {
    SettingsStore store = storeFor(QString());
    store.SetAutostart(true);
    // Compared without escaping, so this relies on the test program's own path having no character
    // that needs it.
    EXPECT_TRUE(entryLines().contains(QStringLiteral("Exec=\"") +
                                      QCoreApplication::applicationFilePath() + u'"'));
}

TEST_F(AutostartTest, OffKeepsTheEntryHidden) {
    SettingsStore store = storeFor(QStringLiteral("/opt/pelko"));
    store.SetAutostart(true);
    store.SetAutostart(false);
    EXPECT_TRUE(QFileInfo::exists(entry()));
    EXPECT_TRUE(entryLines().contains("Hidden=true"));
    EXPECT_FALSE(store.IsAutostartOn());

    // Switching on again has to undo Hidden=true in the entry that was kept.
    store.SetAutostart(true);
    EXPECT_TRUE(store.IsAutostartOn());
}

// With no entry autostart is already off, yet switching it off still writes a file: a hidden entry
// in the user's folder also overrides a system-wide one of the same name, which an absent file
// cannot.
TEST_F(AutostartTest, OffWithoutAnEntryWritesAHiddenOne) {
    SettingsStore store = storeFor(QStringLiteral("/opt/pelko"));
    EXPECT_FALSE(store.IsAutostartOn());
    store.SetAutostart(false);
    EXPECT_TRUE(entryLines().contains("Hidden=true"));
    EXPECT_FALSE(store.IsAutostartOn());
}

TEST_F(AutostartTest, OnlyAVisibleEntryWithACommandCountsAsOn) {
    const struct {
        QByteArray text;
        bool on;
    } cases[] = {
        {"[Desktop Entry]\nExec=/opt/pelko\n", true},
        {"# by hand\n[Desktop Entry]\nHidden=false\nExec = /opt/pelko\n", true},
        {"[Desktop Entry]\nExec=/opt/pelko\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=/opt/pelko\nHidden = true\n", false},
        {"[Desktop Entry]\nExec=\n", false},
        {"[Desktop Entry]\nName=Pelikon\n", false},
        // Only the main group decides.
        {"[Desktop Action x]\nHidden=true\n[Desktop Entry]\nExec=/opt/pelko\n", true},
        {"[Desktop Entry]\nName=Pelikon\n[Desktop Action x]\nExec=/opt/pelko\n", false},
    };
    // One store serves all cases, so each answer has to come from the entry as it is now, not from
    // one remembered earlier.
    SettingsStore store = storeFor(QStringLiteral("/opt/pelko"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        writeEntry(c.text);
        EXPECT_EQ(store.IsAutostartOn(), c.on);
    }
}

TEST_F(AutostartTest, UnwritableFolderFailsNamingTheEntry) {
    // A file where the folder belongs stops any writer, even one running as root.
    QFile blocker(dir_);
    // Creates only the parent, leaving the path of dir_ itself free for the blocking file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(dir_).path()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsStore store = storeFor(QStringLiteral("/opt/pelko"));
    // Switching off writes an entry too, so both directions have to fail.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        EXPECT_THAT([&] { store.SetAutostart(on); },
                    ThrowsMessage<StoreError>(HasSubstr(entry().toStdString())));
    }
    // Asking for the state does not throw here: an entry that cannot be reached counts as off.
    EXPECT_FALSE(store.IsAutostartOn());
}

}  // namespace
}  // namespace pelikon
