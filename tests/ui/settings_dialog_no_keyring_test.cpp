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
#include "support/box_recorder.h"
#include "support/demo_gateway.h"
#include "support/program_options.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

class SettingsDialogNoKeyring : public ::testing::Test {
  protected:
    // Before any keyring job of the process: the bus address is read on first use.
    void SetUp() override {
        ASSERT_TRUE(busDir_.isValid());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + busDir_.filePath("no-bus").toUtf8());
        server_ = std::make_unique<emulator::GatewayEmulator>(test::quietDemo());
        server_->start();
    }

    QTemporaryDir busDir_;
    test::TempSettings settings_;
    test::BoxRecorder boxes_;
    QTemporaryDir data_;
    QTemporaryDir autostart_;
    std::unique_ptr<emulator::GatewayEmulator> server_;
};

TEST_F(SettingsDialogNoKeyring, OkReportsThePasswordStoresTheRestAndSignsIn) {
    {
        // An older plain password: a password the keyring did not take leaves it as it was.
        QSettings raw(settings_.file(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("pasw"), QStringLiteral("old-plain"));
    }
    TForm1::Options options = test::windowOptionsIn(data_);
    options.settings.autostartDir = autostart_.path();
    ProgramWindows windows(options);
    TForm1& main = windows.main();
    main.Loads->stop();
    main.valuesInEffect().setGatewayAddress(QString::fromStdString(server_->baseUrl()));
    TForm4& form = *windows.dialogs().settings;

    QTimer::singleShot(0, &form, [&] {
        form.Edit1->setText(QStringLiteral("demo@pelikon.example"));
        form.Edit2->setText(QStringLiteral("demo"));
        form.CheckBox1->setChecked(true);
        form.CheckBox3->setChecked(false);
        form.Button1->click();
        // Left open, it would hang the test: closed with -1, it fails on the result.
        if (form.isVisible()) form.done(-1);
    });
    main.ToolButton7Click();

    ASSERT_EQ(boxes_.boxes.size(), 1);
    const BoxRequest& box = boxes_.boxes.front();
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_EQ(box.parent, &form);
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Пароль"))) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains(QStringLiteral("хранилище паролей системы недоступно")))
        << box.text.toStdString();

    const QSettings stored(settings_.file(), QSettings::IniFormat);
    EXPECT_EQ(stored.value(QStringLiteral("pasw")).toString(), QStringLiteral("old-plain"));
    EXPECT_EQ(stored.value(QStringLiteral("login")).toString(),
              QStringLiteral("demo@pelikon.example"));
    EXPECT_EQ(stored.value(QStringLiteral("enter")).toString(), QStringLiteral("1"));
    EXPECT_EQ(stored.value(QStringLiteral("update")).toString(), QStringLiteral("0"));
    EXPECT_EQ(stored.value(QStringLiteral("web")).toString(),
              QString::fromStdString(server_->baseUrl()));

    // Signed in all the same, and closed.
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(main.LabelLogin->text(), QStringLiteral("demo@pelikon.example"));
    EXPECT_EQ(main.LabelBalans->text(), QStringLiteral("баланс: 100 SMS"));
}

}  // namespace
}  // namespace pelikon
