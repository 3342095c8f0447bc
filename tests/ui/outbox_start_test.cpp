// The program's start with messages left by a run before: interrupted, overdue or refused.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <optional>
#include <vector>

#include "app/program_windows.h"
#include "app/scheduled_sending.h"
#include "base/settings_store.h"
#include "base/settings_table.h"
#include "contacts/core/contact_book.h"
#include "gateway-emulator/gateway_emulator.h"
#include "messaging/core/outbox.h"
#include "messaging/core/outbox_runner.h"
#include "messaging/ui/outbox_window.h"
#include "outbox_window_fixture.h"
#include "support/controls.h"
#include "support/people.h"
#include "support/program_harness.h"
#include "support/qt_printers.h"

namespace pelikon {
namespace {

using test::control;
using test::kBerlin;
using test::kLogin;
using test::kPassword;
using test::partIds;
using test::schedule;
using test::sendRequests;
using test::texts;
using test::waitFor;

// The program as it starts over a book a run before left messages in.
class OutboxStartTest : public ::testing::Test {
  protected:
    // The credentials and the clock go in before start() makes the program. The login and password
    // are the ones schedule() puts into the messages left behind. The clock reads `now` at the
    // time of the call, so it follows a change made later in a test.
    void SetUp() override {
        ASSERT_TRUE(kBerlin.isValid()) << "tzdata is missing";
        program.store().Write(settings::kLogin, kLogin);
        program.store().Write(settings::kPassword, kPassword);
        program.options().clock = Clock{[this] { return now.toUTC(); }, kBerlin};
    }

    // The book as the last run left it, before the program opens it.
    int leave(const QString& typed, const QDateTime& due, bool onItsWay) {
        // This book is destroyed on return, so the program later reads the message from the file
        // and not from an object the test still holds.
        ContactBook book;
        book.open(program.options().databasePath);
        const int id = schedule(book, typed, due);
        // A part begun with no result recorded is what a run that ended in the middle of a request
        // leaves behind. Without this step the message simply waits for its time.
        if (onItsWay) {
            EXPECT_TRUE(Outbox(book).beginPart(id, partIds(book, id).at(0)));
        }
        return id;
    }
    ProgramWindows& start() {
        ProgramWindows& windows = program.start();
        windows.start();
        // The timer can only fire while events run, so stopping it here comes before any wait in a
        // test. A sign-in would add a request to the record, and several tests expect that record
        // to be empty.
        control<QTimer>(windows.main(), "Loads")->stop();  // no start-up sign-in here
        return windows;
    }
    // Reads the program's own book afresh on each call, so it can be polled while the runner
    // works. It is empty once the message has been deleted.
    std::optional<OutboxEntry> stored(int id) { return Outbox(program.objects().book).entry(id); }

    test::ProgramHarness program;
    // Nine in the morning in Berlin; the times in the notices are counted back from here, so 60
    // seconds earlier reads 08:59 and two hours earlier 07:00.
    QDateTime now{QDate(2026, 12, 17), QTime(9, 0), kBerlin};
};

// The message is a minute late, which alone would let it go by itself. The part already begun is
// what stops it: the gateway may have accepted that request, so start-up turns the state into
// Unknown and leaves the decision to the user.
TEST_F(OutboxStartTest, AnInterruptedSendIsToldAndNeverRepeatedByItself) {
    const int id = leave(QStringLiteral("Распродажа"), now.addSecs(-60), /*onItsWay=*/true);
    ProgramWindows& windows = start();
    // No waiting here: the notice has to be there by the time start() returns.
    ASSERT_EQ(program.boxes().size(), 1);
    const BoxRequest notice = program.boxes()[0];
    EXPECT_EQ(notice.buttons, BoxButtons::Ok);
    EXPECT_TRUE(notice.text.contains(QStringLiteral("завершилась во время отправки")))
        << notice.text.toStdString();
    EXPECT_TRUE(
        notice.text.contains(QStringLiteral("17.12.2026 08:59 — ") + test::twoClients().caption))
        << notice.text.toStdString();
    EXPECT_TRUE(notice.text.contains(QStringLiteral("Запланированные сообщения")))
        << notice.text.toStdString();

    // The first check and a later one pass it by.
    QTest::qWait(100);
    windows.scheduledSending().runner().check();
    // The whole record is looked at, not just the sends, so a sign-in would fail this too.
    EXPECT_TRUE(program.gateway().requests().empty());
    ASSERT_TRUE(stored(id).has_value());
    EXPECT_EQ(stored(id)->state, OutboxState::Unknown);

    // The tray and the tree menu open the one outbox window, which lists it.
    control<QAction>(windows.main(), "Outbox1")->trigger();
    control<QAction>(windows.main(), "Outbox2")->trigger();
    // Both actions have run by now, so a second window made by the second one would be counted
    // here.
    EXPECT_EQ(windows.main().findChildren<OutboxWindow*>().size(), 1);
    OutboxWindow* outbox = windows.dialogs().outbox;
    ASSERT_NE(outbox, nullptr);
    EXPECT_TRUE(outbox->isVisible());
    auto* list = control<QTreeWidget>(*outbox, "Entries");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(4), QStringLiteral("Результат неизвестен"));
    // Still the one notice from the start: neither the later check nor opening the window tells it
    // again.
    EXPECT_EQ(program.boxes().size(), 1);
}

TEST_F(OutboxStartTest, AMessageBetweenTwoRequestsGoesOnWithoutANotice) {
    // Left with its state on its way but no request out: nothing of it can have been lost.
    ContactBook book;
    book.open(program.options().databasePath);
    // {имя} gives each of the two clients a text of their own, so the message is split into two
    // requests. With one shared text there would be a single part and no gap between requests to
    // stop in.
    const int id = schedule(book, QStringLiteral("{имя}, скидка!"), now.addSecs(-60));
    const std::vector<int> parts = partIds(book, id);
    ASSERT_EQ(parts.size(), 2u);
    // The first part is begun and finished, the second not begun. The message as a whole therefore
    // stays Sending, yet there is no request whose outcome is in doubt, unlike after leave() with
    // onItsWay.
    ASSERT_TRUE(Outbox(book).beginPart(id, parts[0]));
    Outbox(book).partSent(id, parts[0], {});
    ASSERT_EQ(Outbox(book).entry(id)->state, OutboxState::Sending);

    start();
    EXPECT_TRUE(program.boxes().isEmpty()) << texts(program.boxes());
    ASSERT_TRUE(waitFor([&] { return stored(id) && stored(id)->state == OutboxState::Sent; }));
    EXPECT_EQ(sendRequests(program.gateway()), 1) << "only the request not yet sent";
}

// A minute late still goes without a question, as the test above shows; two hours late has to be
// asked about first.
TEST_F(OutboxStartTest, AnOverdueMessageWaitsForTheAnswer) {
    // No comes first and deletes its message, so the second start finds only the one left for Yes.
    for (const BoxAnswer answer : {BoxAnswer::No, BoxAnswer::Yes}) {
        const bool yes = answer == BoxAnswer::Yes;
        SCOPED_TRACE(yes ? "yes" : "no");
        // The gateway and the box record outlive a pass, so both are emptied before the counts
        // below. The answer is set before the start because the question may come at any moment
        // after it.
        program.gateway().clearRecord();
        program.boxes().clear();
        program.answerBoxesWith(answer);
        const int id = leave(yes ? QStringLiteral("Вчерашняя распродажа")
                                 : QStringLiteral("Позавчерашняя распродажа"),
                             now.addSecs(-2 * 3600), /*onItsWay=*/false);
        ProgramWindows& windows = start();

        // Unlike the notice of an interrupted send, the question may come only once events run.
        ASSERT_TRUE(waitFor([&] { return !program.boxes().isEmpty(); }));
        const BoxRequest question = program.boxes()[0];
        EXPECT_EQ(question.buttons, BoxButtons::YesNo);
        EXPECT_TRUE(question.text.contains(QStringLiteral("17.12.2026 07:00 — ") +
                                           test::twoClients().caption))
            << question.text.toStdString();
        EXPECT_TRUE(question.text.contains(QStringLiteral("Отправить его сейчас?")))
            << question.text.toStdString();
        EXPECT_TRUE(question.text.contains(QStringLiteral("«Нет» удалит")))
            << question.text.toStdString();

        if (yes) {
            ASSERT_TRUE(
                waitFor([&] { return stored(id) && stored(id)->state == OutboxState::Sent; }));
            // The balance the main window shows follows the send.
            EXPECT_TRUE(waitFor([&] { return windows.objects().account.balance() == 98; }))
                << windows.objects().account.balance().value_or(-1);
            // Both clients get the same text, so one request carries both numbers.
            EXPECT_EQ(sendRequests(program.gateway()), 1);
            ASSERT_EQ(program.gateway().messages().size(), 1u);
            EXPECT_EQ(program.gateway().messages()[0].text, "Вчерашняя распродажа");
        } else {
            // That nothing happens cannot be waited for, so the runner is given some time in which
            // a wrong send would show up.
            QTest::qWait(100);
            EXPECT_FALSE(stored(id).has_value());
            EXPECT_TRUE(program.gateway().requests().empty());
        }
        EXPECT_EQ(program.boxes().size(), 1) << texts(program.boxes());
    }
}

TEST_F(OutboxStartTest, ARefusalIsToldAndTheMessageWaitsForTheUser) {
    program.options().main.trayAvailable = false;  // the notice is told in a box then
    // With nothing on the balance the gateway refuses the send. It has to be set before the start,
    // as the message is already due and goes without a question.
    program.gateway().setBalance(kLogin.toStdString(), 0);
    const int id = leave(QStringLiteral("Распродажа"), now.addSecs(-60), /*onItsWay=*/false);
    start();
    ASSERT_TRUE(waitFor([&] { return !program.boxes().isEmpty(); }));
    const BoxRequest notice = program.boxes()[0];
    EXPECT_EQ(notice.buttons, BoxButtons::Ok);
    EXPECT_TRUE(notice.text.startsWith(QStringLiteral("Запланированное сообщение на 17.12.2026 "
                                                      "08:59 (") +
                                       test::twoClients().caption))
        << notice.text.toStdString();
    EXPECT_TRUE(notice.text.contains(QStringLiteral("Решите в окне"))) << notice.text.toStdString();
    ASSERT_TRUE(stored(id).has_value());
    EXPECT_EQ(stored(id)->state, OutboxState::Refused);
    // The refused request counts as received, so one means that it was tried once and not
    // repeated.
    EXPECT_EQ(sendRequests(program.gateway()), 1);
}

}  // namespace
}  // namespace pelikon
