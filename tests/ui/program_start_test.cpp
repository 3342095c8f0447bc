// Starting the program as a process: the command line and the single-instance rule.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

namespace {

enum class Display {
    Offscreen,
    None,  // a session without any: ssh without X forwarding, no platform chosen
};

const char* nameOf(Display display) {
    return display == Display::None ? "no display" : "offscreen";
}

// The program, started with its own runtime folder so the test never meets a real instance.
class Program {
  public:
    Program(const QString& runtimeDir, const QStringList& arguments,
            Display display = Display::Offscreen, const QString& home = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        if (!home.isEmpty()) {
            // The user's settings and data folders, to see what the program leaves there.
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
            env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        }
        if (display == Display::None) {
            for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QString::fromLatin1(name));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        process_.setProcessEnvironment(env);
        process_.setProgram(QStringLiteral(PELIKON_PROGRAM));
        process_.setArguments(arguments);
        process_.start();
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    QProcess& process() { return process_; }

  private:
    QProcess process_;
};

// A runtime folder private to the user, as the desktop session provides it.
QString makeRuntimeDir(const QTemporaryDir& dir) {
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return runtime;
}

QStringList withBook(const QString& path) {
    return {QStringLiteral("--database"), path};
}

bool waitForFile(const QString& path, int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 50) {
        if (QFile::exists(path)) return true;
        QThread::msleep(50);
    }
    return false;
}

// Help and version come before the window system and the single-instance rule: they answer
// without a display, and while another instance runs.
TEST(CommandLine, HelpAndVersionAnswerBeforeAnythingElse) {
    QTemporaryDir dir;
    const QString runtime = makeRuntimeDir(dir);
    struct Case {
        QStringList arguments;
        QString printed;
    };
    const Case cases[] = {
        {{QStringLiteral("--version")}, QStringLiteral("Pelikon 1.0.0.99")},
        {{QStringLiteral("--help")}, QStringLiteral("--database <PATH>")},
        {{QStringLiteral("-h")}, QStringLiteral("--database <PATH>")},
    };
    std::unique_ptr<Program> first;
    for (const bool anotherRuns : {false, true}) {
        if (anotherRuns) {
            const QString book = dir.filePath(QStringLiteral("pelko.lst"));
            first = std::make_unique<Program>(runtime, withBook(book));
            ASSERT_TRUE(first->process().waitForStarted(10000));
            ASSERT_TRUE(waitForFile(book, 20000)) << "the first instance never opened its book";
        }
        for (const Display display : {Display::Offscreen, Display::None}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.arguments.join(u' ').toStdString() + ", " + nameOf(display) +
                             (anotherRuns ? ", another instance runs" : ""));
                Program program(runtime, c.arguments, display);
                ASSERT_TRUE(program.process().waitForFinished(20000));
                EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(program.process().exitCode(), 0);
                EXPECT_TRUE(QString::fromLocal8Bit(program.process().readAllStandardOutput())
                                .contains(c.printed));
                EXPECT_EQ(program.process().readAllStandardError(), QByteArray());
            }
        }
    }
    EXPECT_EQ(first->process().state(), QProcess::Running);
}

TEST(CommandLine, AnUnknownOptionPrintsTheUsageOnStderrAndEndsWithStatus2) {
    QTemporaryDir dir;
    const QString runtime = makeRuntimeDir(dir);
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--no-such-option")},
          QStringList{QStringLiteral("--database")},
          QStringList{QStringLiteral("--database"), dir.filePath(QStringLiteral("pelko.lst")),
                      QStringLiteral("-x")},
          // The demo's own options mean nothing without it, and it keeps its own book.
          QStringList{QStringLiteral("--reset")}, QStringList{QStringLiteral("--self-check")},
          QStringList{QStringLiteral("--demo"), QStringLiteral("--database"),
                      dir.filePath(QStringLiteral("pelko.lst"))}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        Program program(runtime, arguments);
        ASSERT_TRUE(program.process().waitForFinished(20000));
        EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.process().exitCode(), 2);
        EXPECT_TRUE(program.process().readAllStandardOutput().isEmpty());
        const QString printed = QString::fromLocal8Bit(program.process().readAllStandardError());
        EXPECT_TRUE(printed.contains(QStringLiteral("--database <PATH>"))) << printed.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pelko.lst"))));
}

TEST(CommandLine, TheWindowSystemsOwnOptionsAreNoUnknownOptions) {
    QTemporaryDir dir;
    const QString runtime = makeRuntimeDir(dir);
    const QString book = dir.filePath(QStringLiteral("pelko.lst"));
    // -reverse also holds a "v", which must not read as --version.
    Program program(runtime,
                    {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                     QStringLiteral("-reverse"), QStringLiteral("--database"), book},
                    Display::None);
    // The book is opened only once the command line has been accepted.
    EXPECT_TRUE(waitForFile(book, 20000)) << "the program did not start";
}

TEST(SecondInstance, EndsWithoutOpeningItsBook) {
    QTemporaryDir dir;
    const QString runtime = makeRuntimeDir(dir);
    const QString firstBook = dir.filePath(QStringLiteral("first/pelko.lst"));
    const QString secondBook = dir.filePath(QStringLiteral("second/pelko.lst"));

    Program first(runtime, withBook(firstBook));
    ASSERT_TRUE(first.process().waitForStarted(10000));
    // The first instance creates its book once it holds the instance lock.
    ASSERT_TRUE(waitForFile(firstBook, 20000)) << "the first instance never opened its book";

    Program second(runtime, withBook(secondBook));
    ASSERT_TRUE(second.process().waitForFinished(20000)) << "the second instance kept running";
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_FALSE(QFile::exists(secondBook));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("second"))).exists());

    // The first one still runs.
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(SecondInstance, IsRefusedWhateverItsOtherOptions) {
    QTemporaryDir dir;
    const QString runtime = makeRuntimeDir(dir);
    const QString firstBook = dir.filePath(QStringLiteral("pelko.lst"));
    Program first(runtime, withBook(firstBook));
    ASSERT_TRUE(waitForFile(firstBook, 20000));

    // One program per user desktop: a demo does not start beside a real instance either.
    for (const QStringList& arguments : {QStringList{QStringLiteral("--no-such-option")},
                                         withBook(dir.filePath(QStringLiteral("other.lst"))),
                                         QStringList{QStringLiteral("--demo")}}) {
        Program second(runtime, arguments);
        ASSERT_TRUE(second.process().waitForFinished(20000)) << arguments.join(u' ').toStdString();
        EXPECT_EQ(second.process().exitCode(), 0);
        EXPECT_TRUE(second.process().readAllStandardOutput().isEmpty());
        EXPECT_TRUE(second.process().readAllStandardError().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.lst"))));
}

// The files mapped into a running process: its executable and every library it has loaded.
QString mappedFiles(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(maps.readAll());
}

// An ordinary start loads no HTTP server and no emulator, and no TLS library where libcurl, for
// plain HTTP, is built into the program (the system's libcurl brings them); only the demo opens
// the gateway emulator's module, with its HTTP server.
TEST(Start, LoadsNoTlsLibraryAndTheEmulatorOnlyForTheDemo) {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString book = home + QStringLiteral("/data/Orlund/Pelikon/pelko.lst");
    Program program(makeRuntimeDir(dir), {}, Display::Offscreen, home);
    ASSERT_TRUE(program.process().waitForStarted(10000));
    ASSERT_TRUE(waitForFile(book, 20000)) << "the program did not start";
    // Past the start-up timer's tick, which opens the sign-in dialog of a new profile.
    QThread::msleep(1000);
    ASSERT_EQ(program.process().state(), QProcess::Running);
    const QString mapped = mappedFiles(program.process().processId());
    EXPECT_TRUE(mapped.contains(QStringLiteral("libQt6Widgets"))) << mapped.toStdString();
    for (const char* library : {"libcpp-httplib", "pelikon-gateway-emulator"})
        EXPECT_FALSE(mapped.contains(QLatin1String(library))) << library;
#ifdef PELIKON_HTTP_ONLY_CURL
    for (const char* library : {"libcurl", "libssl", "libcrypto", "libgnutls"})
        EXPECT_FALSE(mapped.contains(QLatin1String(library))) << library;
#endif

    QTemporaryDir demoDir;
    const QString demoHome = demoDir.filePath(QStringLiteral("home"));
    Program demo(makeRuntimeDir(demoDir), {QStringLiteral("--demo")}, Display::Offscreen, demoHome);
    ASSERT_TRUE(demo.process().waitForStarted(10000));
    ASSERT_TRUE(waitForFile(demoHome + QStringLiteral("/config/Orlund/pelko-demo.conf"), 20000))
        << "the demo never stored its settings";
    EXPECT_TRUE(mappedFiles(demo.process().processId())
                    .contains(QStringLiteral("pelikon-gateway-emulator")));
}

// The files a profile leaves in the user's folders under `home`.
QStringList filesUnder(const QString& home) {
    QStringList files;
    for (const char* folder : {"config", "data"}) {
        QDirIterator it(home + u'/' + QLatin1String(folder), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = QDir(home).relativeFilePath(it.next());
            // QSettings' short-lived lock beside a file it writes.
            if (!file.endsWith(QStringLiteral(".lock"))) files << file;
        }
    }
    files.sort();
    return files;
}

TEST(Demo, KeepsAProfileOfItsOwnBesideTheRealOne) {
    QTemporaryDir dir;
    const QString runtime = makeRuntimeDir(dir);
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString demoBook = home + QStringLiteral("/data/Orlund/Pelikon/demo/pelko.lst");

    Program demo(runtime, {QStringLiteral("--demo")}, Display::Offscreen, home);
    ASSERT_TRUE(waitForFile(home + QStringLiteral("/config/Orlund/pelko-demo.conf"), 20000))
        << "the demo never stored its settings";
    EXPECT_TRUE(QFile::exists(demoBook));
    for (const QString& file : filesUnder(home)) {
        EXPECT_TRUE(file.startsWith(QStringLiteral("data/Orlund/Pelikon/demo/")) ||
                    file == QStringLiteral("config/Orlund/pelko-demo.conf"))
            << file.toStdString();
    }
}

TEST(Demo, SelfCheckSignsInSendsAndFindsTheHistoryLeavingNothingBehind) {
    QTemporaryDir dir;
    const QString runtime = makeRuntimeDir(dir);
    // Beside a running demo (of the same desktop session): the check keeps out of its way.
    const QString demoHome = dir.filePath(QStringLiteral("demo-home"));
    Program demo(runtime, {QStringLiteral("--demo")}, Display::Offscreen, demoHome);
    ASSERT_TRUE(demo.process().waitForStarted(10000));
    ASSERT_TRUE(waitForFile(demoHome + QStringLiteral("/config/Orlund/pelko-demo.conf"), 20000));

    const QString home = dir.filePath(QStringLiteral("home"));
    Program check(runtime, {QStringLiteral("--demo"), QStringLiteral("--self-check")},
                  Display::None, home);
    ASSERT_TRUE(check.process().waitForFinished(120000));
    const QString out = QString::fromLocal8Bit(check.process().readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(check.process().readAllStandardError());
    EXPECT_EQ(check.process().exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Самопроверка пройдена"))) << out.toStdString();
    EXPECT_EQ(filesUnder(home).join(u' ').toStdString(), "");
    EXPECT_EQ(demo.process().state(), QProcess::Running);
}

}  // namespace
