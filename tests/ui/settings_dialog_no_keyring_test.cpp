// The settings dialog's OK where no keyring answers: the session bus address leads nowhere.
// A process of its own, as the bus is connected once per process.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <ostream>

#include "app/program_windows.h"
#include "app/settings_dialog.h"
#include "base/values_in_effect.h"
#include "gateway-emulator/gateway_emulator.h"
#include "support/controls.h"
#include "support/demo_gateway.h"
#include "support/program_harness.h"
#include "support/program_options.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

using test::control;

class SettingsDialogNoKeyring : public ::testing::Test {
  protected:
    // Before any keyring job of the process: the bus address is read on first use.
    void SetUp() override {
        ASSERT_TRUE(busDir_.isValid());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + busDir_.filePath("no-bus").toUtf8());
    }

    QTemporaryDir busDir_;
    QTemporaryDir autostart_;
    test::ProgramHarness program_;
};

TEST_F(SettingsDialogNoKeyring, OkReportsThePasswordStoresTheRestAndSignsIn) {
    // An older plain password: a password the keyring did not take leaves it as it was.
    program_.storeRaw(QStringLiteral("pasw"), QStringLiteral("old-plain"));
    program_.options().settings.autostartDir = autostart_.path();
    ProgramWindows& windows = program_.start();
    TForm1& main = windows.main();
    TForm4& form = *windows.dialogs().settings;

    QTimer::singleShot(0, &form, [&] {
        control<QLineEdit>(form, "Edit1")->setText(QStringLiteral("demo@pelikon.example"));
        control<QLineEdit>(form, "Edit2")->setText(QStringLiteral("demo"));
        control<QCheckBox>(form, "CheckBox1")->setChecked(true);
        control<QCheckBox>(form, "CheckBox3")->setChecked(false);
        control<QPushButton>(form, "Button1")->click();
        // Left open, it would hang the test: closed with -1, it fails on the result.
        if (form.isVisible()) form.done(-1);
    });
    main.ToolButton7Click();

    ASSERT_EQ(program_.boxes().size(), 1);
    const BoxRequest& box = program_.boxes().front();
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_EQ(box.parent, &form);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Пароль"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("хранилище паролей системы недоступно")))
        << box.text.toStdString();

    const QSettings stored(program_.settingsFile(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("pasw")).toString(), QStringLiteral("old-plain"));
    EXPECT_EQ(stored.value(QStringLiteral("login")).toString(),
              QStringLiteral("demo@pelikon.example"));
    EXPECT_EQ(stored.value(QStringLiteral("enter")).toString(), QStringLiteral("1"));
    EXPECT_EQ(stored.value(QStringLiteral("update")).toString(), QStringLiteral("0"));
    EXPECT_EQ(stored.value(QStringLiteral("web")).toString(), program_.gatewayUrl());

    // Signed in all the same, and closed.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(control<QLabel>(main, "LabelLogin")->text(), QStringLiteral("demo@pelikon.example"));
    EXPECT_EQ(control<QLabel>(main, "LabelBalans")->text(), QStringLiteral("баланс: 100 SMS"));
}

}  // namespace
}  // namespace pelikon
