// Sign-in through the account window against the gateway emulator: the main window's login and
// balance bar, the tray hint and the sender names.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>

#include "app/program_windows.h"
#include "base/values_in_effect.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/sender_list.h"
#include "gateway/ui/sign_in_dialog.h"
#include "support/controls.h"
#include "support/demo_gateway.h"
#include "support/program_harness.h"
#include "support/program_options.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

using test::control;

// Calls the account window's SignIn() directly, with no dialog opened, and checks what it changes
// across the program. The call returns the balance, or -1 for a refusal, and a success also
// updates the main window's labels, the tray hint and the sender list. A refusal adds one message
// box and leaves the displayed balance as it was. The windows are started in the constructor, so
// each test begins with them ready and no sign-in made.
class SignInEndToEnd : public ::testing::Test {
  protected:
    SignInEndToEnd() { program_.start(); }

    TForm1& main() { return program_.main(); }
    TForm6& signIn() { return *program_.dialogs().signIn; }

    test::ProgramHarness program_;
    // Bound to program_, so it has to be declared after it.
    QList<BoxRequest>& boxes_ = program_.boxes();
};

TEST_F(SignInEndToEnd, ASuccessfulSignInFillsTheBarTheTrayHintAndTheSenders) {
    EXPECT_EQ(signIn().SignIn(QStringLiteral("demo@pelikon.example"), QStringLiteral("demo")), 100);

    EXPECT_EQ(control<QLabel>(main(), "LabelLogin")->text(),
              QStringLiteral("demo@pelikon.example"));
    EXPECT_EQ(control<QLabel>(main(), "LabelBalans")->text(), QStringLiteral("баланс: 100 SMS"));
    // The hint is three lines joined by line breaks: the program's name, the login, and the same
    // balance text as in the bar.
    EXPECT_EQ(control<QSystemTrayIcon>(main(), "CoolTrayIcon1")->toolTip(),
              QStringLiteral("Pelikon\ndemo@pelikon.example\nбаланс: 100 SMS"));
    EXPECT_EQ(program_.objects().senders.names(), (QStringList{"Pelikon", "Info", "SMS"}));
    EXPECT_EQ(program_.objects().senders.selected(), 1);
    EXPECT_TRUE(boxes_.isEmpty());
}

TEST_F(SignInEndToEnd, ARefusalIsReportedByTheAccountWindowAndChangesNothing) {
    // A good sign-in comes first so that there is a balance of 100 for the refusal to leave alone.
    signIn().SignIn(QStringLiteral("demo@pelikon.example"), QStringLiteral("demo"));
    // -1 is kept apart from 0, which is a valid balance.
    EXPECT_EQ(signIn().SignIn(QStringLiteral("demo@pelikon.example"), QStringLiteral("bad")), -1);

    // Exactly one box for two sign-ins also shows that the successful one reported nothing.
    ASSERT_EQ(boxes_.size(), 1);
    const BoxRequest& box = boxes_.front();
    EXPECT_EQ(box.text, QStringLiteral("Указанные логин или пароль не верные"));
    EXPECT_EQ(box.caption, QStringLiteral("Pelikon"));
    EXPECT_EQ(box.icon, BoxIcon::Information);
    EXPECT_EQ(box.parent, &signIn());
    EXPECT_EQ(control<QLabel>(main(), "LabelBalans")->text(), QStringLiteral("баланс: 100 SMS"));
    EXPECT_EQ(control<QSystemTrayIcon>(main(), "CoolTrayIcon1")->toolTip(),
              QStringLiteral("Pelikon\ndemo@pelikon.example\nбаланс: 100 SMS"));
}

TEST_F(SignInEndToEnd, RequestsGoToTheGatewayAddressInEffect) {
    // Set after the start, so the next request must read the address anew. The extra slash is a
    // marker: joined unchanged with a path that begins with a slash, it gives the "//" looked for
    // below.
    program_.objects().values.setGatewayAddress(program_.gatewayUrl() + u'/');
    signIn().SignIn(QStringLiteral("demo@pelikon.example"), QStringLiteral("demo"));
    const auto requests = program_.gateway().requests();
    ASSERT_FALSE(requests.empty());
    // Searching backwards from position 0 can match only at the very beginning, so a result of 0
    // means that the target starts with this text.
    EXPECT_EQ(requests.front().target.rfind("//shlus/shlus.asp?login=", 0), 0u);
}

}  // namespace
}  // namespace pelikon
