// Pelikon's start beside a plain Qt window (minimal_window.cpp), on a private X server, the two
// started in turns. For each start: the time from exec to the program's first top-level window
// mapped on the display, and, after 2 s of idling, its resident and private memory
// (/proc/PID/smaps_rollup). Prints the medians and the ratios Pelikon / minimal. The time and
// the resident memory are held to 1.3; the private part of the memory is shown beside them: in
// a bench where no other process maps SQLite, Qt SQL or Pelikon itself, every page of them
// Pelikon touches counts as its own.
//
// Pelikon starts as a user starts it, without arguments, in a fresh profile each time (HOME
// and the XDG folders in a scratch folder) whose settings file holds a gateway emulator inside
// this process, a login, and the keyring's marker; the password is in gnome-keyring on a D-Bus
// session of the bench's own. So each start reads the keyring and signs in, with no network;
// a start that did not sign in fails the bench.
//
//   pelikon_bench_startup [--runs N] [--no-wm] [--pelikon PATH] [--minimal PATH]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "base/settings_store.h"
#include "gateway-emulator/gateway_emulator.h"
#include "map_watch.h"
#include "process_memory.h"
#include "support/x_server.h"

namespace {

using pelikon::bench::Clock;
using pelikon::bench::Mappings;
using pelikon::bench::mappingsOf;
using pelikon::bench::MapWatch;
using pelikon::bench::Memory;
using pelikon::bench::memoryOf;

constexpr double kTarget = 1.3;
constexpr auto kIdle = std::chrono::seconds(2);
constexpr auto kWindowCap = std::chrono::seconds(60);
const char kKeyringPassword[] = "pelikon-bench";

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

struct Sample {
    double milliseconds = 0;
    Memory memory;
    Mappings mappings;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void makePrivateFolder(const QString& path) {
    if (!QDir().mkpath(path) ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        fail(QStringLiteral("cannot make ") + path);
}

// The desktop both programs start on: the X server (with a window manager unless told
// otherwise), a D-Bus session with an unlocked gnome-keyring, and the gateway emulator.
class Desktop {
  public:
    explicit Desktop(bool windowManager) {
        if (!scratch_.isValid()) fail(QStringLiteral("no scratch folder"));
        if (!x_.running()) fail(x_.error());
        if (windowManager) {
            if (!x_.start(QStringLiteral("openbox"))) fail(x_.error());
            if (!x_.waitFor([this] { return x_.hasWindowManager(); }))
                fail(QStringLiteral("openbox did not take the display"));
        }

        // The session's own folders: the keyring keeps its files under them.
        const QString home = scratch_.filePath(QStringLiteral("session"));
        makePrivateFolder(home + QStringLiteral("/runtime"));
        sessionEnv_ = x_.environment();
        sessionEnv_.insert(QStringLiteral("HOME"), home);
        sessionEnv_.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        sessionEnv_.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        sessionEnv_.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));

        bus_.setProcessEnvironment(sessionEnv_);
        bus_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
        QByteArray address;
        while (!address.contains('\n')) {
            if (!bus_.waitForReadyRead(pelikon::test::XServer::kStartCapMs))
                fail(QStringLiteral("dbus-daemon did not start"));
            address += bus_.readAllStandardOutput();
        }
        sessionEnv_.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QString::fromLatin1(address.trimmed()));

        keyring_.setProcessEnvironment(sessionEnv_);
        keyring_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring_.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                        QStringLiteral("--components=secrets")});
        if (!keyring_.waitForStarted(pelikon::test::XServer::kStartCapMs))
            fail(QStringLiteral("gnome-keyring-daemon did not start"));
        // No event loop runs yet: the password is written out here, then the end of it.
        keyring_.write(kKeyringPassword);
        keyring_.waitForBytesWritten(pelikon::test::XServer::kStartCapMs);
        keyring_.closeWriteChannel();

        // This process too: it stores the password the way Pelikon keeps it.
        for (const QString& name :
             {QStringLiteral("HOME"), QStringLiteral("XDG_DATA_HOME"),
              QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_RUNTIME_DIR"),
              QStringLiteral("DBUS_SESSION_BUS_ADDRESS")})
            qputenv(name.toLatin1().constData(), sessionEnv_.value(name).toLocal8Bit());
        // Asked before the name is taken, the bus would start a keyring of its own, locked.
        if (!x_.waitFor([] {
                return QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    QStringLiteral("org.freedesktop.secrets"));
            }))
            fail(QStringLiteral("gnome-keyring-daemon did not take the Secret Service"));

        emulator_.start();
        pelikon::SettingsStore store;
        store.Write(pelikon::settings::kWeb, QString::fromStdString(emulator_.baseUrl()));
        store.Write(pelikon::settings::kLogin, QString::fromLatin1(kLogin));
        store.Write(pelikon::settings::kPassword, QString::fromLatin1(kPassword));
        settingsFile_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/Orlund/pelko.conf");
        if (!QFile::exists(settingsFile_)) fail(QStringLiteral("no settings file written"));
    }

    ~Desktop() {
        emulator_.stop();
        for (QProcess* process : {&keyring_, &bus_}) {
            process->terminate();
            if (!process->waitForFinished(pelikon::test::XServer::kStartCapMs)) process->kill();
            process->waitForFinished();
        }
    }

    QString display() const { return x_.display(); }

    // Starts `program` without arguments in a profile of its own: for Pelikon, a copy of the
    // settings that point at the emulator.
    void start(QProcess& process, const QString& program, int run, bool withSettings) {
        const QString profile = scratch_.filePath(
            QStringLiteral("run%1-%2").arg(run).arg(QFileInfo(program).baseName()));
        makePrivateFolder(profile + QStringLiteral("/runtime"));
        QDir().mkpath(profile + QStringLiteral("/config/Orlund"));
        if (withSettings &&
            !QFile::copy(settingsFile_, profile + QStringLiteral("/config/Orlund/pelko.conf")))
            fail(QStringLiteral("cannot copy the settings file"));
        QProcessEnvironment env = sessionEnv_;
        env.insert(QStringLiteral("HOME"), profile);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), profile + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), profile + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), profile + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), profile + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.remove(QStringLiteral("SESSION_MANAGER"));
        process.setProcessEnvironment(env);
        process.setStandardOutputFile(profile + QStringLiteral("/output.txt"));
        process.setStandardErrorFile(profile + QStringLiteral("/output.txt"), QIODevice::Append);
        process.setProgram(program);
        emulator_.clearRecord();
        process.start();
    }

    // Whether the emulator saw the start-up sign-in with the stored password, and let it in.
    bool signedIn() const {
        for (const pelikon::emulator::RecordedRequest& request : emulator_.requests())
            if (request.param("login") == kLogin && request.param("pasw") == kPassword &&
                request.status == 200 && request.reply != "err1")
                return true;
        return false;
    }

  private:
    static constexpr char kLogin[] = "demo@pelikon.example";
    static constexpr char kPassword[] = "demo";

    QTemporaryDir scratch_;
    pelikon::test::XServer x_;
    QProcessEnvironment sessionEnv_;
    QProcess bus_;
    QProcess keyring_;
    pelikon::emulator::GatewayEmulator emulator_{pelikon::emulator::Config::demo()};
    QString settingsFile_;
};

Sample measure(Desktop& desktop, MapWatch& watch, const QString& program, int run, bool pelikon,
               bool withMappings) {
    QProcess process;
    watch.clear();
    const auto started = Clock::now();
    desktop.start(process, program, run, pelikon);
    if (!process.waitForStarted(pelikon::test::XServer::kStartCapMs))
        fail(program + QStringLiteral(" did not start: ") + process.errorString());
    const std::optional<Clock::time_point> mapped =
        watch.waitForWindowOf(process.processId(), started + kWindowCap);
    if (!mapped) fail(program + QStringLiteral(": no window mapped"));
    QThread::msleep(std::chrono::duration_cast<std::chrono::milliseconds>(kIdle).count());
    if (process.state() != QProcess::Running) fail(program + QStringLiteral(" ended early"));
    Sample sample;
    sample.milliseconds = std::chrono::duration<double, std::milli>(*mapped - started).count();
    sample.memory = memoryOf(process.processId());
    if (withMappings) sample.mappings = mappingsOf(process.processId());
    if (pelikon && !desktop.signedIn())
        fail(QStringLiteral("Pelikon did not sign in at start (see its output.txt)"));
    process.terminate();
    if (!process.waitForFinished(pelikon::test::XServer::kStartCapMs)) {
        process.kill();
        process.waitForFinished();
    }
    return sample;
}

// Where the last starts' memory lies, largest difference first.
void printMappings(const Mappings& ours, const Mappings& plain) {
    struct Line {
        QString name;
        Memory a, b;
    };
    std::vector<Line> lines;
    for (const auto& [name, memory] : ours)
        lines.push_back({name, memory, plain.count(name) ? plain.at(name) : Memory{}});
    for (const auto& [name, memory] : plain)
        if (!ours.count(name)) lines.push_back({name, Memory{}, memory});
    std::sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) {
        return x.a.rssKiB - x.b.rssKiB > y.a.rssKiB - y.b.rssKiB;
    });
    std::printf("%-40s %10s %10s %10s %10s  (KiB, last start)\n", "mapping", "Pelikon", "private",
                "minimal", "private");
    for (const Line& line : lines)
        if (line.a.rssKiB + line.b.rssKiB > 0)
            std::printf("%-40s %10.0f %10.0f %10.0f %10.0f\n", qPrintable(line.name.left(40)),
                        line.a.rssKiB, line.a.privateKiB, line.b.rssKiB, line.b.privateKiB);
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    int runs = 7;
    bool windowManager = true;
    bool mappings = false;
    QString pelikon = QStringLiteral(PELIKON_PROGRAM);
    QString minimal = QStringLiteral(MINIMAL_PROGRAM);
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--mappings"))
            mappings = true;
        else if (args[i] == QLatin1String("--no-wm"))
            windowManager = false;
        else if (args[i] == QLatin1String("--pelikon") && i + 1 < args.size())
            pelikon = args[++i];
        else if (args[i] == QLatin1String("--minimal") && i + 1 < args.size())
            minimal = args[++i];
        else {
            std::fprintf(stderr,
                         "usage: %s [--runs N] [--no-wm] [--mappings] [--pelikon PATH] "
                         "[--minimal PATH]\n",
                         argv[0]);
            return 2;
        }
    }

    try {
        Desktop desktop(windowManager);
        MapWatch watch(desktop.display());
        std::printf("display %s%s, %d starts each, in turns\n", qPrintable(desktop.display()),
                    windowManager ? " with openbox" : " without a window manager", runs);
        std::vector<Sample> ours;
        std::vector<Sample> plain;
        for (int run = 0; run < runs; ++run) {
            ours.push_back(measure(desktop, watch, pelikon, run, true, mappings));
            plain.push_back(measure(desktop, watch, minimal, run, false, mappings));
            std::printf(
                "  start %d: Pelikon %.0f ms, %.1f MiB resident, %.1f MiB private; "
                "minimal %.0f ms, %.1f MiB, %.1f MiB\n",
                run + 1, ours.back().milliseconds, ours.back().memory.rssKiB / 1024,
                ours.back().memory.privateKiB / 1024, plain.back().milliseconds,
                plain.back().memory.rssKiB / 1024, plain.back().memory.privateKiB / 1024);
            std::fflush(stdout);
        }

        const auto medianOf = [](const std::vector<Sample>& samples, auto field) {
            std::vector<double> values;
            for (const Sample& sample : samples) values.push_back(field(sample));
            return median(values);
        };
        struct Row {
            const char* what;
            double (*field)(const Sample&);
            const char* unit;
            double scale;
            bool held;  // to kTarget; otherwise shown only
        };
        const Row rows[] = {
            {"time to the first window", [](const Sample& s) { return s.milliseconds; }, "ms", 1,
             true},
            {"resident memory", [](const Sample& s) { return s.memory.rssKiB; }, "MiB", 1024, true},
            {"private memory", [](const Sample& s) { return s.memory.privateKiB; }, "MiB", 1024,
             false},
        };
        bool met = true;
        for (const Row& row : rows) {
            const double a = medianOf(ours, row.field);
            const double b = medianOf(plain, row.field);
            std::printf("%s: Pelikon %.1f %s, minimal %.1f %s\n", row.what, a / row.scale, row.unit,
                        b / row.scale, row.unit);
            met = met && (!row.held || a / b <= kTarget);
        }
        for (const Row& row : rows) {
            const double ratio = medianOf(ours, row.field) / medianOf(plain, row.field);
            if (row.held)
                std::printf("Pelikon / minimal %s ratio: %.2f (target <= %.1f)\n", row.what, ratio,
                            kTarget);
            else
                std::printf("Pelikon / minimal %s ratio: %.2f (shown, no target)\n", row.what,
                            ratio);
        }
        if (mappings) printMappings(ours.back().mappings, plain.back().mappings);
        std::printf("%s\n",
                    met ? "every held ratio within its target" : "a ratio above its target");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pelikon_bench_startup: %s\n", error.what());
        return 1;
    }
    return 0;
}
