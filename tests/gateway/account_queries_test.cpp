// The account queries on their own: the address each one goes to, and what each reply means.
#include <gtest/gtest.h>

#include "base/error.h"
#include "gateway/core/commission.h"
#include "gateway/core/password_recovery.h"
#include "gateway/core/price.h"
#include "gateway/core/registration.h"
#include "gateway/core/transfer.h"
#include "pelikon/build_config.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

// Expected for an empty reply to registration, recovery and commission alike.
const QString kNoConnection =
    QStringLiteral("Отсутствует подключение к Интернет или недоступен SMS шлюз!");

// The expected addresses are written out in full, so key order, encoding and separators are all
// pinned. Values go out as Windows-1251 bytes, so И becomes %C8, and a space becomes %20 rather
// than a plus sign. An ampersand or equals sign inside a value is encoded too, or it would split
// the query. The transfer amount travels as text: "0150" keeps its leading zero.
TEST(AccountQueryAddresses, EachQueryHasItsKeysInOrderWithItsValuesEncoded) {
    const QString base = QStringLiteral("http://gw.test");
    const struct {
        const char* what;
        QByteArray address;
        const char* expected;
    } cases[] = {
        {"registration", registrationAddress(base, {QStringLiteral("Иван@почта.рф")}),
         "http://gw.test/shlus/shlus.asp?reg=%C8%E2%E0%ED%40%EF%EE%F7%F2%E0.%F0%F4"},
        {"recovery", recoveryAddress(base, {QStringLiteral("a&b=c@x.ru")}),
         "http://gw.test/shlus/shlus.asp?email=a%26b%3Dc%40x.ru"},
        {"commission", commissionAddress(base), "http://gw.test/shlus/shlus.asp?perev=1"},
        {"transfer",
         transferRequestAddress(base, {QStringLiteral("payer@x.ru"), QStringLiteral("пароль ё"),
                                       QStringLiteral("friend@x.ru"), QStringLiteral("0150")}),
         "http://gw.test/shlus/shlus.asp?log1=payer%40x.ru&pas1=%EF%E0%F0%EE%EB%FC%20%B8"
         "&log2=friend%40x.ru&sumb=0150"},
        {"price", priceRequestAddress(base, {QStringLiteral("не подключен")}),
         "http://gw.test/shlus/shlus.asp?price=%ED%E5%20%EF%EE%E4%EA%EB%FE%F7%E5%ED"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.address, QByteArray(c.expected)) << c.what;
}

// Windows-1251 has no code for these characters. The builders must throw rather than put a
// substitute into the address, which would then name a different login.
TEST(AccountQueryAddresses, ACharacterTheGatewayCannotCarryIsRefused) {
    const QString base = QStringLiteral("http://gw.test");
    const QString value = QStringLiteral("日本");
    EXPECT_THROW(registrationAddress(base, {value}), Error);
    EXPECT_THROW(recoveryAddress(base, {value}), Error);
    // Only the recipient holds the bad text and the other fields are empty, so the error can come
    // from no other field.
    EXPECT_THROW(transferRequestAddress(base, {{}, {}, value, {}}), Error);
    EXPECT_THROW(priceRequestAddress(base, {value}), Error);
}

// This is a check for the presence of signs, not for a well-formed address: "@." passes with
// nothing around either sign, while a lower-case www rules an address out on either side of the at
// sign.
TEST(PlausibleEmail, NeedsAnAtSignAndADotAndNoWww) {
    const struct {
        const char* email;
        bool plausible;
    } cases[] = {
        {"user@example.com", true},
        {"@.", true},
        {"user.example.com", false},
        {"user@examplecom", false},
        {"user@www.example.com", false},
        {"www.user@example.com", false},
        {"user@WWW.example.com", true},  // the test minds the case
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plausibleEmail(QString::fromUtf8(c.email)), c.plausible) << c.email;
}

// Both interpreters get the same replies, because the gateway uses the same words for both queries
// with different meanings: err1 says the address is taken when registering, but unknown when
// recovering. Replies are matched whole, so another case, a trailing line break or a leading space
// makes them unrecognised, with no message at all.
TEST(MailedPasswordReplies, EachReplyHasItsMessage) {
    using Reg = RegistrationOutcome;
    using Rec = RecoveryOutcome;
    // The full message for a successful recovery, and the second line of the one for a successful
    // registration.
    const QString mailed = QStringLiteral(
        "На указанный e-mail через несколько минут придёт пароль для доступа к системе.");
    const QString useRecovery = QStringLiteral(
        "\nЕсли Вы являетесь владельцем данного e-mail, воспользуйтесь востановлением пароля!");
    const struct {
        const char* reply;
        Reg::Kind registration;
        QString registrationMessage;
        Rec::Kind recovery;
        QString recoveryMessage;
        // One column serves both outcomes, and only the empty reply sets it.
        bool warning;
    } cases[] = {
        {"ok", Reg::Registered,
         QStringLiteral("Вы успешно зарегистрировались в системе\n") + mailed, Rec::Mailed, mailed,
         false},
        {"err1", Reg::AddressTaken,
         QStringLiteral("Указанный e-mail зарегистрирован в системе!") + useRecovery,
         Rec::UnknownAddress,
         QStringLiteral("Указанный e-mail за зарегистрирован в системе!") + useRecovery, false},
        {"", Reg::NoReply, kNoConnection, Rec::NoReply, kNoConnection, true},
        {"OK", Reg::Unrecognised, {}, Rec::Unrecognised, {}, false},
        {"ok\r\n", Reg::Unrecognised, {}, Rec::Unrecognised, {}, false},
        {" err1", Reg::Unrecognised, {}, Rec::Unrecognised, {}, false},
        {"err", Reg::Unrecognised, {}, Rec::Unrecognised, {}, false},
        {"<html>ok</html>", Reg::Unrecognised, {}, Rec::Unrecognised, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const QString reply = QString::fromUtf8(c.reply);
        const RegistrationOutcome registration = interpretRegistrationReply(reply);
        EXPECT_EQ(registration.kind, c.registration);
        EXPECT_EQ(registration.message, c.registrationMessage);
        EXPECT_EQ(registration.warning, c.warning);
        const RecoveryOutcome recovery = interpretRecoveryReply(reply);
        EXPECT_EQ(recovery.kind, c.recovery);
        EXPECT_EQ(recovery.message, c.recoveryMessage);
        EXPECT_EQ(recovery.warning, c.warning);
    }
}

// No number is parsed here. Whatever text arrives counts as the commission, even a page of HTML,
// and only an empty reply is treated as no answer.
TEST(InterpretCommissionReply, AnyReplyIsTheCommissionAsItCame) {
    const struct {
        const char* reply;
        CommissionOutcome::Kind kind;
        const char* shown;  // as the dialog shows it
        QString message;
    } cases[] = {
        {"5", CommissionOutcome::Known, "5%", {}},
        {"2.5", CommissionOutcome::Known, "2.5%", {}},
        {"7\r\n", CommissionOutcome::Known, "7\r\n%", {}},  // never trimmed
        {"<b>portal</b>", CommissionOutcome::Known, "<b>portal</b>%", {}},
        {"", CommissionOutcome::NoReply, "%", kNoConnection},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const CommissionOutcome outcome = interpretCommissionReply(QString::fromUtf8(c.reply));
        EXPECT_EQ(outcome.kind, c.kind);
        // Without a reply the percent text is empty, so the dialog's form of it is a bare "%".
        EXPECT_EQ(commissionText(outcome.percent), QString::fromUtf8(c.shown));
        EXPECT_EQ(outcome.message, c.message);
    }
}

// The comparison is exact, so a trailing space or line break turns a known reply into Other. An
// empty reply is Other as well; unlike the other queries, this one has no separate result for it.
TEST(InterpretTransferReply, OnlyOkAndErr1MeanAnything) {
    const struct {
        const char* reply;
        TransferResult result;
    } cases[] = {
        {"ok", TransferResult::Done},      {"err1", TransferResult::NoSuchRecipient},
        {"", TransferResult::Other},       {"err0", TransferResult::Other},
        {"err2", TransferResult::Other},   {"OK", TransferResult::Other},
        {"ok\r\n", TransferResult::Other}, {"err1 ", TransferResult::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(interpretTransferReply(QString::fromUtf8(c.reply)), c.result) << c.reply;
}

// The limit is inclusive: 100 passes and 99 does not. The service account may go below it, even to
// 0.
TEST(TransferAmountAllowed, TheMinimumHoldsExceptForTheServiceAccount) {
    const QString payer = QStringLiteral("payer@pelikon.example");
    // Read from the build configuration, so the test follows whichever account the build names.
    const QString service = QString::fromUtf8(build::kServiceAccount);
    // The last row alters the service account's name by upper case and a trailing space together,
    // and the exemption no longer applies.
    const struct {
        int amount;
        QString payer;
        bool allowed;
    } cases[] = {
        {100, payer, true},
        {99, payer, false},
        {0, payer, false},
        {-100, payer, false},
        {99, service, true},
        {0, service, true},
        {99, service.toUpper() + u' ', false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transferAmountAllowed(c.amount, c.payer), c.allowed)
            << c.amount << ' ' << c.payer.toStdString();
}

// Fields are separated by bars: the price comes first, then the shop code, and a third field is
// ignored. A doubled bar does not produce an empty code, so "1,5||7" still gives 7, but a bar at
// the very end does, and "1,5|" fails on the empty text. A space before the code is accepted, a
// line break after it is not.
TEST(InterpretPriceReply, PriceAndShopCodeByField) {
    const struct {
        const char* reply;
        PriceOutcome::Kind kind;
        // The price stays as the text that came, never checked as a number, and it is filled in
        // even when the shop code is bad.
        const char* price;
        // Stays 0 in each row that is not Priced, so the kind has to be looked at before the code
        // is used.
        int shopCode;
        // Quotes the text that failed to read as a shop code. A reply without a bar is quoted
        // whole, because it serves as both fields. An empty reply leaves the message empty here,
        // unlike the commission query.
        const char* message;
    } cases[] = {
        {"1,5|7", PriceOutcome::Priced, "1,5", 7, ""},
        {"2", PriceOutcome::Priced, "2", 2, ""},  // one field: both price and shop code
        {"1,5||7", PriceOutcome::Priced, "1,5", 7, ""},
        {"1,5|7|9", PriceOutcome::Priced, "1,5", 7, ""},
        {"|7", PriceOutcome::Priced, "", 7, ""},
        {"1,5| 7", PriceOutcome::Priced, "1,5", 7, ""},
        {"1,5|-3", PriceOutcome::Priced, "1,5", -3, ""},
        {"1,25|x", PriceOutcome::BadShopCode, "1,25", 0, "'x' is not a valid integer value."},
        {"1,5|", PriceOutcome::BadShopCode, "1,5", 0, "'' is not a valid integer value."},
        {"1,5|99999999999", PriceOutcome::BadShopCode, "1,5", 0,
         "'99999999999' is not a valid integer value."},
        {"7\r\n", PriceOutcome::BadShopCode, "7\r\n", 0, "'7\r\n' is not a valid integer value."},
        {"<h1>Wi-Fi</h1>", PriceOutcome::BadShopCode, "<h1>Wi-Fi</h1>", 0,
         "'<h1>Wi-Fi</h1>' is not a valid integer value."},
        {"", PriceOutcome::NoReply, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const PriceOutcome outcome = interpretPriceReply(QString::fromUtf8(c.reply));
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.price, QString::fromUtf8(c.price));
        EXPECT_EQ(outcome.shopCode, c.shopCode);
        EXPECT_EQ(outcome.message, QString::fromUtf8(c.message));
    }
}

// With a comma as the decimal sign, "1,5" times "3" gives "4,5". The product is kept to four
// decimal places, so 0,33335 becomes 0,3334, and the quantity "00" reads as zero. When both inputs
// are bad, the error names the price.
TEST(PurchaseTotal, ExactOrTheErrorOfWhatDidNotRead) {
    const struct {
        const char* price;
        const char* quantity;
        // The decimal sign is passed in rather than taken from the system. The same price "1.5" is
        // valid with a point and an error with a comma.
        const char* point;
        // Exactly one of `total` and `error` is set in each row, and that choice says which branch
        // below must run.
        const char* total;  // nullptr: `error` is raised
        const char* error;
    } cases[] = {
        {"1,5", "3", ",", "4,5", nullptr},
        {"0,33335", "1", ",", "0,3334", nullptr},
        {"1,5", "00", ",", "0", nullptr},
        {"1.5", "3", ".", "4.5", nullptr},
        {"1.5", "3", ",", nullptr, "'1.5' is not a valid floating point value."},
        {"1,5", "abc", ",", nullptr, "'abc' is not a valid integer value."},
        {"abc", "abc", ",", nullptr, "'abc' is not a valid floating point value."},
        // Beyond four-place money: the price is what makes it so.
        {"922337203685477", "2", ",", nullptr,
         "'922337203685477' is not a valid floating point value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " x " << c.quantity);
        const QString point = QString::fromUtf8(c.point);
        try {
            const Currency total =
                purchaseTotal(QString::fromUtf8(c.price), QString::fromUtf8(c.quantity), point);
            // Reaching this point in a row that expects an error is a failure. The assertion is
            // fatal, so it ends the whole test, not just this row.
            ASSERT_NE(c.total, nullptr);
            // The result is written with the row's own decimal sign and no padding zeros: "4,5",
            // not "4,5000".
            EXPECT_EQ(shortestText(total, point), QString::fromUtf8(c.total));
        } catch (const Error& error) {
            // The reverse check: an error raised in a row that expects a total fails here, before
            // the texts are compared.
            ASSERT_NE(c.error, nullptr);
            EXPECT_EQ(error.text(), QString::fromUtf8(c.error));
        }
    }
}

}  // namespace
}  // namespace pelikon
