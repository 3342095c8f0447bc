// A desktop test that ctest kills at its time limit, or that crashes, takes its X server, window
// manager and tray host with it: nothing it started is left running after the suite.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <optional>

namespace pelikon {
namespace {

// What /proc says of a process: its command name, its parent and its state ('Z' for a zombie).
struct ProcStat {
    QString name;
    qint64 parent = 0;
    char state = 0;
};

std::optional<ProcStat> procStat(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, the last ')' ends it.
    const QByteArray line = file.readAll();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open) return std::nullopt;
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (rest.size() < 2 || rest[0].isEmpty()) return std::nullopt;
    return ProcStat{QString::fromLocal8Bit(line.mid(open + 1, close - open - 1)),
                    rest[1].toLongLong(), rest[0][0]};
}

// The processes whose parent is `parent`, by pid, with their names.
QMap<qint64, QString> childrenOf(qint64 parent) {
    QMap<qint64, QString> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        if (const auto stat = procStat(pid); stat && stat->parent == parent)
            children.insert(pid, stat->name);
    }
    return children;
}

// Gone, or ended and waiting only to be reaped (an orphan whose new parent does not reap).
bool ended(qint64 pid) {
    const auto stat = procStat(pid);
    return !stat || stat->state == 'Z';
}

class DesktopLeftovers : public ::testing::TestWithParam<int> {};

TEST_P(DesktopLeftovers, NothingTheKilledTestStartedStaysRunning) {
    QProcess test;
    test.setProgram(QStringLiteral(PELIKON_DESKTOP_TEST));
    test.setArguments({QStringLiteral("--hang")});
    test.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The crash is sent, not real: no core file for it.
    test.setChildProcessModifier([] {
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    });
    test.start();
    ASSERT_TRUE(test.waitForStarted(60000)) << test.errorString().toStdString();
    QByteArray said;
    while (!said.contains("hanging\n") && test.waitForReadyRead(60000))
        said += test.readAllStandardOutput();
    ASSERT_TRUE(said.contains("hanging\n")) << "the desktop never came up: " << said.constData();

    const QMap<qint64, QString> started = childrenOf(test.processId());
    const QStringList names = started.values();
    for (const char* program : {"Xvfb", "openbox", "trayer"})
        EXPECT_TRUE(names.contains(QLatin1String(program)))
            << program << " is not running under the test: " << names.join(u' ').toStdString();

    ::kill(static_cast<pid_t>(test.processId()), GetParam());
    ASSERT_TRUE(test.waitForFinished(60000));

    QDeadlineTimer cap(30000);
    QStringList left;
    do {
        left.clear();
        for (auto it = started.cbegin(); it != started.cend(); ++it)
            if (!ended(it.key())) left << it.value();
        if (left.isEmpty()) break;
        QThread::msleep(50);
    } while (!cap.hasExpired());
    EXPECT_TRUE(left.isEmpty()) << "still running: " << left.join(u' ').toStdString();
    // Whatever the check found, nothing of this run may outlive it.
    for (auto it = started.cbegin(); it != started.cend(); ++it)
        if (!ended(it.key())) ::kill(static_cast<pid_t>(it.key()), SIGKILL);
}

// SIGKILL is what ctest sends at a test's time limit; SIGSEGV is a crash.
INSTANTIATE_TEST_SUITE_P(TimeLimitAndCrash, DesktopLeftovers, ::testing::Values(SIGKILL, SIGSEGV),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGKILL ? "Killed" : "Crashed");
                         });

}  // namespace
}  // namespace pelikon
