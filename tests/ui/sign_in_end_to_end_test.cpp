// Sign-in through the account window against the gateway emulator: the main window's login and
// balance bar, the tray hint and the sender names.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include "app/program_windows.h"
#include "base/values_in_effect.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/sender_list.h"
#include "gateway/ui/sign_in_dialog.h"
#include "support/box_recorder.h"
#include "support/demo_gateway.h"
#include "support/program_options.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

class SignInEndToEnd : public ::testing::Test {
  protected:
    SignInEndToEnd() {
        server_ = std::make_unique<emulator::GatewayEmulator>(test::quietDemo());
        server_->start();
        windows_ = std::make_unique<ProgramWindows>(test::windowOptionsIn(data_));
        // The start-up sign-in would open the account dialog while a request lets events run.
        windows_->main().Loads->stop();
        windows_->main().valuesInEffect().setGatewayAddress(
            QString::fromStdString(server_->baseUrl()));
    }

    TForm1& main() { return windows_->main(); }
    TForm6& signIn() { return *windows_->dialogs().signIn; }

    test::TempSettings settings_;
    test::BoxRecorder boxes_;
    QTemporaryDir data_;
    std::unique_ptr<emulator::GatewayEmulator> server_;
    std::unique_ptr<ProgramWindows> windows_;
};

TEST_F(SignInEndToEnd, ASuccessfulSignInFillsTheBarTheTrayHintAndTheSenders) {
    EXPECT_EQ(signIn().SignIn(QStringLiteral("demo@pelikon.example"), QStringLiteral("demo")), 100);

    EXPECT_EQ(main().LabelLogin->text(), QStringLiteral("demo@pelikon.example"));
    EXPECT_EQ(main().LabelBalans->text(), QStringLiteral("баланс: 100 SMS"));
    EXPECT_EQ(main().trayIcon().toolTip(),
              QStringLiteral("Pelikon\ndemo@pelikon.example\nбаланс: 100 SMS"));
    EXPECT_EQ(main().senders().names(), (QStringList{"Pelikon", "Info", "SMS"}));
    EXPECT_EQ(main().senders().selected(), 1);
    EXPECT_TRUE(boxes_.boxes.isEmpty());
}

TEST_F(SignInEndToEnd, ARefusalIsReportedByTheAccountWindowAndChangesNothing) {
    signIn().SignIn(QStringLiteral("demo@pelikon.example"), QStringLiteral("demo"));
    EXPECT_EQ(signIn().SignIn(QStringLiteral("demo@pelikon.example"), QStringLiteral("bad")), -1);

    ASSERT_EQ(boxes_.boxes.size(), 1);
    const BoxRequest& box = boxes_.boxes.front();
    EXPECT_EQ(box.text, QStringLiteral("Указанные логин или пароль не верные"));
    EXPECT_EQ(box.caption, QStringLiteral("Pelikon"));
    EXPECT_EQ(box.icon, BoxIcon::Information);
    EXPECT_EQ(box.parent, &signIn());
    EXPECT_EQ(main().LabelBalans->text(), QStringLiteral("баланс: 100 SMS"));
    EXPECT_EQ(main().trayIcon().toolTip(),
              QStringLiteral("Pelikon\ndemo@pelikon.example\nбаланс: 100 SMS"));
}

TEST_F(SignInEndToEnd, RequestsGoToTheGatewayAddressInEffect) {
    main().valuesInEffect().setGatewayAddress(QString::fromStdString(server_->baseUrl()) + u'/');
    signIn().SignIn(QStringLiteral("demo@pelikon.example"), QStringLiteral("demo"));
    const auto requests = server_->requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().target.rfind("//shlus/shlus.asp?login=", 0), 0u);
}

}  // namespace
}  // namespace pelikon
