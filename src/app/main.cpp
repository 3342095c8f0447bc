#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/app_log.h"
#include "app/demo_run.h"
#include "app/program_windows.h"
#include "app/qt_translations.h"
#include "app/self_check.h"
#include "app/single_instance.h"
#include "app/startup_options.h"
#include "app/warm_up.h"
#include "base/base_log.h"
#include "base/error.h"
#include "cli/cli_main.h"
#include "pelikon/build_config.h"
#include "widgets/icons.h"
#include "widgets/message_box.h"
#include "widgets/program_style.h"

namespace {

QStringList rawArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int answer(const QString& text, std::FILE* stream, int status) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
    // Help and version are answered before anything else: also without a display (over ssh),
    // where the window system would end the process, and while an instance runs.
    const QStringList raw = rawArguments(argc, argv);
    // A command runs instead of the windows: no display, no tray, no single instance.
    if (pelikon::cli::isCommand(raw)) return pelikon::cli::runCommand(argc, argv);
    if (pelikon::cli::namesUnknownCommand(raw)) return pelikon::cli::refuseUnknownCommand(raw);
    const pelikon::CommandLine early = pelikon::readCommandLine(raw);
    if (early.request == pelikon::CommandLine::Request::Help)
        return answer(early.text + u'\n' + pelikon::cli::commandsHelp(), stdout, 0);
    if (early.request == pelikon::CommandLine::Request::Version)
        return answer(early.text, stdout, 0);

    // Diagnostics from the very start, the single-instance check included.
    if (raw.contains(QStringLiteral("--verbose"))) pelikon::enableVerboseLogging();

    // The demo's self-check runs beside anything else: no window on screen, and a scratch
    // profile in folders of its own, gone when it ends.
    std::unique_ptr<QTemporaryDir> scratch;
    if (raw.contains(QStringLiteral("--self-check"))) {
        scratch = std::make_unique<QTemporaryDir>();
        if (!scratch->isValid()) return answer(scratch->errorString() + u'\n', stderr, 1);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch->filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(scratch->filePath(QStringLiteral("data"))));
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }

#ifdef __GLIBC__
    // One heap for every thread: the start-up's helper threads (fonts, the book) would each get
    // an arena of its own from glibc, whose pages stay with the process for the little they
    // keep, and the program's threads never allocate enough to contend.
    mallopt(M_ARENA_MAX, 1);
#endif
    // Beside the display connection, which takes as long.
    const pelikon::FontWarmUp fonts;
    QApplication app(argc, argv);
    // Qt's standard buttons and file dialogs in the user's language, like the windows.
    pelikon::loadQtTranslations(app);
    // Beside the making of the windows, which need it.
    const pelikon::SessionBusWarmUp bus;
    QApplication::setStyle(new pelikon::ProgramStyle);
    QApplication::setApplicationName(QStringLiteral("Pelikon"));
    QApplication::setOrganizationName(QStringLiteral("Orlund"));
    QApplication::setApplicationVersion(QString::fromLatin1(pelikon::build::kVersion));
    // Ties the windows to the installed menu entry (Wayland asks for it by this name).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(pelikon::build::kDesktopId));

    // One running program per user, the demo included, checked before anything is read or
    // opened.
    pelikon::SingleInstance instance(pelikon::SingleInstance::defaultDirectory());
    if (!scratch && !instance.claim()) return 0;

    // Read again without the window system's own options, which the application took out.
    const pelikon::CommandLine command = pelikon::readCommandLine(QApplication::arguments());
    if (command.request != pelikon::CommandLine::Request::Run)
        return answer(command.text, stderr, 2);
    const pelikon::StartupOptions& startup = command.options;

    // Dialogs come and go; only "Завершить работу" (or closing the window without a tray)
    // ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(pelikon::programIcon());

    pelikon::ProgramWindows::Options options;
    options.databasePath = startup.databasePath;

    std::unique_ptr<pelikon::DemoRun> demo;
    std::unique_ptr<pelikon::ProgramWindows> windows;
    try {
        if (startup.demo) {
            pelikon::DemoRun::Options demoOptions;
            demoOptions.reset = startup.reset;
            // Never the keyring entry of the user's own demo.
            if (scratch)
                demoOptions.keyringService =
                    QStringLiteral("Pelikon self-check %1").arg(QCoreApplication::applicationPid());
            demo = std::make_unique<pelikon::DemoRun>(demoOptions);
            options = demo->programOptions();
        }
        options.mainWindowFirst = true;
        options.settings.readKeyringDirectly = true;
        windows = std::make_unique<pelikon::ProgramWindows>(options);
    } catch (const pelikon::Error& error) {
        const QString text = demo ? pelikon::DemoRun::withWayOut(error.text()) : error.text();
        if (scratch)
            return answer(QStringLiteral("Самопроверка не пройдена: ") + text + u'\n', stderr, 1);
        pelikon::showError(nullptr, text);
        return 1;
    }
    QObject::connect(&instance, &pelikon::SingleInstance::activationRequested, &windows->main(),
                     &pelikon::TForm1::bringForward);

    std::unique_ptr<pelikon::SelfCheck> check;
    if (scratch) check = std::make_unique<pelikon::SelfCheck>(*windows, *demo);
    windows->start();
    if (demo) demo->started(windows->main());
    if (check) check->start();
    const int status = QApplication::exec();
    if (check) {
        // The scratch profile's password leaves the keyring with it.
        try {
            windows->objects().settings.RemoveSection();
        } catch (const pelikon::Error& error) {
            qCWarning(pelikon::lcApp).noquote()
                << "self-check: scratch profile stays:" << error.text();
        }
    }
    return status;
}
