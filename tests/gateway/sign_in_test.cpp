// Sign-in against the gateway emulator: the result rules, the messages, the account shown and
// the sender names.
#include "gateway/core/sign_in.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "base/settings_store.h"
#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/sender_list.h"
#include "support/demo_gateway.h"
#include "support/temp_env.h"

namespace pelikon {
namespace {

using emulator::Fault;
using emulator::GatewayEmulator;

// Calls SignIn against a running gateway emulator and compares the returned number, what the view
// was told and the sender names left in the list. The view callbacks append to shown_ and
// messages_, and the tests read the effects of a call from there. A sign-in makes two requests,
// first the login and then the sender names, so queued faults are used up in that order. The
// fixture lives for one test, and a test that signs in repeatedly must clear the lists itself if
// it wants to see one call alone.
class SignInTest : public ::testing::Test {
  protected:
    SignInTest() {
        SettingsStore::Options options;
        options.keyringService = test::uniqueKeyringService();
        store_ = std::make_unique<SettingsStore>(options);
        server_ = std::make_unique<GatewayEmulator>(test::quietDemo());
        server_->start();
        view_.showAccount = [this](const QString& login, int balance) {
            shown_ << login + u'|' + balanceText(balance);
        };
        // Both kinds of message go into one list in the order they come; the prefix "i:" or "w:"
        // is what lets a test tell an information from a warning.
        view_.inform = [this](const QString& text) { messages_ << QStringLiteral("i:") + text; };
        view_.warn = [this](const QString& text) { messages_ << QStringLiteral("w:") + text; };
    }

    // The stored sender position is read anew on every call, so a value written between two
    // sign-ins counts from the next one.
    int signIn(const QString& login = QStringLiteral("demo@pelikon.example"),
               const QString& password = QStringLiteral("demo")) {
        return SignIn(client_, base(), login, password, store_->Read(settings::kSender), senders_,
                      view_);
    }
    QString base() const { return QString::fromStdString(server_->baseUrl()); }

    // Declared first, so it exists before the constructor body creates the settings store and is
    // destroyed after it.
    test::TempSettings settings_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<GatewayEmulator> server_;
    GatewayClient client_;
    // Kept from one sign-in to the next within a test; the case of the empty names reply depends
    // on that.
    SenderList senders_;
    SignInView view_;
    QStringList shown_;
    QStringList messages_;
};

TEST_F(SignInTest, ResultFollowsTheReply) {
    const QString refused = QStringLiteral("i:Указанные логин или пароль не верные");
    const QString noReply =
        QStringLiteral("w:Отсутствует подключение к Интернет или недоступен SMS шлюз!");
    struct Case {
        std::string reply;
        int result;
        QStringList messages;
    };
    // How a reply reads as a balance is the parser's own table; here, what sign-in adds: the
    // refusal and the missing reply, which results are shown, and that the reply reaches the
    // parser as it came (not trimmed, raw bytes and all).
    const Case cases[] = {
        {"150", 150, {}},
        {"150\r\n", 0, {}},
        {"-3", -3, {}},
        {"ERR1", 0, {}},
        {"err1", -1, {refused}},
        {"", -2, {noReply}},
        {std::string("\x00\xff\x13junk", 7), 0, {}},
    };
    for (const Case& c : cases) {
        shown_.clear();
        messages_.clear();
        // One fault covers only the login request; the names request after it gets the emulator's
        // usual answer. For the empty reply this also shows that it is not repeated, because a
        // second attempt would return the demo balance instead of -2.
        server_->failNext(1, Fault::fixedBody(c.reply));
        EXPECT_EQ(signIn(), c.result) << c.reply;
        EXPECT_EQ(messages_, c.messages) << c.reply;
        // Zero counts as a balance to show: "150\r\n" gives 0 and the view gets "баланс: 0 SMS".
        // For "-3" the view gets neither an account nor a message.
        const QStringList expectedShown =
            c.result >= 0
                ? QStringList{QStringLiteral("demo@pelikon.example|баланс: %1 SMS").arg(c.result)}
                : QStringList{};
        EXPECT_EQ(shown_, expectedShown) << c.reply;
    }
}

TEST_F(SignInTest, TheRealGatewayAnswersWithTheBalanceOrARefusal) {
    EXPECT_EQ(signIn(), 100);
    EXPECT_EQ(shown_, QStringList{QStringLiteral("demo@pelikon.example|баланс: 100 SMS")});
    EXPECT_EQ(signIn(QStringLiteral("demo@pelikon.example"), QStringLiteral("wrong")), -1);
    // Still the one entry from the first sign-in: the refused one showed no account.
    EXPECT_EQ(shown_.size(), 1);
}

TEST_F(SignInTest, ALoginWithQuerySignsAndCyrillicArrivesExactly) {
    // Unescaped, "&" would end the login parameter and "#" would cut off the rest of the address,
    // so each sign here breaks the request unless it is encoded.
    const std::string login = "a&b=c#d%e+f g?тест@почта.рф";
    server_->addAccount({login, "p&=#%+ ё", 42});
    EXPECT_EQ(signIn(QString::fromStdString(login), QStringLiteral("p&=#%+ ё")), 42);
    const auto requests = server_->requests();
    ASSERT_GE(requests.size(), 1u);
    EXPECT_EQ(requests[0].param("login"), login);
    // Exactly login and password; an "&" that slipped through would have made more parameters.
    EXPECT_EQ(requests[0].params.size(), 2u);
}

TEST_F(SignInTest, TheSenderNamesAreAskedForAfterEveryResult) {
    // How a reply becomes names is the list's own table; here, that the reply reaches it after a
    // refusal as after a balance, and that an empty reply keeps the names.
    struct Case {
        std::string signInReply;
        int result;
        std::string namesReply;
        QStringList names;
    };
    // The order of the rows matters: the third expects the name "Info" that the second left
    // behind. In the first, the repeated "A" is taken once.
    const Case cases[] = {
        {"err1", -1, "A|B|A", {"A", "B"}},
        {"7", 7, "Info", {"Info"}},
        {"7", 7, "", {"Info"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signInReply + " / " + c.namesReply);
        // The first fault answers the login request, the second the names request.
        server_->failNext(1, Fault::fixedBody(c.signInReply));
        server_->failNext(1, Fault::fixedBody(c.namesReply));
        EXPECT_EQ(signIn(), c.result);
        EXPECT_EQ(senders_.names(), c.names);
    }
}

TEST_F(SignInTest, TheStoredSenderPositionIsSelected) {
    EXPECT_EQ(signIn(), 100);
    EXPECT_EQ(senders_.names(), (QStringList{"Pelikon", "Info", "SMS"}));
    EXPECT_EQ(senders_.selected(), 1);  // no stored position: the second

    // With three names, 0 and 2 are selected as stored. The values 5 and -1 match no name and
    // leave nothing selected (-1), which differs from no stored position at all, where index 1 is
    // chosen.
    for (const auto& [ot, selected] : {std::pair{0, 0}, {2, 2}, {5, -1}, {-1, -1}}) {
        store_->Write(settings::kSender, ot);
        signIn();
        EXPECT_EQ(senders_.selected(), selected) << ot;
    }
}

TEST_F(SignInTest, NoGatewayShowsTheMessageOnceAndStillAsksForSenders) {
    // Taken while the emulator still runs; after stop() the address built from it has nobody
    // listening.
    const int port = server_->port();
    server_->stop();
    const int result = SignIn(client_, QStringLiteral("http://127.0.0.1:%1").arg(port),
                              QStringLiteral("demo@pelikon.example"), QStringLiteral("demo"),
                              store_->Read(settings::kSender), senders_, view_);
    EXPECT_EQ(result, -2);
    // Both requests fail, but only the login reports it; the names request adds no message of its
    // own.
    EXPECT_EQ(messages_.size(), 1);
    EXPECT_TRUE(shown_.isEmpty());
    EXPECT_EQ(client_.lastAttemptCount(), 5);  // the sender-names series ran its five attempts
}

TEST_F(SignInTest, SignInAndSenderNamesShareOneConnection) {
    signIn();
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    EXPECT_EQ(server_->connectionCount(), 1);
    EXPECT_EQ(requests[1].target, "/shlus/shlus.asp?ot=1");
}

}  // namespace
}  // namespace pelikon
