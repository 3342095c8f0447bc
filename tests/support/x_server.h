#pragma once

#include <sys/prctl.h>
#include <unistd.h>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

namespace pelikon::test {

// Ties `process` to the test program that starts it: it is sent SIGTERM when the test program
// ends however it ends, also killed by ctest's timeout or by a crash, when no destructor runs.
// Without it a hung or crashed desktop test leaves its X server, window manager and tray host
// running. SIGTERM, not SIGKILL: Xvfb then removes its lock file and socket.
inline void endsWithTest(QProcess& process) {
    const pid_t test = getpid();
    process.setChildProcessModifier([test] {
        // In the child, between fork and exec: only calls safe there.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The test may have ended before the line above: then nobody would send the signal.
        if (::getppid() != test) ::_exit(127);
    });
}

// A private X server for tests of what only a real display shows: window-manager frames and
// placement, the system tray. Xvfb picks a free display number itself (-displayfd) and says it
// once it accepts clients. Programs started on it through start() (a window manager, a tray
// host) end with it; run() runs a short utility such as xwininfo to completion. Everything waits
// for a state, each wait capped only so that a broken setup fails instead of hanging. The server
// and every program started on it end with the test program, also when it is killed.
class XServer {
  public:
    // Generous: a loaded machine may take long to start a server or a client.
    static constexpr int kStartCapMs = 60000;

    XServer() {
        server_.setProgram(QStringLiteral("Xvfb"));
        server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                              QStringLiteral("-screen"), QStringLiteral("0"),
                              QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"),
                              // Without it the server resets whenever its last client leaves,
                              // and a client connecting meanwhile is turned away: a short
                              // utility such as xprop would then keep the window manager out.
                              QStringLiteral("-noreset")});
        // Its complaints go to the test's own log; only the display number is read.
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endsWithTest(server_);
        server_.start();
        if (!server_.waitForStarted(kStartCapMs)) {
            error_ = QStringLiteral("Xvfb did not start: ") + server_.errorString();
            return;
        }
        // The display number, followed by a line break, arrives once clients can connect.
        QByteArray said;
        while (!said.contains('\n')) {
            if (!server_.waitForReadyRead(kStartCapMs)) {
                error_ = QStringLiteral("Xvfb never named its display (see its messages)");
                return;
            }
            said += server_.readAllStandardOutput();
        }
        display_ = QLatin1Char(':') + QString::fromLatin1(said.trimmed());
    }

    ~XServer() {
        // Clients first, so none of them complains about a vanished server.
        for (auto it = clients_.rbegin(); it != clients_.rend(); ++it) stop(**it);
        stop(server_);
    }

    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !display_.isEmpty() && server_.state() == QProcess::Running; }
    // Why the server, or the last client, did not start.
    QString error() const { return error_; }
    // ":N", for DISPLAY.
    QString display() const { return display_; }

    // The test's own environment, with this display.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }

    // Starts a client program on this display; it runs until stop() or the server's end.
    // Null, with error() saying why, when it cannot start.
    QProcess* start(const QString& program, const QStringList& arguments = {}) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProgram(program);
        process->setArguments(arguments);
        // Their messages go to the test's own log.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        endsWithTest(*process);
        process->start();
        if (!process->waitForStarted(kStartCapMs)) {
            error_ = program + QStringLiteral(" did not start: ") + process->errorString();
            return nullptr;
        }
        clients_.push_back(std::move(process));
        return clients_.back().get();
    }

    // Whether a client started here has ended; it needs no event loop to tell.
    static bool ended(QProcess& process) {
        return process.state() == QProcess::NotRunning || process.waitForFinished(0);
    }

    // The clients started here that ended without being stopped, with how they ended: a window
    // manager or tray host that went away explains a window left unframed or an icon undocked.
    QStringList endedClients() const {
        QStringList ended;
        for (const auto& client : clients_) {
            if (stopped_.contains(client.get()) || !XServer::ended(*client)) continue;
            ended << client->program() +
                         (client->exitStatus() == QProcess::CrashExit
                              ? QStringLiteral(" crashed")
                              : QStringLiteral(" ended with status %1").arg(client->exitCode()));
        }
        return ended;
    }

    // Ends a client started here and waits for it to be gone.
    void stop(QProcess& process) {
        stopped_.insert(&process);
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(kStartCapMs)) {
            process.kill();
            process.waitForFinished(kStartCapMs);
        }
    }

    // Runs a short X utility on this display and returns what it printed.
    // What failed shows in the test's log.
    QString run(const QString& program, const QStringList& arguments) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endsWithTest(process);
        process.start(program, arguments);
        if (!process.waitForFinished(kStartCapMs)) {
            std::cerr << program.toStdString() << ": " << process.errorString().toStdString()
                      << '\n';
            process.kill();
            process.waitForFinished();
            return {};
        }
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    // Polls `condition` until it holds, without an event loop (none may run yet); false when
    // it never did within the cap.
    bool waitFor(const std::function<bool()>& condition) const {
        QDeadlineTimer cap(kStartCapMs);
        while (!condition()) {
            if (cap.hasExpired()) return false;
            QThread::msleep(50);
        }
        return true;
    }

    // Whether a window manager runs: an EWMH manager names its check window on the root.
    bool hasWindowManager() const {
        return run(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QStringLiteral("window id #"));
    }

    // The rectangle the X server shows for a window itself, in root coordinates, wherever it
    // has been put (an icon reparented into a tray host, say). Invalid when it is unknown.
    QRect windowRect(unsigned long window) const {
        return absoluteRect(QStringLiteral("0x") + QString::number(window, 16));
    }

    // The rectangle the X server shows for a top-level window with everything around it: the
    // outermost ancestor below the root, which is the window manager's frame when it has one.
    // Invalid when the window is unknown.
    QRect outerRect(unsigned long window) const {
        const QString root =
            windowId(run(QStringLiteral("xwininfo"), {QStringLiteral("-root")}), "Window id");
        QString current = QStringLiteral("0x") + QString::number(window, 16);
        for (;;) {
            const QString parent =
                windowId(run(QStringLiteral("xwininfo"),
                             {QStringLiteral("-children"), QStringLiteral("-id"), current}),
                         "Parent window id");
            if (parent.isEmpty() || root.isEmpty()) return {};
            if (parent == root) break;
            current = parent;
        }
        return absoluteRect(current);
    }

    // The names of all windows inside the windows of class `hostClass` (as WM_CLASS gives it),
    // such as the icons a tray host holds.
    QStringList namesInside(const QString& hostClass) const {
        const QStringList lines =
            run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})
                .split(QLatin1Char('\n'));
        // A window's line: indentation, id, name in quotes (or "(has no name)"), then the
        // WM_CLASS pair in parentheses.
        const QRegularExpression window(QStringLiteral("^(\\s*)0x[0-9a-f]+ (?:\"([^\"]*)\")?"));
        const QRegularExpression windowClass(QStringLiteral("\\(\"[^\"]*\" \"([^\"]*)\"\\)"));
        QStringList names;
        qsizetype hostIndent = -1;
        for (const QString& line : lines) {
            const QRegularExpressionMatch match = window.match(line);
            if (!match.hasMatch()) continue;
            const qsizetype indent = match.capturedLength(1);
            if (hostIndent >= 0 && indent <= hostIndent) hostIndent = -1;
            if (hostIndent >= 0) {
                if (!match.captured(2).isEmpty()) names << match.captured(2);
            } else if (windowClass.match(line).captured(1) == hostClass) {
                hostIndent = indent;
            }
        }
        return names;
    }

  private:
    // The first window id that xwininfo prints after `label`.
    static QString windowId(const QString& info, const char* label) {
        const QRegularExpression line(QString::fromLatin1(label) +
                                      QStringLiteral(":\\s+(0x[0-9a-f]+)"));
        return line.match(info).captured(1);
    }

    QRect absoluteRect(const QString& window) const {
        const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        const auto number = [&info](const char* label) {
            const QRegularExpression line(QString::fromLatin1(label) +
                                          QStringLiteral(":\\s+(-?\\d+)"));
            const QRegularExpressionMatch match = line.match(info);
            return match.hasMatch() ? match.captured(1).toInt() : -1;
        };
        return {number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                number("Height")};
    }

    QProcess server_;
    QString display_;
    QString error_;
    std::vector<std::unique_ptr<QProcess>> clients_;
    QSet<const QProcess*> stopped_;
};

}  // namespace pelikon::test
