// The settings dialog through the program's real windows, with the emulator and a user it knows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "app/program_windows.h"
#include "app/settings_dialog.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/ui/sign_in_dialog.h"
#include "support/demo_gateway.h"
#include "support/program_harness.h"

namespace pelikon::test {

inline const QString kUser = QStringLiteral("user@pelikon.example");
inline const QString kPassword = QStringLiteral("s3cret-pw-42");

inline void pressKey(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Replaces the field's text as the user does: select all, then type or paste over it.
inline void typeInto(QLineEdit* field, const QString& text) {
    field->selectAll();
    field->insert(text);
}

class SettingsDialogTest : public ::testing::Test {
  protected:
    static emulator::Config gatewayConfig() {
        auto config = test::quietDemo();
        config.accounts.push_back({kUser.toStdString(), kPassword.toStdString(), 42});
        return config;
    }

    // Every start of a test shares the harness' keyring service, so a stored password is found
    // again.
    ProgramWindows::Options options() {
        ProgramWindows::Options o = program_.options();
        o.settings.autostartDir = autostartDir();
        o.settings.programPath = QStringLiteral("/opt/Pelikon SMS/pelko");
        return o;
    }

    // A program start. The start-up sign-in is held back: each test signs in itself.
    std::unique_ptr<ProgramWindows> start() {
        auto windows = std::make_unique<ProgramWindows>(options());
        return windows;
    }

    // A start whose gateway address in effect (and so the address field) is the emulator.
    std::unique_ptr<ProgramWindows> startOnEmulator() {
        auto windows = start();
        windows->objects().values.setGatewayAddress(emulatorUrl());
        return windows;
    }

    static TForm4& dialog(ProgramWindows& windows) { return *windows.dialogs().settings; }
    static TForm6& signIn(ProgramWindows& windows) { return *windows.dialogs().signIn; }

    QString emulatorUrl() const { return program_.gatewayUrl(); }
    QString autostartDir() const { return autostart_.filePath(QStringLiteral("autostart")); }
    QString autostartEntry() const {
        return QDir(autostartDir()).filePath(QStringLiteral("pelko.desktop"));
    }

    // The settings file as a plain INI reader sees it, without the store in between.
    void storeRaw(const QString& name, const QString& value) const {
        QSettings raw(program_.settingsFile(), QSettings::IniFormat);
        raw.setValue(name, value);
    }
    QVariant storedRaw(const QString& name) const {
        const QSettings raw(program_.settingsFile(), QSettings::IniFormat);
        return raw.value(name);
    }
    QByteArray settingsFileBytes() const {
        QFile in(program_.settingsFile());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // The sign-in requests the emulator received (the sender-name queries left out).
    std::vector<emulator::RecordedRequest> signIns() const {
        std::vector<emulator::RecordedRequest> found;
        for (const auto& request : program_.gateway().requests()) {
            if (request.param("login") && request.param("pasw")) found.push_back(request);
        }
        return found;
    }

    QTemporaryDir autostart_;
    test::ProgramHarness program_{gatewayConfig()};
    QList<BoxRequest>& boxes_ = program_.boxes();
};

}  // namespace pelikon::test
