// The gateway's logging: off unless asked for, and then the attempts without any query value.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <QStringList>

#include "base/settings_store.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/sender_list.h"
#include "gateway/core/sign_in.h"
#include "support/client_options.h"
#include "support/demo_gateway.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

using emulator::Fault;
using emulator::GatewayEmulator;

// Qt takes a plain function as its message handler, with no place for an object, so the handler
// finds its list through this pointer. It is null while no LogCapture exists.
QStringList* captured = nullptr;

// Keeps the lines of this program's categories and drops everything else, including Qt's own
// messages; nothing is passed on to the previous handler.
void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (captured != nullptr && QByteArray(context.category).startsWith("pelikon."))
        captured->append(message);
}

// Logging rules and a message handler that keeps the lines, for one test.
class LogCapture {
  public:
    explicit LogCapture(const QString& rules) {
        // The pointer refers to a member of this object, so the object must stay where it is and
        // two of them must not overlap.
        captured = &lines;
        previous_ = qInstallMessageHandler(capture);
        QLoggingCategory::setFilterRules(rules);
    }
    // Undoes the constructor in reverse: the handler is gone before the list it writes to.
    ~LogCapture() {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous_);
        captured = nullptr;
    }
    QStringList lines;

  private:
    QtMessageHandler previous_;
};

class GatewayLogTest : public ::testing::Test {
  protected:
    // The members are already built when this body runs, so the temporary settings are in place
    // before the store is opened.
    GatewayLogTest() {
        SettingsStore::Options options;
        options.keyringService = test::uniqueKeyringService();
        store_ = std::make_unique<SettingsStore>(options);
        server_.addAccount({kLogin, kPassword, 42});
        server_.start();
    }

    // A sign-in whose first attempt fails with 500, then the sender names.
    int signIn() {
        server_.failNext(1, Fault::httpStatus(500));
        GatewayClient::Options options = test::withoutPauses();
        GatewayClient client(options);
        SenderList senders;
        // The callbacks do nothing, since these tests look at the result and the log alone.
        const SignInView view{[](const QString&, int) {}, [](const QString&) {},
                              [](const QString&) {}};
        return SignIn(client, QString::fromStdString(server_.baseUrl()), QString::fromUtf8(kLogin),
                      QString::fromUtf8(kPassword), store_->Read(settings::kSender), senders, view);
    }

    static constexpr const char* kLogin = "log.test@example.test";
    static constexpr const char* kPassword = "Pw-7f3q9z";
    test::TempSettings settings_;
    std::unique_ptr<SettingsStore> store_;
    GatewayEmulator server_{test::quietDemo()};
};

TEST_F(GatewayLogTest, NothingIsLoggedUnlessSwitchedOn) {
    LogCapture log{QString()};
    // The result 42 is the account's balance and proves that the failure and the retry took place,
    // so the silence below means something.
    EXPECT_EQ(signIn(), 42);
    EXPECT_EQ(log.lines, QStringList());
}

TEST_F(GatewayLogTest, AttemptsAreLoggedWithoutAnyQueryValue) {
    LogCapture log{QStringLiteral("pelikon.*=true")};
    EXPECT_EQ(signIn(), 42);

    const QString all = log.lines.join(u'\n');
    const QString page = QString::fromStdString(server_.baseUrl()) + "/shlus/shlus.asp";
    EXPECT_TRUE(all.contains("attempt 1 of 5 GET " + page)) << all.toStdString();
    EXPECT_TRUE(all.contains("attempt 1 to " + page + " failed: HTTP 500")) << all.toStdString();
    // The two bytes are the balance "42". The size is logged, not the text.
    EXPECT_TRUE(all.contains("attempt 2 got 2 bytes")) << all.toStdString();
    // Besides the login and password, the parameter names and the question mark must be absent, so
    // no part of a query can have been logged, not even that of the sender names.
    for (const QString& secret :
         {QString::fromUtf8(kPassword), QString::fromUtf8(kLogin), QStringLiteral("log.test"),
          QStringLiteral("pasw"), QStringLiteral("login="), QStringLiteral("ot=1"),
          QStringLiteral("?")})
        EXPECT_FALSE(all.contains(secret)) << secret.toStdString() << " in\n" << all.toStdString();
}

}  // namespace
}  // namespace pelikon
