// The account queries against the gateway emulator on 127.0.0.1: what the gateway receives and
// does, and that each of them is asked again after a failed attempt.
#include <gtest/gtest.h>

#include <functional>

#include "gateway-emulator/gateway_emulator.h"
#include "gateway/core/commission.h"
#include "gateway/core/gateway_client.h"
#include "gateway/core/password_recovery.h"
#include "gateway/core/price.h"
#include "gateway/core/registration.h"
#include "support/client_options.h"
#include "support/demo_gateway.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using emulator::Fault;

// The account that quietDemo() starts with. The tests below rely on it being the only one there
// before any request, and on its password being "demo".
constexpr const char* kDemo = "demo@pelikon.example";

QString baseOf(const emulator::GatewayEmulator& gateway) {
    return QString::fromStdString(gateway.baseUrl());
}

// The two failure counts bracket the limit. After four dropped attempts the fifth is answered;
// after five there is no reply, and a sixth attempt must not follow.
TEST(AccountRequests, EachIsAskedAgainUntilItsFifthAttempt) {
    // Whether the request ended without a reply.
    using Query = std::function<bool(GatewayClient&, const QString& base)>;
    const struct {
        const char* what;
        // Each query returns its own outcome type, so a lambda reduces it to the one fact this
        // test compares.
        Query noReply;
    } queries[] = {
        {"registration",
         [](GatewayClient& client, const QString& base) {
             return requestRegistration(client, base, {QStringLiteral("new@pelikon.example")})
                        .kind == RegistrationOutcome::NoReply;
         }},
        {"recovery",
         [](GatewayClient& client, const QString& base) {
             return requestRecovery(client, base, {QString::fromUtf8(kDemo)}).kind ==
                    RecoveryOutcome::NoReply;
         }},
        {"commission",
         [](GatewayClient& client, const QString& base) {
             return requestCommission(client, base).kind == CommissionOutcome::NoReply;
         }},
        {"price",
         [](GatewayClient& client, const QString& base) {
             return requestPrice(client, base, {QString::fromUtf8(kDemo)}).kind ==
                    PriceOutcome::NoReply;
         }},
    };
    for (const auto& query : queries) {
        for (const int failures : {4, 5}) {
            SCOPED_TRACE(testing::Message() << query.what << ", failures: " << failures);
            // A new emulator for each run starts with an empty request log and no faults left over
            // from the run before.
            emulator::GatewayEmulator gateway(test::quietDemo());
            gateway.start();
            gateway.failNext(failures, Fault::drop());
            GatewayClient client(test::withoutPauses());

            EXPECT_EQ(query.noReply(client, baseOf(gateway)), failures == 5);
            // Dropped requests are logged too, so the count is the same in both runs: four dropped
            // and one answered, or five dropped.
            EXPECT_EQ(gateway.requests().size(), 5u);
        }
    }
}

// Each case is checked from both sides: what the client concluded, and what the gateway really did
// to its accounts and mails. The two can differ. When the first reply is lost, the account is
// already made and mailed, so the second attempt finds it and the client reports AddressTaken
// although its own request succeeded.
TEST(RequestRegistration, TheGatewayMakesTheAccountItWasAskedFor) {
    struct Case {
        const char* what;
        const char* email;
        std::optional<Fault> fault;  // for the first attempt
        RegistrationOutcome::Kind kind;
        std::size_t requests;
        // Kept apart from `kind` because of the lost reply, where the account is new although the
        // client hears that it is taken.
        bool made;  // a new account, its password mailed
    };
    const Case cases[] = {
        {"a new address", "new@pelikon.example", std::nullopt, RegistrationOutcome::Registered, 1,
         true},
        {"Cyrillic and query signs", "Иван+a&b=c@почта.рф", std::nullopt,
         RegistrationOutcome::Registered, 1, true},
        {"taken", kDemo, std::nullopt, RegistrationOutcome::AddressTaken, 1, false},
        {"no address at all", "new-pelikon.example", std::nullopt,
         RegistrationOutcome::NotAnAddress, 0, false},
        // Asked again, the gateway meets the account its first answer made.
        {"made, reply lost", "new@pelikon.example", Fault::acceptThenDrop(),
         RegistrationOutcome::AddressTaken, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        emulator::GatewayEmulator gateway(test::quietDemo());
        gateway.start();
        if (c.fault) gateway.failNext(1, *c.fault);
        GatewayClient client(test::withoutPauses());

        const RegistrationOutcome outcome =
            requestRegistration(client, baseOf(gateway), {QString::fromUtf8(c.email)});
        EXPECT_EQ(outcome.kind, c.kind);
        const auto requests = gateway.requests();
        // Zero for the address without an at sign: the client turns it down itself and sends
        // nothing. The lost reply takes two.
        ASSERT_EQ(requests.size(), c.requests);
        // The emulator hands the value back decoded, so this proves that Cyrillic letters and the
        // signs + & = survive the trip, and that a repeated attempt carries the same address.
        for (const auto& request : requests) EXPECT_EQ(request.param("reg"), c.email);
        // The demo account is always there, so a new one makes two.
        EXPECT_EQ(gateway.accounts().size(), c.made ? 2u : 1u);
        // The string_view makes this a comparison of text; two const char pointers would compare
        // addresses.
        EXPECT_EQ(gateway.account(c.email).has_value(),
                  c.made || std::string_view(c.email) == kDemo);
        const auto mails = gateway.mails();
        // Still a single mail after the lost reply, although two requests arrived: the second
        // attempt mails nothing.
        ASSERT_EQ(mails.size(), c.made ? 1u : 0u);
        for (const auto& mail : mails) EXPECT_EQ(mail.to, c.email);
    }
}

// An unknown login must leave no mail behind, and the known one gets exactly one, holding its
// current password.
TEST(RequestRecovery, TheGatewayMailsThePasswordOfAKnownLogin) {
    struct Case {
        const char* email;
        RecoveryOutcome::Kind kind;
    };
    for (const Case& c : {Case{kDemo, RecoveryOutcome::Mailed},
                          Case{"nobody@pelikon.example", RecoveryOutcome::UnknownAddress}}) {
        SCOPED_TRACE(c.email);
        emulator::GatewayEmulator gateway(test::quietDemo());
        gateway.start();
        GatewayClient client(test::withoutPauses());

        EXPECT_EQ(requestRecovery(client, baseOf(gateway), {QString::fromUtf8(c.email)}).kind,
                  c.kind);
        ASSERT_EQ(gateway.requests().size(), 1u);
        EXPECT_EQ(gateway.requests()[0].param("email"), c.email);
        const auto mails = gateway.mails();
        ASSERT_EQ(mails.size(), c.kind == RecoveryOutcome::Mailed ? 1u : 0u);
        for (const auto& mail : mails) EXPECT_NE(mail.body.find("Пароль: demo"), std::string::npos);
    }
}

// The commission is changed while the emulator is already running, and the next request must see
// the new value.
TEST(RequestCommission, IsWhatTheGatewaySends) {
    emulator::GatewayEmulator gateway(test::quietDemo());
    gateway.start();
    gateway.setCommission(7);
    GatewayClient client(test::withoutPauses());

    const CommissionOutcome outcome = requestCommission(client, baseOf(gateway));
    EXPECT_EQ(outcome.kind, CommissionOutcome::Known);
    // The outcome holds the text as sent, not a number.
    EXPECT_EQ(outcome.percent, QStringLiteral("7"));
    ASSERT_EQ(gateway.requests().size(), 1u);
    // The whole target is compared, which shows that this query carries no login.
    EXPECT_EQ(gateway.requests()[0].target, "/shlus/shlus.asp?perev=1");
}

// Price and shop code are set to chosen values before the emulator is built from the config, so
// the outcome can be traced to them.
TEST(RequestPrice, CarriesTheLoginAndReadsPriceAndShopCode) {
    emulator::Config config = test::quietDemo();
    config.price = "1,25";
    config.shopCode = 9;
    emulator::GatewayEmulator gateway(config);
    gateway.start();
    GatewayClient client(test::withoutPauses());

    // The login need not be an address: this text with Cyrillic letters and a space is sent as it
    // is, and the emulator must decode it back to the same words.
    const PriceOutcome outcome =
        requestPrice(client, baseOf(gateway), {QStringLiteral("не подключен")});
    EXPECT_EQ(outcome.kind, PriceOutcome::Priced);
    EXPECT_EQ(outcome.price, QStringLiteral("1,25"));
    EXPECT_EQ(outcome.shopCode, 9);
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests()[0].param("price"), "не подключен");
}

}  // namespace
}  // namespace pelikon
