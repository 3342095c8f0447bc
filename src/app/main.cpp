#include <QApplication>

#include "app/program_windows.h"
#include "app/single_instance.h"
#include "app/startup_options.h"
#include "base/error.h"
#include "pelikon/build_config.h"
#include "widgets/icons.h"
#include "widgets/message_box.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelikon"));
    QApplication::setOrganizationName(QStringLiteral("Orlund"));
    QApplication::setApplicationVersion(QString::fromLatin1(pelikon::build::kVersion));

    // One running program per user, checked before anything is read or opened.
    pelikon::SingleInstance instance(pelikon::SingleInstance::defaultDirectory());
    if (!instance.claim()) return 0;

    const pelikon::StartupOptions startup = pelikon::parseStartupOptions(app.arguments());

    // Dialogs come and go; only "Завершить работу" (or closing the window without a tray)
    // ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(pelikon::programIcon());

    pelikon::TForm1::Options options;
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
    windows->showAtStart();
    return QApplication::exec();
}
