// The program's emulator: a module opened by the first GatewayEmulator, that is by the demo.
// It is looked for beside the program (the build tree) and where the installation puts it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>

#include "emulator_service.h"

namespace pelikon::emulator {
namespace {

struct Module {
    ModuleEntry entry = nullptr;
    std::string failure;
};

Module openModule() {
    Module module;
    if (!QCoreApplication::instance()) {
        module.failure =
            "the gateway emulator's module is looked for beside the program, "
            "which needs the application object";
        return module;
    }
    const QDir program(QCoreApplication::applicationDirPath());
    QStringList tried;
    for (const QString& path : {program.filePath(QStringLiteral(PELIKON_EMULATOR_MODULE)),
                                program.filePath(QStringLiteral(PELIKON_EMULATOR_MODULE_DIR
                                                                "/" PELIKON_EMULATOR_MODULE))}) {
        if (!QFile::exists(path)) {
            tried << QDir::cleanPath(path);
            continue;
        }
        // Kept loaded: the services it makes live on until the program ends.
        QLibrary library(path);
        module.entry = reinterpret_cast<ModuleEntry>(library.resolve(kModuleEntry));
        if (!module.entry) module.failure = library.errorString().toStdString();
        return module;
    }
    module.failure = "the gateway emulator's module is missing (" +
                     tried.join(QStringLiteral(", ")).toStdString() + ")";
    return module;
}

}  // namespace

std::unique_ptr<Service> openService(Config config, std::string& failure) {
    static const Module module = openModule();
    if (!module.entry) {
        failure = module.failure;
        return nullptr;
    }
    return std::unique_ptr<Service>(module.entry(&config));
}

}  // namespace pelikon::emulator
