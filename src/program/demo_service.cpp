/*
 * Starts the SMS gateway emulator before a core exists, because its address must go into the
 * core's options and the stored settings. Accounts follow later: coreOptions() packs a callback
 * that ProgramCore runs while it is being constructed, and that callback seeds the profile and
 * registers its accounts with the running emulator.
 */
#include "program/demo_service.h"

#include <QDir>
#include <stdexcept>

#include "base/error.h"

namespace pelikon::demo {

Service::Service(const Paths& paths, std::function<void(const emulator::Mail&)> onMail)
    : paths_(paths) {
    if (!QDir().mkpath(paths_.folder))
        throw Error(QStringLiteral("Не удалось создать папку демо-профиля %1").arg(paths_.folder));
    emulator::Config config = serviceConfig();
    // An empty onMail keeps the handler serviceConfig() chose.
    if (onMail) config.onMail = std::move(onMail);
    emulator_ = std::make_unique<emulator::GatewayEmulator>(std::move(config));
    try {
        emulator_->start();
    } catch (const std::runtime_error& error) {
        throw Error(QStringLiteral("Демо: эмулятор SMS-шлюза не запущен: %1")
                        .arg(QString::fromStdString(error.what())));
    }
}

Service::~Service() {
    emulator_->stop();
}

QString Service::address() const {
    return QString::fromStdString(emulator_->baseUrl());
}

ProgramCore::Options Service::coreOptions(SettingsStore::Options store,
                                          std::function<void(const Prepared&)> prepared) {
    ProgramCore::Options options;
    options.databasePath = paths_.book;
    options.settings = std::move(store);
    options.profile.webSite = address();
    // Captures this, so the Service must outlive the core's construction. Accounts are registered
    // first, so the emulator has them when the listener runs.
    options.prepare = [this, prepared = std::move(prepared)](const ProgramObjects& objects) {
        const Prepared made = prepare(objects, address());
        for (const emulator::Account& account : made.accounts) emulator_->addAccount(account);
        if (prepared) prepared(made);
    };
    return options;
}

}  // namespace pelikon::demo
