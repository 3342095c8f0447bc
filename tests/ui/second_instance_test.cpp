// A second start of the program while one runs: it ends at once, without opening a book.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The program, started with its own runtime folder so the test never meets a real instance.
class Program {
  public:
    // Starts the process without waiting for it, so a caller must wait for the start, the end or a
    // file before checking anything.
    Program(const QString& runtimeDir, const QString& database) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(env);
        process_.setProgram(QStringLiteral(PELIKON_PROGRAM));
        process_.setArguments({QStringLiteral("--database"), database});
        process_.start();
    }
    // Ends a program that is still running and waits up to 5 seconds for it to go. Tests declare
    // the temporary folder before their Program, so the process is gone before the folder is
    // removed.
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

// Looks every 50 ms, so a limit of 20000 allows 400 looks. True means the path exists, not that
// the file is completely written.
bool waitForFile(const QString& path, int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 50) {
        if (QFile::exists(path)) return true;
        QThread::msleep(50);
    }
    return false;
}

TEST(SecondInstance, EndsWithoutOpeningItsBook) {
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Neither subfolder is made by the test, so the program has to create the folder along with
    // its book.
    const QString firstBook = dir.filePath(QStringLiteral("first/pelko.lst"));
    const QString secondBook = dir.filePath(QStringLiteral("second/pelko.lst"));

    Program first(runtime, firstBook);
    ASSERT_TRUE(first.process().waitForStarted(10000));
    // The first instance creates its book once it holds the instance lock.
    ASSERT_TRUE(waitForFile(firstBook, 20000)) << "the first instance never opened its book";

    Program second(runtime, secondBook);
    ASSERT_TRUE(second.process().waitForFinished(20000)) << "the second instance kept running";
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_FALSE(QFile::exists(secondBook));
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("second"))).exists());

    // The first one still runs.
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

TEST(SecondInstance, IsRefusedWhateverItsOptions) {
    QTemporaryDir dir;
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    // A runtime folder has to belong to its owner alone. Qt warns on standard error about other
    // permissions, which would break the last check of this test.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString firstBook = dir.filePath(QStringLiteral("pelko.lst"));
    Program first(runtime, firstBook);
    // The book's appearance shows that the first instance is in place; without the wait the second
    // could start first and run as the only one.
    ASSERT_TRUE(waitForFile(firstBook, 20000));

    // A bare QProcess, because Program passes --database on every start.
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(PELIKON_PROGRAM), {QStringLiteral("--no-such-option")});
    ASSERT_TRUE(second.waitForFinished(20000));
    // Success and a silent standard error show that the running instance is noticed before the
    // unknown option is complained about.
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().isEmpty());
}

}  // namespace
