#pragma once

#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/program_windows.h"
#include "base/settings_store.h"
#include "base/settings_table.h"
#include "base/values_in_effect.h"
#include "gateway-emulator/gateway_emulator.h"
#include "support/box_recorder.h"
#include "support/demo_gateway.h"
#include "support/program_options.h"
#include "support/temp_env.h"

namespace pelikon::test {

// The program as a test starts it: a fresh profile (settings, keyring service, contact book in a
// temporary folder), message boxes recorded, and a gateway emulator of its own. start() builds
// the program's windows with the emulator as the gateway address in effect; the running state
// (tray, start-up sign-in) is left to the test (ProgramWindows::start()).
class ProgramHarness {
  public:
    explicit ProgramHarness(emulator::Config config = quietDemo())
        : server_(std::make_unique<emulator::GatewayEmulator>(std::move(config))) {
        server_->start();
        options_ = windowOptionsIn(data_);
    }

    // Program options for the next start (keyring service, autostart folder, tray...).
    ProgramWindows::Options& options() { return options_; }
    const ProgramWindows::Options& options() const { return options_; }
    // The settings through a store of the program's own profile and keyring service.
    SettingsStore& store() {
        if (!store_) store_ = std::make_unique<SettingsStore>(options_.settings);
        return *store_;
    }

    // The settings file as a plain INI reader sees it, without the store in between.
    void storeRaw(const QString& name, const QString& value) const {
        QSettings(settings_.file(), QSettings::IniFormat).setValue(name, value);
    }
    void removeRaw(const QString& name) const {
        QSettings(settings_.file(), QSettings::IniFormat).remove(name);
    }
    QVariant storedRaw(const QString& name) const {
        return QSettings(settings_.file(), QSettings::IniFormat).value(name);
    }
    QString settingsFile() const { return settings_.file(); }

    // The program's windows; a second call is a second start over the same profile.
    // `onEmulator` false keeps the gateway address the store gives.
    ProgramWindows& start(bool onEmulator = true) {
        windows_.reset();
        windows_ = std::make_unique<ProgramWindows>(options_);
        if (onEmulator) windows_->objects().values.setGatewayAddress(gatewayUrl());
        return *windows_;
    }
    const ProgramObjects& objects() { return windows_->objects(); }
    ProgramWindows& windows() { return *windows_; }
    TForm1& main() { return windows_->main(); }
    const ProgramDialogs& dialogs() { return windows_->dialogs(); }

    emulator::GatewayEmulator& gateway() const { return *server_; }
    QString gatewayUrl() const { return QString::fromStdString(server_->baseUrl()); }
    // The targets of the requests the gateway received, in order.
    std::vector<std::string> targets() const {
        std::vector<std::string> result;
        for (const auto& request : server_->requests()) result.push_back(request.target);
        return result;
    }

    QList<BoxRequest>& boxes() { return boxes_.boxes; }
    QStringList boxTexts() const { return boxes_.texts(); }
    void answerBoxesWith(BoxAnswer answer) { boxes_.answer = answer; }
    QString dataPath() const { return data_.path(); }

  private:
    TempSettings settings_;
    BoxRecorder boxes_;
    QTemporaryDir data_;
    std::unique_ptr<emulator::GatewayEmulator> server_;
    ProgramWindows::Options options_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<ProgramWindows> windows_;
};

}  // namespace pelikon::test
