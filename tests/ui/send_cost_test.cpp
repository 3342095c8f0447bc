// What each accepted request cost is recorded beside its history row, whichever way it went:
// the send dialog, a personal text, the outbox's runner, the command line.
#include <gtest/gtest.h>

#include <functional>

#include "contacts/core/balance_log.h"
#include "messaging/core/balance_recorder.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_runner.h"
#include "messaging/core/scheduled_message.h"
#include "support/command_line_send.h"
#include "support/send_dialog_fixture.h"

namespace pelikon {

void PrintTo(const HistoryCost& cost, std::ostream* out) {
    *out << "sms " << cost.sms << ", recipients " << cost.recipients << ", sender "
         << cost.sender.toStdString() << ", account " << cost.account.toStdString() << ", group "
         << cost.group.toStdString();
}

namespace {

// Two SMS a recipient: 71 Cyrillic letters.
const QString kLongText = QString(71, QChar(u'ж'));

class SendCostTest;

struct CostCase {
    const char* name;
    std::function<void(SendCostTest&)> send;
    std::vector<HistoryCost> expected;  // per history row, oldest first
};

void PrintTo(const CostCase& c, std::ostream* out) {
    *out << c.name;
}

class SendCostTest : public test::SendDialogTest, public ::testing::WithParamInterface<CostCase> {
  public:
    // "Клиенты" with two people, and "Иван" in the general group.
    void SetUp() override {
        clients = add(0, QStringLiteral("Клиенты"));
        add(clients, QStringLiteral("Анна"), QStringLiteral("79161112233"));
        add(clients, QStringLiteral("Борис"), QStringLiteral("79031112233"));
        ivan = add(generalGroup(), QStringLiteral("Иван"), QStringLiteral("79001234567"));
    }

    void fromDialog(int row, const QString& text) {
        prepareFor(row);
        send(text);
    }

    // The message written for later, then sent by the runner when its time has come.
    void fromOutbox() {
        const RecipientLookup clientsGroup =
            recipientsOfGroup(book_.snapshot()->rows(), QStringLiteral("Клиенты"));
        ASSERT_TRUE(clientsGroup.recipients);
        const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(60);
        const ScheduledMessage message =
            scheduleMessage({*clientsGroup.recipients, kLongText, false, test::kDemo,
                             QStringLiteral("demo"), QStringLiteral("Pelikon")},
                            due);
        ASSERT_TRUE(message.entry) << message.problem.toStdString();
        Outbox(book_).add(*message.entry);
        OutboxRunner runner(
            book_, gateway_,
            [this] {
                return OutboxAccount{QString::fromStdString(server_.baseUrl()), test::kDemo,
                                     QStringLiteral("demo")};
            },
            Clock{[due] { return due.addSecs(1); }});
        ASSERT_TRUE(runner.check());
    }

    // `pelikon send` on the same book, as the user's own profile finds it.
    void fromCommandLine() {
        test::sendGroupFromCommandLine(QStringLiteral(PELIKON_PROGRAM), server_.baseUrl(),
                                       test::kDemo, data_.filePath(QStringLiteral("pelko.lst")),
                                       QStringLiteral("Клиенты"), QStringLiteral("SMS"), kLongText);
    }

    int clients = 0;
    int ivan = 0;
};

TEST_P(SendCostTest, EachAcceptedRequestKeepsWhatItCost) {
    GetParam().send(*this);
    std::vector<HistoryCost> recorded;
    for (const HistoryEntry& entry : book_.readHistory({})) {
        ASSERT_TRUE(entry.cost) << entry.recipients.toStdString();
        recorded.push_back(*entry.cost);
    }
    EXPECT_EQ(recorded, GetParam().expected);
}

const QString kClients = QStringLiteral("Клиенты");

INSTANTIATE_TEST_SUITE_P(
    SendPaths, SendCostTest,
    ::testing::Values(
        CostCase{"DialogToAGroup",
                 [](SendCostTest& t) { t.fromDialog(t.clients, kLongText); },
                 {{4, 2, "Info", test::kDemo, kClients}}},
        CostCase{"DialogToAContact",
                 [](SendCostTest& t) { t.fromDialog(t.ivan, QStringLiteral("Привет")); },
                 {{1, 1, "Info", test::kDemo, {}}}},
        CostCase{"PersonalTextToAGroup",
                 [](SendCostTest& t) {
                     t.fromDialog(t.clients, QStringLiteral("{имя|клиент}, ждём вас!"));
                 },
                 {{1, 1, "Info", test::kDemo, kClients}, {1, 1, "Info", test::kDemo, kClients}}},
        CostCase{"Outbox",
                 [](SendCostTest& t) { t.fromOutbox(); },
                 {{4, 2, "Pelikon", test::kDemo, kClients}}},
        CostCase{"CommandLine",
                 [](SendCostTest& t) { t.fromCommandLine(); },
                 {{4, 2, "SMS", test::kDemo, kClients}}}),
    [](const ::testing::TestParamInfo<CostCase>& info) { return std::string(info.param.name); });

// A sign-in's balance goes into the book when it changed; a refresh that found the same one
// adds nothing.
using test::SendDialogTest;

TEST_F(SendDialogTest, TheBalanceIsRecordedWhenASignInFindsItChanged) {
    const BalanceRecorder recorder(account_, book_);
    account_.signedIn(test::kDemo, 100);
    account_.signedIn(test::kDemo, 100);
    account_.signedIn(test::kDemo, 96);
    account_.signedIn(QStringLiteral("payer@pelikon.example"), 5);  // a transfer's payer
    std::vector<int> seen;
    for (const BalancePoint& point :
         BalanceLog(book_.file())
             .read(test::kDemo, QDateTime::currentDateTimeUtc().addDays(-1),
                   QDateTime::currentDateTimeUtc().addDays(1)))
        seen.push_back(point.balance);
    EXPECT_EQ(seen, (std::vector<int>{100, 96}));
}

}  // namespace
}  // namespace pelikon
