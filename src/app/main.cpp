#include <QApplication>
#include <cstdio>

#include "app/program_windows.h"
#include "app/single_instance.h"
#include "app/startup_options.h"
#include "base/base_log.h"
#include "base/error.h"
#include "pelikon/build_config.h"
#include "widgets/icons.h"
#include "widgets/message_box.h"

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
    const pelikon::CommandLine early = pelikon::readCommandLine(rawArguments(argc, argv));
    if (early.request == pelikon::CommandLine::Request::Help ||
        early.request == pelikon::CommandLine::Request::Version)
        return answer(early.text, stdout, 0);

    // Diagnostics from the very start, the single-instance check included.
    if (rawArguments(argc, argv).contains(QStringLiteral("--verbose")))
        pelikon::enableVerboseLogging();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelikon"));
    QApplication::setOrganizationName(QStringLiteral("Orlund"));
    QApplication::setApplicationVersion(QString::fromLatin1(pelikon::build::kVersion));

    // One running program per user, checked before anything is read or opened.
    pelikon::SingleInstance instance(pelikon::SingleInstance::defaultDirectory());
    if (!instance.claim()) return 0;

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

    std::unique_ptr<pelikon::ProgramWindows> windows;
    try {
        windows = std::make_unique<pelikon::ProgramWindows>(options);
    } catch (const pelikon::Error& error) {
        pelikon::showError(nullptr, error.text());
        return 1;
    }
    QObject::connect(&instance, &pelikon::SingleInstance::activationRequested, &windows->main(),
                     &pelikon::TForm1::bringForward);
    windows->start();
    return QApplication::exec();
}
